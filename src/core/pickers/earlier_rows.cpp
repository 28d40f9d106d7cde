/*
 * Finds each earlier row's tax-source record by its id and moves the row's month onto the current
 * period. A row is kept only when its source is valid on the day it lands on, using the date rules
 * of env_source_filter.
 */
#include "core/pickers/earlier_rows.h"

#include <charconv>
#include <string>

#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/pickers/env_source_filter.h"

namespace mbtq::pickers {
namespace {

using base::CivilDate;
using base::Json;

constexpr char kIdKey[] = "唯一编号";
constexpr char kMonthKey[] = "2";

std::string ValueText(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

const Json* Search(const Json& node, std::string_view id) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      // A match returns the object that holds the id, not the id value. A numeric id is compared
      // by its JSON text, so 17 matches "17". A nested match in an earlier member wins over a
      // later member.
      if (key == kIdKey && !value.is_structured() && ValueText(value) == id) return &node;
      if (value.is_structured())
        if (const Json* found = Search(value, id)) return found;
    }
  } else if (node.is_array()) {
    for (const Json& value : node)
      if (const Json* found = Search(value, id)) return found;
  }
  return nullptr;
}

}  // namespace

const Json* FindSourceRecord(const Json& sources, std::string_view id) {
  return Search(sources, id);
}

int MonthNumber(std::string_view text) {
  const std::string trimmed = base::Trim(text);
  int value = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
  // Only a fully consumed text counts: " 7 " gives 7, while "7月" and "" give 0.
  return ec == std::errc() && ptr == end ? value : 0;
}

std::optional<CivilDate> MappedMonthStart(int row_month, std::string_view row_ssq_q,
                                          std::string_view sssq_q) {
  CivilDate row_start;
  // For example, a row of month 5 from a period starting in month 4 has offset 1; with the current
  // period starting in month 12, it lands on month 1 of the next year.
  const int offset = base::ParseDate(row_ssq_q, &row_start) ? row_month - row_start.month : 3;
  const CivilDate current = DateOr(sssq_q, ZeroDate());
  int year = current.year;
  int month = current.month + offset;
  if (month > 12) {
    month -= 12;
    ++year;
  }
  // Only one wrap is made, so a negative result or a month still past 12 gives none.
  if (month < 1 || month > 12) return std::nullopt;
  return CivilDate{year, month, 1};
}

Json MapEarlierRows(const Json& rows, const Json& sources, bool last_month, std::string_view sssq_q,
                    std::string_view sssq_z, const base::Clock& clock) {
  Json chosen = Json::array();
  if (!rows.is_array()) return chosen;
  // An unreadable period start counts as now. An unreadable end is the zero date, so every later
  // target falls outside the period.
  const CivilDate period_start = DateOr(sssq_q, base::LocalNow(clock));
  const CivilDate period_end = DateOr(sssq_z, ZeroDate());
  for (const Json& source_row : rows) {
    if (!source_row.is_object()) continue;
    const Json* record = FindSourceRecord(sources, base::MemberText(source_row, kIdKey));
    if (record == nullptr) continue;
    Json row = source_row;
    const int month = MonthNumber(base::MemberText(row, kMonthKey));
    if (last_month) {
      const CivilDate day = DateOr(base::MemberText(row, "ssq_z"), ZeroDate());
      if (month != day.month || !SourceValidOn(*record, day, clock)) continue;
      row.erase(kMonthKey);
    } else {
      if (!row.contains(kMonthKey)) continue;
      const auto target = MappedMonthStart(month, base::MemberText(row, "ssq_q"), sssq_q);
      if (!target || CompareDates(period_start, *target) > 0 ||
          CompareDates(period_end, *target) < 0 || !SourceValidOn(*record, *target, clock))
        continue;
      row[kMonthKey] = std::to_string(target->month);
    }
    chosen.push_back(Json{{"SyInfo", *record}, {"Data", std::move(row)}});
  }
  return chosen;
}

}  // namespace mbtq::pickers
