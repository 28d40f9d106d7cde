/*
 * Decides which environmental tax-source records a form may use. DateOr, ZeroDate and CompareDates
 * supply the date rules, and SourceFitsForm tests the pollutant class and emission method against
 * the form code. SourceValidOn and SourceInPeriod test the validity dates, and FilterEnvSources
 * applies the form and period tests to a list. Field texts are trimmed before every test.
 */
#include "core/pickers/env_source_filter.h"

#include <exception>
#include <string>
#include <tuple>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::pickers {
namespace {

using base::CivilDate;
using base::EqualsNoCase;
using base::Json;

std::string Text(const Json& record, std::string_view key) {
  return base::Trim(base::MemberText(record, key));
}

}  // namespace

CivilDate ZeroDate() { return CivilDate{1899, 12, 30}; }

CivilDate DateOr(std::string_view text, const CivilDate& fallback) {
  CivilDate date;
  return base::ParseDate(text, &date) ? date : fallback;
}

int CompareDates(const CivilDate& a, const CivilDate& b) {
  const auto key = [](const CivilDate& d) {
    return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond);
  };
  // Compares field by field from year down to millisecond, so two dates that differ only in time
  // are not equal.
  return key(a) < key(b) ? -1 : key(b) < key(a) ? 1 : 0;
}

bool SourceValidOn(const Json& record, const CivilDate& day, const base::Clock& clock) {
  const CivilDate from = DateOr(Text(record, workbook::kColValidFrom), base::LocalNow(clock));
  const CivilDate to = DateOr(Text(record, workbook::kColValidTo), ZeroDate());
  // Both ends are inclusive. A record with no readable end date gets the zero date and is valid on
  // no later day.
  return CompareDates(from, day) <= 0 && CompareDates(to, day) >= 0;
}

bool SourceFitsForm(const Json& record, std::string_view sbbddm) {
  const std::string category = Text(record, workbook::kColPollutantClass);
  const bool sampling = EqualsNoCase(Text(record, workbook::kColEmissionMethod), "5");
  if (EqualsNoCase(sbbddm, "hbsdqsjsb"))
    return (EqualsNoCase(category, "W") || EqualsNoCase(category, "A")) && !sampling;
  if (EqualsNoCase(sbbddm, "hbsgfjsb")) return EqualsNoCase(category, "S") && !sampling;
  if (EqualsNoCase(sbbddm, "hbszcjsb")) return EqualsNoCase(category, "N") && !sampling;
  if (EqualsNoCase(sbbddm, "hbscycsjsb")) return sampling;
  return false;
}

bool SourceInPeriod(const Json& record, std::string_view sssq_q, std::string_view sssq_z,
                    const base::Clock& clock) {
  CivilDate q;
  CivilDate z;
  if (!base::ParseDate(sssq_q, &q) || !base::ParseDate(sssq_z, &z)) return false;
  // The period is widened to whole months, and the test is an overlap: validity must start no
  // later than the last month's final day and end no earlier than the first month's first day.
  const CivilDate first{q.year, q.month, 1};
  const CivilDate last{z.year, z.month, base::DaysInMonth(z.year, z.month)};
  const CivilDate from = DateOr(Text(record, workbook::kColValidFrom), base::LocalNow(clock));
  const CivilDate to = DateOr(Text(record, workbook::kColValidTo), ZeroDate());
  return CompareDates(from, last) <= 0 && CompareDates(to, first) >= 0;
}

Json FilterEnvSources(const Json& sources, std::string_view sbbddm, std::string_view sssq_q,
                      std::string_view sssq_z, const base::Clock& clock) {
  Json kept = Json::array();
  if (!sources.is_array()) return kept;
  try {
    for (const Json& record : sources) {
      if (!record.is_object()) continue;
      if (SourceFitsForm(record, sbbddm) && SourceInPeriod(record, sssq_q, sssq_z, clock))
        kept.push_back(Json::parse(record.dump()));
    }
  } catch (const std::exception& e) {
    base::ReportError(std::string("筛选税源信息出错：") + e.what());
  }
  return kept;
}

}  // namespace mbtq::pickers
