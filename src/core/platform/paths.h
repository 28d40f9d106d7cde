// Where the program's files live, and how the system's Windows names map to native ones.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mbtq::platform {

// Folder of the running executable (from /proc/self/exe).
std::filesystem::path ExecutableDir();
std::string ExecutableName();

// The system's program names map to native ones: "Kestup.exe" -> "Kestup" on Linux,
// "RSA_lib.dll" -> "libRSA_lib.so", "Ren_upexe.bat" -> "Ren_upexe.sh". Names without a
// Windows extension are returned unchanged.
std::string NativeName(std::string_view windows_name);

// The per-user folder: $APPDATA/zazId when APPDATA is set, else the XDG data folder
// ($XDG_DATA_HOME or ~/.local/share) + "/zazId". Not created here.
std::filesystem::path PerUserDir();
// Creates it when missing; false when that fails.
bool EnsurePerUserDir(std::string* error = nullptr);

}  // namespace mbtq::platform
