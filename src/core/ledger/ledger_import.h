// Reading a filled-in ledger workbook into the grid (every row checked, errors and duplicates
// reported) and saving the accepted rows in one transaction.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/ledger/ledger_book.h"

namespace mbtq::ledger {

struct ImportOutcome {
  int imported = 0;
  std::vector<int> exported_duplicates;  // sheet rows skipped: their uuid is in the ledger
  std::vector<int> content_duplicates;   // sheet rows imported although equal to a ledger row
  std::vector<std::string> errors;
  std::string report;  // the text shown
};

// The report as shown: "导入成功 %d 条。" and the duplicate and error sections.
std::string ComposeImportReport(const ImportOutcome& outcome);

struct ImportContext {
  std::string shxydm;
  std::vector<std::string> authorities;  // for the 子目 query
};

// Empties the grid, reads the workbook from row 4 to its last used row and appends every
// accepted row ticked, with a uuid (new when the file gives none or one of another row), then
// shows the report. False (with its message shown) when the 子目 list or the workbook cannot
// be read; the outcome then is empty.
bool ImportLedger(const std::filesystem::path& file, const ImportContext& context, LedgerBook* book,
                  ImportOutcome* outcome);

// Inserts every ticked row whose bzhave is not "1" (czlx "2") in one transaction; on any
// failure everything is rolled back and "导入数据保存出错，已全部撤销！" with the sheet row and the
// error is shown. True when every row was saved.
bool SaveImportedRows(LedgerBook* book, const std::string& djxh, const std::string& shxydm,
                      const std::string& now);

}  // namespace mbtq::ledger
