/*
 * Writes the ticked rows of the book's table into a fresh work copy of the ledger template, then
 * saves it in the chosen folder. Fail shows its message and clears the wait message, so each
 * failure returns after exactly one message.
 */
#include "core/ledger/ledger_export.h"

#include "core/base/messages.h"
#include "core/base/ui_port.h"
#include "core/ledger/ledger_sheet.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"

namespace mbtq::ledger {
namespace {

bool Fail(std::string_view message) {
  base::ShowMsg(nullptr, message);
  base::Ui().ShowWaitMsg("");
  return false;
}

}  // namespace

bool ExportLedger(const LedgerBook& book, const std::filesystem::path& template_file,
                  const std::filesystem::path& work_dir, const std::filesystem::path& folder,
                  const std::string& shxydm, std::filesystem::path* written) {
  base::Ui().ShowWaitMsg("正在操作，请等待...");
  const std::filesystem::path work = work_dir / kExportWorkCopy;
  std::error_code ec;
  std::filesystem::create_directories(work_dir, ec);
  if (!CopyWorkFile(template_file, work)) return Fail("准备数据导出失败！");
  std::string error;
  std::unique_ptr<sheet::Workbook> workbook = sheet::LoadXlsx(work, &error);
  // The workbook must both load and pass IsLedgerWorkbook before anything is written.
  if (!workbook || !IsLedgerWorkbook(*workbook)) return Fail("导出失败，模板文件有误！");
  sheet::Sheet& sheet = workbook->GetSheet(0);
  const db::MemTable& table = book.table;
  const int bz = table.FieldIndex("bz");
  // Rows are zero-based here, so writing starts at index kFirstLedgerRow - 1.
  int row = kFirstLedgerRow - 1;
  // Batching brackets all the cell writes; EndBatch runs before the save.
  workbook->BeginBatch();
  for (int r = 0; r < table.RecordCount(); ++r) {
    const db::Row& values = table.RecordAt(r);
    // A row is exported only if bz holds a non-zero integer; without a bz field nothing is
    // written.
    const auto* tick = bz >= 0 ? std::get_if<int64_t>(&values[bz]) : nullptr;
    if (tick == nullptr || *tick == 0) continue;
    for (const SheetColumn& column : kLedgerSheetColumns) {
      const int field = table.FieldIndex(column.field);
      if (field < 0 || db::IsNull(values[field])) continue;
      std::string text = db::MemTable::CellText(table.Fields()[field], values[field]);
      // A code column is written as "code|shown text". A code missing from the key list comes back
      // unchanged, giving "code|code".
      if (book.grid.HasKeyList(column.field)) text += "|" + book.grid.ShownText(column.field, text);
      // column.column is one-based.
      sheet.SetText(row, column.column - 1, std::move(text));
    }
    ++row;
  }
  workbook->EndBatch();
  const std::filesystem::path target = folder / (shxydm + "_yhstz.xlsx");
  if (!sheet::SaveXlsx(*workbook, target, &error)) return Fail("导出失败！" + error);
  base::Ui().ShowWaitMsg("");
  base::ShowMsg(nullptr, "导出成功！文件名为：" + target.string());
  if (written) *written = target;
  return true;
}

}  // namespace mbtq::ledger
