/*
 * Builds the tax-source choice for an environmental-tax row. ReadSourceChoiceFilter parses the
 * request, and BuildSourceChoice keeps the sources that fit the form and pass the period test,
 * turning each into display texts. PreselectedRow picks the start row in single mode. The
 * remaining functions work on the built rows by index: ChecksOfLastSave marks the rows found in a
 * saved workbook, and the two answer functions write the checked or selected records as compact
 * JSON.
 */
#include "core/pickers/source_choice.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/bureau/saved_env_rows.h"
#include "core/pickers/env_source_filter.h"
#include "core/pickers/number_text.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::pickers {
namespace {

using base::Json;

constexpr char kWasteForm[] = "hbsgfjsb";
// The solid-waste form's 综合利用情况 column, which is shown by its raw value although the column is
// marked for display text.
constexpr const auto& kWasteUseKey = workbook::kColWasteUse;
// Width of the check-box column: 20 in quick mode, which has check boxes, and 5 in single mode.
constexpr int kQuickFirstWidth = 20;
constexpr int kSingleFirstWidth = 5;

}  // namespace

bool ReadSourceChoiceFilter(std::string_view text, SourceChoiceFilter* filter) {
  const Json object = base::ParseOutsideJson(text);
  if (!object.is_object()) return false;
  // Filled in a local and moved over only on success, so a failed parse leaves the caller's filter
  // as it was.
  SourceChoiceFilter read;
  read.sbxmdm = base::MemberText(object, "sbxmdm");
  read.sbbddm = base::MemberText(object, "sbbddm");
  read.quick = base::EqualsNoCase(base::MemberText(object, "quick"), "true");
  read.prefile = base::MemberText(object, "prefile");
  read.mon = base::MemberText(object, "mon");
  // syxx arrives as an object or as its JSON text.
  const Json* syxx = base::MemberOf(object, "syxx");
  if (syxx && syxx->is_string()) {
    read.preselect_id =
        base::MemberText(base::ParseOutsideJson(syxx->get<std::string>()), kSourceIdKey);
  } else if (syxx) {
    read.preselect_id = base::MemberText(*syxx, kSourceIdKey);
  }
  *filter = std::move(read);
  return true;
}

std::string ChoiceDisplayText(const Json& record, std::string_view key) {
  const std::string zh = base::MemberText(record, std::string(key) + "_zh");
  return zh.empty() ? base::MemberText(record, key) : zh;
}

std::vector<std::string> ChoiceRowTexts(const Json& record, std::string_view sbbddm) {
  std::vector<std::string> texts{base::MemberText(record, "0")};
  const bool waste = base::EqualsNoCase(sbbddm, kWasteForm);
  for (const SourceColumn& column : SourceColumnsFor(sbbddm)) {
    // For hbsgfjsb only, the waste-use column falls back to its raw value; all other display
    // columns go through ChoiceDisplayText.
    const bool display = column.display && !(waste && column.key == kWasteUseKey);
    texts.push_back(display ? ChoiceDisplayText(record, column.key)
                            : base::MemberText(record, column.key));
  }
  return texts;
}

bool ValidInMonth(const Json& record, std::string_view mon, std::string_view sssq_q,
                  const base::Clock& clock) {
  // A month outside 1–12 gives false, including 0, the fallback passed here; e.g. " 3 " trims to 3
  // and gives the first day of month 3 in the year of sssq_q.
  const int month = IntTextOr(base::Trim(mon), 0);
  base::CivilDate start;
  if (month < 1 || month > 12 || !base::ParseDate(sssq_q, &start)) return false;
  // The month's first day as both ends of a period: valid some time in that month.
  const std::string first = base::FormatDate(base::CivilDate{start.year, month, 1}, "yyyy-mm-dd");
  return SourceInPeriod(record, first, first, clock);
}

SourceChoiceTable BuildSourceChoice(const SourceChoiceFilter& filter, const Json& sources,
                                    std::string_view sssq_q, std::string_view sssq_z,
                                    const base::Clock& clock) {
  SourceChoiceTable table;
  // Set before the early returns, so even an empty table carries its first-column width.
  table.first_width = filter.quick ? kQuickFirstWidth : kSingleFirstWidth;
  // Any other item gets no columns and no rows.
  if (!base::EqualsNoCase(filter.sbxmdm, "hbssycj")) return table;
  table.columns = SourceColumnsFor(filter.sbbddm);
  if (!sources.is_array()) return table;
  for (const Json& record : sources) {
    if (!record.is_object() || !SourceFitsForm(record, filter.sbbddm)) continue;
    const bool in_period = filter.quick ? SourceInPeriod(record, sssq_q, sssq_z, clock)
                                        : ValidInMonth(record, filter.mon, sssq_q, clock);
    if (!in_period) continue;
    table.rows.push_back({record, ChoiceRowTexts(record, filter.sbbddm)});
  }
  if (!filter.quick) table.preselected = PreselectedRow(table.rows, filter.preselect_id);
  return table;
}

int PreselectedRow(const std::vector<SourceChoiceRow>& rows, std::string_view id) {
  // Walks backwards with i-- > 0, so the last match wins and an empty list skips the loop
  // entirely.
  for (size_t i = rows.size(); i-- > 0;) {
    if (base::EqualsNoCase(base::MemberText(rows[i].record, kSourceIdKey), id)) {
      return static_cast<int>(i);
    }
  }
  return rows.empty() ? -1 : 0;
}

bool ChecksOfLastSave(const std::vector<SourceChoiceRow>& rows,
                      const std::filesystem::path& prefile, std::vector<bool>* checks,
                      std::string* message) {
  std::error_code error;
  if (prefile.empty() || !std::filesystem::is_regular_file(prefile, error)) {
    *message = "该电脑未保存过数据！";
    return false;
  }
  // From here the old checks are replaced by one false per row, even when the file yields nothing.
  checks->assign(rows.size(), false);
  Json saved;
  // The load result is ignored; if saved is then not an array, the function returns true with
  // every check false.
  bureau::LoadSavedEnvRows(prefile, &saved);
  if (!saved.is_array()) return true;
  for (size_t i = 0; i < rows.size(); ++i) {
    try {
      const std::string id = base::MemberText(rows[i].record, kSourceIdKey);
      for (const Json& row : saved) {
        if (base::EqualsNoCase(base::MemberText(row, kSourceIdKey), id)) {
          (*checks)[i] = true;
          break;
        }
      }
    } catch (const std::exception& e) {
      // One unreadable row does not stop the others.
      base::ReportError(e.what());
    }
  }
  return true;
}

bool CheckedSourcesAnswer(const std::vector<SourceChoiceRow>& rows, const std::vector<bool>& checks,
                          std::string* answer) {
  Json chosen = Json::array();
  // Stops at the shorter of the two vectors; a row without a check entry counts as unchecked.
  for (size_t i = 0; i < rows.size() && i < checks.size(); ++i) {
    if (checks[i]) chosen.push_back(rows[i].record);
  }
  // answer is left untouched when nothing is checked.
  if (chosen.empty()) return false;
  *answer = base::CompactText(chosen);
  return true;
}

bool SelectedSourceAnswer(const std::vector<SourceChoiceRow>& rows, int row, std::string* answer) {
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return false;
  *answer = base::CompactText(rows[row].record);
  return true;
}

}  // namespace mbtq::pickers
