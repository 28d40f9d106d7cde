// The tax-source choice of an environmental-tax row: which of the enterprise's sources it
// lists (several with check boxes, or one for the row's month), what each row shows, which
// row starts selected, the rows of the last saved workbook, and the answer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/pickers/source_list.h"

namespace mbtq::pickers {

inline constexpr char kSourceIdKey[] = "唯一编号";

struct SourceChoiceFilter {
  std::string sbxmdm;
  std::string sbbddm;
  bool quick = false;        // several sources with check boxes
  std::string prefile;       // quick: the last saved workbook
  std::string preselect_id;  // single: 唯一编号 of the row's current source
  std::string mon;           // single: the row's month
};

// False (and `filter` unchanged) when the text is not a JSON object.
bool ReadSourceChoiceFilter(std::string_view text, SourceChoiceFilter* filter);

// `<key>_zh` when it is not empty, otherwise the raw value.
std::string ChoiceDisplayText(const base::Json& record, std::string_view key);

// Single mode: the record is valid in month `mon` (1–12) of the year of `sssq_q`. A start that
// does not parse counts as today, an end that does not parse as never valid.
bool ValidInMonth(const base::Json& record, std::string_view mon, std::string_view sssq_q,
                  const base::Clock& clock = {});

struct SourceChoiceRow {
  base::Json record;
  std::vector<std::string> cells;  // column 0 first
};

struct SourceChoiceTable {
  int first_width = 0;                // the check-box column's
  std::vector<SourceColumn> columns;  // after column 0
  std::vector<SourceChoiceRow> rows;
  int preselected = -1;  // single mode; -1 without rows
};

// A row's texts: the record's "0", then each column's value (display texts as above, except
// 固废综合利用情况, which 固废 forms show raw).
std::vector<std::string> ChoiceRowTexts(const base::Json& record, std::string_view sbbddm);

// The list for the filter: rows only for hbssycj, sources of the form's categories that pass
// the mode's period test (quick: the filing period `sssq_q`..`sssq_z`; single: the month).
SourceChoiceTable BuildSourceChoice(const SourceChoiceFilter& filter, const base::Json& sources,
                                    std::string_view sssq_q, std::string_view sssq_z,
                                    const base::Clock& clock = {});

// The last row whose source has the 唯一编号 (case-insensitive), else the first; -1 when none.
int PreselectedRow(const std::vector<SourceChoiceRow>& rows, std::string_view id);

// "全选(全不选)": the check every row gets on the next click; the first click checks all.
class CheckAllState {
 public:
  bool Next() {
    const bool now = state_;
    state_ = !state_;
    return now;
  }
  void Restart() { state_ = true; }

 private:
  bool state_ = true;
};

// "选上次保存": the checks of the rows whose 唯一编号 is among the saved rows of `prefile`.
// False with "该电脑未保存过数据！" when the file does not exist (checks unchanged).
bool ChecksOfLastSave(const std::vector<SourceChoiceRow>& rows,
                      const std::filesystem::path& prefile, std::vector<bool>* checks,
                      std::string* message);

// The answers: quick, the checked records in list order as a JSON array (false when none is
// checked); single, the record of the row (false without one).
bool CheckedSourcesAnswer(const std::vector<SourceChoiceRow>& rows, const std::vector<bool>& checks,
                          std::string* answer);
bool SelectedSourceAnswer(const std::vector<SourceChoiceRow>& rows, int row, std::string* answer);

inline constexpr char kNoSourceChosen[] = "请选择税源信息！";

}  // namespace mbtq::pickers
