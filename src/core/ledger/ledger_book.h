// The stamp-duty ledger without its widgets: the ledger state, the show sequence with the
// schema and code-table loading, the grid's table, and the clerk's actions completed with the
// current enterprise. The window shows what this object decides and forwards events to it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/ui_port.h"
#include "core/db/mem_table.h"
#include "core/ledger/entry_form.h"
#include "core/ledger/ledger_grid.h"
#include "core/ledger/ledger_query.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::sheet {
class Workbook;
}

namespace mbtq::ledger {

// The lists the entry page offers after a load of the code tables.
struct EntryLists {
  std::vector<std::string> transfer_sub_items;  // cbb_list: "ZSZM_DM|ZSZMMC"
  std::vector<CodeOption> stamp_items;          // zspm_dm
  std::vector<CodeOption> reliefs;              // ssjmxz_dm, an empty item first
};

// What a show did, for the window to follow.
struct ShowResult {
  // The schema was not loaded before: the window sets its grid and pickers up.
  bool first = false;
  // A first show whose code tables loaded: the entry lists are to be filled.
  bool fill_lists = false;
};

class LedgerBook {
 public:
  explicit LedgerBook(base::WindowRef owner = nullptr);
  LedgerBook(const LedgerBook&) = delete;
  LedgerBook& operator=(const LedgerBook&) = delete;

  // Every show: the recognised items from the session; then, with the schema loaded, the code
  // tables again; otherwise the first-show loading: schema, code tables and default quarter.
  // Failures are shown and the show goes on.
  ShowResult Show();
  // AppDir/DS/SchemaManager.json into the state; on failure the document is dropped (the next
  // show tries again) and "模块初始化出错！" with the reason is shown.
  bool LoadSchema();
  // The four code tables for the current enterprise, its authorities and this year.
  bool LoadCodeTables();
  // The management page: the grid's fields and columns from the schema, the table emptied.
  bool RebuildGrid();
  EntryLists Lists() const;

  // --- entry page ---
  // Checks and saves the form as a new row of the enterprise. A failed check shows its
  // message and names the control for the focus in `focus`; a save shows "保存成功！".
  bool SaveEntry(const EntryForm& form, std::string* focus);
  // The 子目 list for the 税目 chosen on the entry page.
  std::vector<CodeOption> SubItemChoices(const std::string& zspm_dm) const;
  // The grid's current row into the form; false without a current row.
  bool CopyCurrentRow(EntryForm* form) const;

  // --- management page ---
  // Unticks every row and finds the enterprise's rows.
  bool Query(const LedgerCriteria& criteria);
  void ApplySelection(const LedgerCriteria& criteria);
  void SelectAll(bool on);
  bool ToggleSelectAll();
  bool DeleteTicked();
  bool DownloadTemplate(const std::filesystem::path& folder);
  bool Export(const std::filesystem::path& folder);
  // Reads a filled-in ledger workbook into the grid; true when it could be read.
  bool Import(const std::filesystem::path& file);
  bool SaveImported();

  // --- filing ---
  bool CheckFiling(bool by_period);
  // Generates the collection sheet from the ticked rows; an exception is reported, the wait
  // message is hidden at the end.
  bool GenerateFiling(bool by_period);
  // The generated sheet as shown; null after "生成申报数据失败，模板文件有误！".
  std::unique_ptr<sheet::Workbook> OpenFilingSheet();
  // The 产权转移书据 row takes the chosen "code|name" 子目 and its rate.
  bool ChooseSubItem(sheet::Workbook* book, const std::string& chosen);
  // Sends the last generation; `shown` is the sheet on screen.
  bool Upload(const sheet::Workbook* shown);

  LedgerState& State() { return state_; }
  const LedgerState& State() const { return state_; }
  // Local time of the show and the rows' stamps; empty: the system clock.
  void SetClock(base::Clock clock) { clock_ = std::move(clock); }
  base::WindowRef Owner() const { return owner_; }

  // The grid's table and layout; the ledger operations work on them.
  db::MemTable table;
  LedgerGrid grid;
  // Sheet rows of the rows the last import appended, by bookmark.
  std::map<db::MemTable::Bookmark, int> sheet_rows;

 private:
  std::string Now() const;
  std::filesystem::path TemplateFile(std::string_view name) const;

  base::WindowRef owner_;
  LedgerState state_;
  base::Clock clock_;
};

}  // namespace mbtq::ledger
