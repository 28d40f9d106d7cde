#include "core/ledger/default_quarter.h"

namespace mbtq::ledger {

QuarterRange ComputeDefaultQuarter(const base::CivilDate& today) {
  // Months back from the first of this month: ((m - 2) mod 3) + 1 with a floor modulo, so
  // January goes back 3 months into October (C++ % would give -1 there).
  const int back = (((today.month - 2) % 3 + 3) % 3) + 1;
  int month = today.month - back;
  int year = today.year;
  if (month < 1) {
    month += 12;
    --year;
  }
  const base::CivilDate start{year, month, 1};
  int end_month = month + 2;
  int end_year = year;
  if (end_month > 12) {
    end_month -= 12;
    ++end_year;
  }
  const base::CivilDate end{end_year, end_month, base::DaysInMonth(end_year, end_month)};
  return {base::FormatDate(start, "yyyy-mm-dd"), base::FormatDate(end, "yyyy-mm-dd")};
}

}  // namespace mbtq::ledger
