// Update versions are decimal numbers compared by value, so "2.10" is below "2.9" and a
// package must be numbered 1.0 -> 1.1, never 1.9 -> 1.10.
#pragma once

#include <string_view>

namespace mbtq::update {

// The trimmed text read whole as a decimal number, independent of the process locale; a text
// that is empty or not a number counts as 1.0.
double VersionNumber(std::string_view text);

// True only when `offered` is strictly greater than `local` as a number.
bool IsNewerVersion(std::string_view offered, std::string_view local);

}  // namespace mbtq::update
