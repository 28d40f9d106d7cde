/*
 * Derives a new report's proposed period from the clock, reads typed spin values within bounds,
 * and writes a period as text.
 */
#include "core/collect/report_period.h"

#include <charconv>
#include <cstdio>

#include "core/base/text_utils.h"

namespace mbtq::collect {

YearMonth ProposedPeriod(const base::Clock& clock) {
  const base::CivilDate today = base::Today(clock);
  // January wraps to December of the previous year.
  if (today.month == 1) return {today.year - 1, 12};
  return {today.year, today.month - 1};
}

int BoundedSpinValue(std::string_view text, int minimum, int maximum) {
  const std::string t = base::Trim(text);
  std::string_view digits = t;
  // from_chars accepts no leading plus sign, so it is stripped first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || end != digits.data() + digits.size()) return minimum;
  // A number too large even for long long goes to the bound on its side: "99999999999999999999"
  // gives `maximum`, and its negative gives `minimum`.
  if (ec == std::errc::result_out_of_range) return digits.front() == '-' ? minimum : maximum;
  if (ec != std::errc()) return minimum;
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return static_cast<int>(value);
}

std::string PeriodText(int year, int month) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%.2d", year, month);
  return text;
}

}  // namespace mbtq::collect
