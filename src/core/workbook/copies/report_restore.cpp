// Restoring a cached or submitted copy into the workbook window, and for the environmental
// computation sheets the check that the restored rows still match the enterprise's sources.
#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/env_rows.h"
#include "core/bureau/saved_env_rows.h"
#include "core/bureau/session.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/copies/copy_path.h"

namespace mbtq::workbook {
namespace {

constexpr int kHiddenSourceColumn = 26;  // AA
// Each data row keeps in this column the record text that CheckRestoredSources hands to
// CompareEnvRow for that row.
constexpr int kSourceRecordColumn = 27;  // AB
constexpr int kFirstSourceRow = 4;       // the 5th row

std::string TimeText() { return base::FormatDate(base::LocalNow(), "hhnnss"); }

}  // namespace

// Files outside the template's saved folder are refused before anything is read. For hbssycj the
// copy must also still match the template file before it is opened, and after opening the source
// column is hidden and the rows are rechecked.
bool ReportBook::Restore(const std::filesystem::path& file) {
  if (!IsTemplateCopy(bureau::Session().SavedDir(), sTemplateTitle_, file)) {
    base::ReportError("拒绝加载保存目录以外的文件：" + file.string());
    Fail("无法加载该文件：" + file.string());
    return false;
  }
  const bool env = base::EqualsNoCase(sbxmdm_, "hbssycj");
  std::string error;
  if (env && !bureau::TemplateUnchanged(sTemplateFile_, file, 4, 4, &error)) {
    Fail(error);
    return false;
  }
  // An open failure is only reported here and is not passed to Fail, unlike the two refusals
  // above.
  if (!OpenFile(file, &error)) {
    base::ReportError("系统异常：" + error);
    return false;
  }
  if (env) {
    sheet::Sheet& active = book_->GetSheet(book_->active_sheet());
    active.SetColumnHidden(kHiddenSourceColumn, kHiddenSourceColumn, true);
    CheckRestoredSources();
  }
  return true;
}

// Walks the rows from the fifth to the last used one. A row with an empty record is left alone;
// when CompareEnvRow returns 0 or less, every non-blank cell without a formula is cleared and
// formulas stay. All the clearing happens in one batch.
void ReportBook::CheckRestoredSources() {
  sheet::Sheet& active = book_->GetSheet(book_->active_sheet());
  const sheet::Range used = active.UsedRange();
  const int last = used.IsValid() ? used.bottom : -1;
  base::LogDebug("==========checkExcelInfo:" + std::to_string(last + 1) + " " + TimeText());
  int emptied = 0;
  book_->BeginBatch();
  for (int row = kFirstSourceRow; row <= last; ++row) {
    const std::string record = active.DisplayText(row, kSourceRecordColumn);
    if (record.empty()) continue;
    std::string difference;
    if (bureau::CompareEnvRow(record, &difference) > 0) continue;
    // Columns are collected first and cleared afterwards, so no cell changes while ForEachCellIn
    // is still walking the row.
    std::vector<int> cols;
    active.ForEachCellIn(sheet::Range{row, 0, row, sheet::kMaxColumns - 1},
                         [&](int, int col, const sheet::Cell& cell) {
                           if (!cell.HasFormula() && !cell.IsBlank()) cols.push_back(col);
                         });
    for (int col : cols) active.ClearCell(row, col);
    ++emptied;
  }
  book_->EndBatch();
  base::LogDebug("==========checkExcelInfo end:" + std::to_string(emptied) + " " + TimeText());
  // The clerk is told only when at least one row was emptied.
  if (emptied > 0) base::ShowMsg(owner_, "有税源信息已变化，已将变化的内容删除，先重新填写！");
}

}  // namespace mbtq::workbook
