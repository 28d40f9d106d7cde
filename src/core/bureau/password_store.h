// How dj_qyxx.sbmm keeps the e-tax password: AES-256-GCM with a per-user key file readable by
// the user only. The older Base64-of-ANSI form is still read; it is rewritten sealed at the
// next login, which always stores the password again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mbtq::bureau {

// The key file in the per-user folder (made on first use, mode 0600).
std::filesystem::path PasswordKeyFile();

// The stored form of a clear password; false with `error` when the key is not at hand.
bool SealPassword(std::string_view clear, std::string* stored, std::string* error);

// The clear password of a stored value. A sealed value that does not open gives false and an
// empty text; an old Base64 value is decoded, and a value that is neither is kept as it is.
bool OpenPassword(std::string_view stored, std::string* clear);

bool IsSealedPassword(std::string_view stored);

}  // namespace mbtq::bureau
