// Rows of an earlier period's submitted environmental workbook mapped onto the current filing
// period: month by month (each month moved by its distance from the earlier period's start)
// or, "按最后月生成", the earlier period's last month repeated. A row is kept only when its
// tax source is still among the form's sources and valid on the month it lands on.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/date_text.h"
#include "core/base/json_fwd.h"

namespace mbtq::pickers {

// The record holding the first 唯一编号 equal to `id`, searching `sources` depth-first; null
// when there is none.
const base::Json* FindSourceRecord(const base::Json& sources, std::string_view id);

// A cell text as a whole number; 0 when it is none.
int MonthNumber(std::string_view text);

// The first day of the month an earlier row of month `row_month` lands on: the current
// period's start month (unreadable: the zero date's) plus the row's distance from its own
// period start (3 when `row_ssq_q` is unreadable); past December it runs into the next year.
// None when the month falls outside 1–12.
std::optional<base::CivilDate> MappedMonthStart(int row_month, std::string_view row_ssq_q,
                                                std::string_view sssq_q);

// {SyInfo, Data} for each row of `rows` (LoadSavedEnvRows' objects) that maps onto the
// period. `last_month`: only rows of the earlier period's last month, on its end day, without
// their month; otherwise rows with a month, moved, on the first day of the target month,
// which must lie inside the period.
base::Json MapEarlierRows(const base::Json& rows, const base::Json& sources, bool last_month,
                          std::string_view sssq_q, std::string_view sssq_z,
                          const base::Clock& clock = {});

}  // namespace mbtq::pickers
