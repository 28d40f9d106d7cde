// Checks the installed program files against the manifest written at build time, so a
// damaged or tampered installation is caught before the program uses it.
#pragma once

#include <filesystem>
#include <string>

namespace mbtq::platform {

inline constexpr char kManifestName[] = "manifest.sha256";

// Reads `program_dir`/manifest.sha256, in sha256sum format: one line per file,
// "<64 hex digits><two blanks><path relative to program_dir, '/' separated>" (a leading "./"
// and the binary marker " *" are accepted). Every listed file must exist with that digest.
// False with the clerk's message when the manifest is missing, a line is malformed or names a
// path outside the folder, or a file is missing or changed.
bool VerifyInstallation(const std::filesystem::path& program_dir, std::string* message);

// The SHA-256 of a file as 64 lower-case hex digits; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& path);

}  // namespace mbtq::platform
