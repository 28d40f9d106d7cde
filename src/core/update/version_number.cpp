#include "core/update/version_number.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/base/text_utils.h"

namespace mbtq::update {

double VersionNumber(std::string_view text) {
  const std::string trimmed = base::Trim(std::string(text));
  double value = 0;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  // from_chars ignores the locale that Qt sets, where stod would stop at the '.'.
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (trimmed.empty() || ec != std::errc() || end != last || !std::isfinite(value)) return 1.0;
  return value;
}

bool IsNewerVersion(std::string_view offered, std::string_view local) {
  return VersionNumber(offered) > VersionNumber(local);
}

}  // namespace mbtq::update
