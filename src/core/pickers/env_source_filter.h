// Which environmental tax sources a report form can be filled from: the record's pollutant
// category and emission method must fit the form, and the record must be valid within the
// filing period. Dates that do not parse count as now (a start) or the zero date (an end).
#pragma once

#include <string_view>

#include "core/base/date_text.h"
#include "core/base/json_fwd.h"

namespace mbtq::pickers {

// The zero date, 1899-12-30, that an unreadable end date counts as.
base::CivilDate ZeroDate();
// The text as a date, or `fallback` when it does not parse.
base::CivilDate DateOr(std::string_view text, const base::CivilDate& fallback);
// Negative, zero or positive as `a` is earlier than, equal to or later than `b` (with time).
int CompareDates(const base::CivilDate& a, const base::CivilDate& b);

// 有效期起 (unreadable: now) not later than `day` and 有效期止 (unreadable: zero date) not
// earlier than it.
bool SourceValidOn(const base::Json& record, const base::CivilDate& day,
                   const base::Clock& clock = {});

// The form's category and method test: 大气、水 W or A, 固废 S, 噪声 N, each without method
// 5; 抽样测算 method 5 of any category; no other form takes a source. Codes ignore case.
bool SourceFitsForm(const base::Json& record, std::string_view sbbddm);

// Valid some time between the first day of sssq_q's month and the last day of sssq_z's month;
// false when either period text does not parse.
bool SourceInPeriod(const base::Json& record, std::string_view sssq_q, std::string_view sssq_z,
                    const base::Clock& clock = {});

// Copies of the records of `sources` (an array) that fit the form and the period, in list
// order. An unexpected failure is logged and leaves what was copied before it.
base::Json FilterEnvSources(const base::Json& sources, std::string_view sbbddm,
                            std::string_view sssq_q, std::string_view sssq_z,
                            const base::Clock& clock = {});

}  // namespace mbtq::pickers
