// The state and work of the report workbook window without its widgets: choosing the filing
// function's template, configuration rows and code datasets (SetInfo), opening a workbook
// file, resetting and prefilling it, and writing values into its cells. The window shows what
// this object holds and forwards the clerk's actions to it.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/text_macro.h"
#include "core/base/ui_port.h"
#include "core/db/dataset.h"
#include "core/sheet/workbook.h"
#include "core/workbook/address/code_lists.h"
#include "core/workbook/book/detail_rows.h"
#include "core/workbook/registry/filing_functions.h"

namespace mbtq::workbook {

// What the window does around the book's work; the book runs without one (headless).
class ReportView {
 public:
  virtual ~ReportView() = default;
  virtual void HideEditors() = 0;
  // A file is being opened: cell and data events are not forwarded until EndOpen.
  virtual void BeginOpen() = 0;
  // The opening ended; `book` is the workbook to show (null when none could be opened).
  // Every sheet's selection starts at its first cell.
  virtual void EndOpen(const std::shared_ptr<sheet::Workbook>& book) = 0;
};

class ReportBook {
 public:
  ReportBook(ReportView* view, base::WindowRef owner);
  ~ReportBook();
  ReportBook(const ReportBook&) = delete;
  ReportBook& operator=(const ReportBook&) = delete;

  // Sets the window up for the function of `sFilter` ({"sbxmdm", "sbbddm"}): template, code
  // datasets, configuration rows, labels and buttons, then opens and prefills the template.
  // False after a message when anything is missing or fails; nothing is shown then.
  bool SetInfo(std::string_view sFilter);
  // Opens a workbook file (template, cached copy, submission) as the window's workbook.
  // Not re-entrant: a call during an opening returns false at once.
  bool OpenFile(const std::filesystem::path& file, std::string* error);
  // bt_clear: the template again, prefilled.
  bool Reset();
  // The values the enterprise's data already gives (after SetInfo and Reset).
  void Prefill();

  // --- state ---
  const FilingFunction* Function() const { return function_; }
  // The last row the open function's template reaches.
  int RowLimit() const { return function_ ? function_->row_limit : kDefaultRowLimit; }
  const std::string& sbxmdm() const { return sbxmdm_; }
  const std::string& sbbddm() const { return sbbddm_; }
  const std::string& sTemplateTitle() const { return sTemplateTitle_; }
  TemplateKind kind() const { return kind_; }
  const std::filesystem::path& sTemplateFile() const { return sTemplateFile_; }
  const std::string& sPzSbxmdm() const { return sPzSbxmdm_; }
  const std::string& sPzSbbddm() const { return sPzSbbddm_; }
  const std::vector<std::string>& StampItems() const { return stamp_items_; }
  const base::Json& jsTemplateSet() const { return jsTemplateSet_; }
  // The template's entry of ExcelSet.json (or 关联业务往来.json); an empty object when none.
  const base::Json& jsTemplate() const;
  const base::Json& Valself() const { return valself_; }
  int iActiveRow = -1;
  int iActiveCol = 0;

  // "所属时期：<sssq_q> - <sssq_z>", or "" without a period.
  const std::string& PeriodText() const { return period_text_; }
  std::string_view SaveCaption() const;
  bool QuickVisible() const;
  std::string_view QuickCaption() const;
  const std::string& sssq_q() const { return sssq_q_; }
  const std::string& sssq_z() const { return sssq_z_; }

  sheet::Workbook* Book() const { return book_.get(); }
  const std::shared_ptr<sheet::Workbook>& SharedBook() const { return book_; }
  // Ad-hoc lookups, on the connection that is open now.
  db::Dataset& qryLookup();
  base::WindowRef Owner() const { return owner_; }

  // The first data row (1-based) a sheet's DataFirstRow gives, or `fallback`.
  int DataFirstRow(std::string_view sheet, int fallback) const;
  // What the option lists of `sheet`'s row draw on.
  ListContext ListContextFor(const sheet::Sheet& sheet, int row);

  // Opens a cached or submitted copy in place of the template, without prefill. On the
  // environmental computation sheets the copy must keep the template's headings, and rows
  // whose tax source changed or went away are emptied (one message). False keeps the
  // workbook that was open.
  bool Restore(const std::filesystem::path& file);

  // bt_temp ("保 存"): a cached copy of the workbook; "已保存为缓存数据！" when `report`, an
  // error as "Err:" + message. SaveSubmitted writes the period's save.xlsx, then a silent
  // cached copy.
  bool SaveCached(bool report);
  bool SaveSubmitted();
  // The folder of this template's copies for the current period.
  std::filesystem::path CopiesFolder() const;
  // Local time of the copies' names; empty: the system clock.
  void SetClock(base::Clock clock) { clock_ = std::move(clock); }

  // Writes into a cell of the open workbook; false (nothing written) for a locked cell of a
  // protected sheet or an address outside the workbook.
  bool WriteCell(int sheet, int row, int col, const sheet::CellValue& value);

 private:
  void ClearState();
  bool ChooseFunction();
  bool FetchExtras();
  bool OpenCodeQueries();
  bool OpenConfigRows();
  bool LoadTemplateSet(std::string* error);
  void PrepareStampSheet(sheet::Workbook& book);
  void PrefillStampRows();
  void PrefillEntrusted();
  void PrefillEnvSources();
  void Fail(std::string_view text);
  void CheckRestoredSources();

  ReportView* view_;
  base::WindowRef owner_;
  const FilingFunction* function_ = nullptr;
  std::string sbxmdm_;
  std::string sbbddm_;
  std::string sTemplateTitle_;
  TemplateKind kind_ = TemplateKind::kNone;
  std::filesystem::path sTemplateFile_;
  std::string sPzSbxmdm_;
  std::string sPzSbbddm_;
  std::vector<std::string> stamp_items_;
  std::string sssq_q_;
  std::string sssq_z_;
  std::string period_text_;
  std::array<base::ExpandedSql, 3> code_sql_;
  std::string code_sql_error_;
  base::Json jsTemplateSet_ = base::Json::object();
  bool template_set_loaded_ = false;
  base::Json related_party_ = base::Json::object();
  base::Json valself_ = base::Json::object();
  std::shared_ptr<sheet::Workbook> book_;
  std::unique_ptr<db::Dataset> lookup_;
  bool opening_ = false;
  base::Clock clock_;
};

// The detail sheets' first rows of the open template's DataFirstRow entries (2 when absent).
DetailSheets DetailSheetsOf(const ReportBook& book);

}  // namespace mbtq::workbook
