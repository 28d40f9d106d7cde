// The period of a new report as the period dialog proposes, bounds and formats it.
#pragma once

#include <string>
#include <string_view>

#include "core/base/date_text.h"

namespace mbtq::collect {

inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2100;

struct YearMonth {
  int year = 0;
  int month = 0;
};

// Today moved back one month: on 15 January 2023 it is 2022 and 12.
YearMonth ProposedPeriod(const base::Clock& clock = {});
// A typed spin value: out of range pulled to the nearer bound, unreadable text the minimum.
int BoundedSpinValue(std::string_view text, int minimum, int maximum);
// "%d%.2d", e.g. "202209".
std::string PeriodText(int year, int month);

}  // namespace mbtq::collect
