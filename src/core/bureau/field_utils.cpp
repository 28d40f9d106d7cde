/*
 * Text helpers for coordinates, bar-separated fields, caption lookups in the session's column map
 * and single JSON members.
 */
#include "core/bureau/field_utils.h"

#include <cmath>
#include <cstdio>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {

std::string DegreesToDms(std::string_view text) {
  const std::string trimmed = base::Trim(text);
  if (trimmed.empty()) return {};
  double x = 0;
  if (!base::ParseNumber(trimmed, &x)) x = 0;
  const double degrees = std::trunc(x);
  // The sign stays on the degrees only: -120.5 gives -120 degrees and 30 minutes.
  const double minutes = std::fabs(x - degrees) * 60;
  const double whole_minutes = std::trunc(minutes);
  // 120.51 gives 30.6 minutes, which is 30 whole minutes and about 36 seconds, rounded to two
  // places.
  const std::string seconds = base::FormatRounded(2, (minutes - whole_minutes) * 60);
  char head[64];
  std::snprintf(head, sizeof head, "%.0f°%.0f′", degrees, whole_minutes);
  return head + seconds + "″";
}

std::string FieldOf(std::string_view text, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    const size_t bar = text.find('|', pos);
    if (bar == std::string_view::npos) return std::string(text);
    // For n of 2, "a|b|c" gives "a|b" and "a|b" gives all of "a|b"; an n of 0 or less gives empty
    // text.
    if (i == n - 1) return std::string(text.substr(0, bar));
    pos = bar + 1;
  }
  return {};
}

int ColumnOf(std::string_view caption, int offset) {
  const auto* shared = Session().Shared();
  if (shared == nullptr || !shared->slColumnMap) return -101;
  return ColumnOfMap(*shared->slColumnMap, caption, offset);
}

int ColumnOfMap(const std::vector<std::string>& map, std::string_view caption, int offset) {
  const std::string wanted = base::Trim(caption);
  for (const auto& line : map) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Titles match after trimming and without regard to case; the first matching line wins.
    if (!base::EqualsNoCase(base::Trim(line.substr(eq + 1)), wanted)) continue;
    double number = 0;
    const std::string name = base::Trim(line.substr(0, eq));
    const bool whole = base::ParseNumber(name, &number) && number == std::trunc(number);
    // With offset 1, "3=名称" gives 4 and "x=名称" gives 0; the -101 for no match gets no offset.
    return (whole ? static_cast<int>(number) : -1) + offset;
  }
  return -101;
}

std::string JsonValueOf(std::string_view text, std::string_view key) {
  const auto doc = base::Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return {};
  return base::MemberText(doc, key);
}

}  // namespace mbtq::bureau
