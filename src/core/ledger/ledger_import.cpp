/*
 * Reads a filled-in ledger workbook into the grid's in-memory table, then writes the ticked rows
 * to SB_CXS_YHSLFSYXX. ImportLedger first loads the enterprise's existing uuids and content keys
 * and the sub-item list. It then walks the sheet rows: rows with an empty second column are
 * skipped, and rows whose uuid is already in the ledger are listed as exported duplicates. Every
 * other row is read through a ColumnPlan, checked by CheckRow, given a uuid, appended and posted.
 * sheet_rows maps each posted bookmark to its sheet row, so SaveImportedRows can name the sheet
 * row that failed inside its single transaction.
 */
#include "core/ledger/ledger_import.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "core/base/decimal_text.h"
#include "core/base/guid.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/base/ui_port.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/entry_form.h"
#include "core/ledger/ledger_row.h"
#include "core/ledger/ledger_sheet.h"
#include "core/sheet/format/number_format.h"
#include "core/sheet/xlsx/xlsx_reader.h"

namespace mbtq::ledger {
namespace {

// The fields a content duplicate is compared on.
constexpr std::string_view kContentFields[] = {"yspzmc",      "zspm_dm", "zszm_dm",
                                               "ynspzsllsrq", "jsjehjs", "dfslrmc"};

// Sheet row numbers as one text joined with commas, for the report sections; {5, 9} gives "5,9".
std::string Joined(const std::vector<int>& rows) {
  std::vector<std::string> texts;
  for (int row : rows) texts.push_back(std::to_string(row));
  return base::JoinText(texts, ",");
}

// Message for one cell: the 1-based sheet row, then the 1-based column number with its letters in
// parentheses, then the text.
std::string CellError(int row, int column, std::string_view what) {
  return "第 " + std::to_string(row) + " 行，" + std::to_string(column) + "(" +
         base::ColumnLetters(column) + ") 列 " + std::string(what);
}

std::string RowError(int row, std::string_view what) {
  return "第 " + std::to_string(row) + " 行，" + std::string(what);
}

// One part of a content key: NULL differs from every value.
std::string KeyPart(std::string_view field, const db::Value& value) {
  // A NULL becomes a lone 0x01 byte, while a text part always starts with "=", so a NULL never
  // matches an empty text.
  if (db::IsNull(value)) return std::string("\x01", 1);
  // Amounts compare by their number text, so a stored amount and the same amount read from the
  // sheet give equal parts. Without a number, the raw text is used.
  if (field == "jsjehjs") {
    const auto number = db::ValueNumber(value);
    return number ? base::NumberText(*number) : db::ValueText(value);
  }
  std::string text = db::ValueText(value);
  // Only the first ten characters of the date count, so a stored value with a time part equals the
  // yyyy-mm-dd read from the sheet.
  if (field == "ynspzsllsrq" && text.size() > 10) text.resize(10);
  return "=" + text;
}

// The ledger rows of the enterprise: their uuids and content keys.
struct Existing {
  // Every uuid of the enterprise's ledger rows; a sheet row carrying one of them is skipped as
  // exported.
  std::unordered_set<std::string> uuids;
  // Content keys: the KeyPart of each kContentFields entry, each part followed by 0x1f.
  std::unordered_set<std::string> contents;
};

// Throws when there is no main dataset; ImportLedger catches it and shows the error.
Existing LoadExisting(const std::string& shxydm) {
  Existing out;
  db::Dataset* set = db::qryMain();
  if (set == nullptr) throw std::runtime_error("数据库初始化异常！");
  // Only the key and the compared fields: a large ledger is read on every import.
  set->SetSql(
      "select uuid,yspzmc,zspm_dm,zszm_dm,ynspzsllsrq,jsjehjs,dfslrmc from SB_CXS_YHSLFSYXX "
      "where nsrsbh=?",
      {shxydm});
  set->Open();
  // A column absent from the result gives -1: uuids are then not collected, and that content part
  // counts as NULL.
  const int uuid = set->FieldIndex("uuid");
  std::vector<int> fields;
  for (std::string_view f : kContentFields) fields.push_back(set->FieldIndex(f));
  for (const db::Row& row : set->AllRecords()) {
    if (uuid >= 0) out.uuids.insert(db::ValueText(row[uuid]));
    std::string key;
    for (size_t i = 0; i < fields.size(); ++i)
      key += KeyPart(kContentFields[i], fields[i] < 0 ? db::Value{} : row[fields[i]]) + '\x1f';
    out.contents.insert(std::move(key));
  }
  set->Close();
  return out;
}

// Checks the whole table, not only this enterprise's rows. A failed query returns false, so the
// uuid counts as free.
bool UuidTaken(const std::string& uuid) {
  db::TArr_vals rows;
  std::string error;
  return db::QueryRows(db::qryMain(), "select 1 from SB_CXS_YHSLFSYXX where uuid=?", {uuid}, false,
                       &rows, &error) &&
         !rows.empty();
}

// Needs exactly ten characters with dashes at positions 4 and 7, and a date ParseDate accepts. The
// output is the input text unchanged.
bool StrictDate(const std::string& text, std::string* out) {
  base::CivilDate date;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !base::ParseDate(text, &date))
    return false;
  *out = text;
  return true;
}

// A date cell: a real date of a spreadsheet program (a number in a date format) or a text
// "yyyy-mm-dd".
bool ReadDate(const sheet::Sheet& sheet, const sheet::Cell& cell, int row, int col,
              std::string* out) {
  // A number cell is a date only when its style's format code is a date format and the serial
  // converts. A plain number in a general format is rejected.
  if (cell.type == sheet::CellType::kNumber) {
    const auto code = sheet::StyleFormatCode(sheet.CellStyle(row, col));
    base::CivilDate date;
    if (!sheet::IsDateFormat(code) || !sheet::SerialToDate(cell.number, &date)) return false;
    *out = base::FormatDate(date, "yyyy-mm-dd");
    return true;
  }
  return StrictDate(base::Trim(sheet.PlainText(row, col)), out);
}

// Number cells are taken as stored and text cells go through ParseAmount. Either way the value is
// rounded to two decimals before it is stored.
bool ReadAmount(const sheet::Sheet& sheet, const sheet::Cell& cell, int row, int col, double* out) {
  double value = 0;
  if (cell.type == sheet::CellType::kNumber) {
    value = cell.number;
  } else if (!ParseAmount(base::Trim(sheet.PlainText(row, col)), &value)) {
    return false;
  }
  *out = base::RoundDecimals(2, value);
  return true;
}

// Where each sheet column goes in the grid's table, worked out once per import.
struct ColumnPlan {
  // Index into book.table's fields, matching the sheet column's field by name.
  int field = -1;  // -1: the table has no such field
  db::FieldKind kind = db::FieldKind::kText;
  // The column has a key list, so its cell must hold one of the list's codes.
  bool coded = false;
};

// One entry per kLedgerSheetColumns item in the same order, so plan[slot] lines up with
// ReadRow::values[slot].
std::vector<ColumnPlan> PlanColumns(const LedgerBook& book) {
  std::vector<ColumnPlan> plan;
  for (const SheetColumn& column : kLedgerSheetColumns) {
    ColumnPlan p;
    p.field = book.table.FieldIndex(column.field);
    if (p.field >= 0) p.kind = book.table.Fields()[p.field].kind;
    p.coded = book.grid.HasKeyList(column.field);
    plan.push_back(p);
  }
  return plan;
}

// Returns size() for a field that is no sheet column; Find then reports it as absent.
constexpr size_t SlotOf(std::string_view field) {
  for (size_t i = 0; i < kLedgerSheetColumns.size(); ++i)
    if (kLedgerSheetColumns[i].field == field) return i;
  return kLedgerSheetColumns.size();
}

// The values one sheet row gives, by sheet column; the first error ends reading for code
// columns.
struct ReadRow {
  // An empty slot means the cell was blank, trimmed to nothing, or rejected with an error.
  std::array<std::optional<db::Value>, kLedgerSheetColumns.size()> values;
  std::vector<std::string> errors;

  const db::Value* Find(std::string_view field) const {
    const size_t slot = SlotOf(field);
    return slot < values.size() && values[slot] ? &*values[slot] : nullptr;
  }
  bool Has(std::string_view field) const { return Find(field) != nullptr; }
  std::string Text(std::string_view field) const {
    const db::Value* value = Find(field);
    return value ? db::ValueText(*value) : std::string();
  }
  // Precondition: the slot is set and holds a double. Callers test Has first, and only currency
  // columns store doubles.
  double Number(std::string_view field) const { return std::get<double>(*Find(field)); }
};

// `row` is 0-based; sheet_row is the 1-based number used in messages.
ReadRow ReadSheetRow(const sheet::Sheet& sheet, int row, const LedgerBook& book,
                     const std::vector<ColumnPlan>& plan) {
  ReadRow out;
  const int sheet_row = row + 1;
  for (size_t slot = 0; slot < kLedgerSheetColumns.size(); ++slot) {
    const SheetColumn& column = kLedgerSheetColumns[slot];
    // SheetColumn::column is 1-based; the sheet is addressed 0-based.
    const int col = column.column - 1;
    const sheet::Cell* cell = sheet.Find(row, col);
    if (cell == nullptr || cell->IsBlank()) continue;
    // Text cells read as they are; only numbers need their plain form.
    std::string text = base::Trim(cell->type == sheet::CellType::kText && !cell->HasFormula()
                                      ? cell->text
                                      : sheet.PlainText(row, col));
    if (text.empty()) continue;
    const ColumnPlan& p = plan[slot];
    if (p.coded) {
      // A cell of the form "A|B" gives the code "A"; a cell without '|' is taken whole.
      std::string code = base::Trim(text.substr(0, text.find('|')));
      if (!book.grid.InKeyList(column.field, code)) {
        out.errors.push_back(CellError(sheet_row, column.column, "内容不符合要求"));
        // A bad code ends the whole row, so no later cell is read or reported. A bad amount or
        // date only skips its cell, so one row can list several such errors.
        break;
      }
      out.values[slot] = std::move(code);
    } else if (p.kind == db::FieldKind::kCurrency) {
      double amount = 0;
      if (!ReadAmount(sheet, *cell, row, col, &amount)) {
        out.errors.push_back(
            CellError(sheet_row, column.column, "数值不符合要求(不能包含千分符等特殊符号)"));
        continue;
      }
      out.values[slot] = amount;
    } else if (p.kind == db::FieldKind::kDate || p.kind == db::FieldKind::kDateTime) {
      std::string date;
      if (!ReadDate(sheet, *cell, row, col, &date)) {
        out.errors.push_back(CellError(sheet_row, column.column, "日期格式不符合要求(YYYY-MM-DD)"));
        continue;
      }
      out.values[slot] = std::move(date);
    } else {
      out.values[slot] = std::move(text);
    }
  }
  return out;
}

// The first failed row check, or "".
std::string CheckRow(const ReadRow& r, int sheet_row, const std::vector<SubItem>& sub_items) {
  const std::string zspm = r.Text("zspm_dm");
  const std::string zszm = r.Text("zszm_dm");
  auto fail = [&](std::string_view what) { return RowError(sheet_row, what); };
  if (zspm.empty()) return fail("“税目”不能为空！");
  if (!zszm.empty()) {
    bool found = false;
    for (const SubItem& item : sub_items)
      if (item.zspm_dm == zspm && item.zszm_dm == zszm) found = true;
    if (!found) return fail("该子目不在对应税目下！");
  }
  if (zspm == kTransferItem && zszm.empty()) return fail("产权转移税目必须指定对应子目！");
  if (!r.Has("yspzmc")) return fail("“应税凭证名称”不能为空！");
  if (!r.Has("ynspzsllsrq")) return fail("“应纳税凭证书立日期”不能为空！");
  if (!r.Has("jsjehjs")) return fail("“计税金额”不能为空！");
  if (r.Has("sjjsrq") != r.Has("sjjsje")) return fail("结算日期与金额必须同时填写或不填写！");
  // Counts the party fields that are present; only none or all three pass.
  const int parties = r.Has("dfslrmc") + r.Has("dfslrnsrsbh") + r.Has("dfslrsjje");
  if (parties != 0 && parties != 3) return fail("书立人信息必须同时填写或不填写！");
  if (r.Has("ssjmxz_dm") != r.Has("jmse"))
    return fail("减免性质代码与减免税额必须同时填写或不填写！");
  // Dates are compared as the stored yyyy-mm-dd texts.
  if (r.Has("sjjsrq") && r.Text("sjjsrq") != r.Text("ynspzsllsrq"))
    return fail("“实际结算日期” 必须与“应纳税凭证书立日期”一致！");
  // Both amounts are formatted to two decimals before comparing, so differences below a cent do
  // not fail the check.
  if (r.Has("sjjsje") && base::FormatNumber(r.Number("sjjsje"), "#,##0.00") !=
                             base::FormatNumber(r.Number("jsjehjs"), "#,##0.00"))
    return fail("“实际结算金额” 必须与“计税金额”一致！");
  return {};
}

}  // namespace

// Each duplicate or error section appears only when its list is non-empty; the success count is
// always first.
std::string ComposeImportReport(const ImportOutcome& o) {
  std::string text = "导入成功 " + std::to_string(o.imported) + " 条。\n";
  if (!o.exported_duplicates.empty())
    text += "有 " + std::to_string(o.exported_duplicates.size()) +
            " 条导出的重复信息已过滤：分别为 " + Joined(o.exported_duplicates) + " 行\n";
  if (!o.content_duplicates.empty())
    text += "有 " + std::to_string(o.content_duplicates.size()) +
            " 条内容信息重复请检查，不需要的话请勾选并删除：分别为 " +
            Joined(o.content_duplicates) + " 行\n";
  if (!o.errors.empty()) {
    text += "有 " + std::to_string(o.errors.size()) + " 条错误信息：";
    for (const std::string& e : o.errors) text += "\n" + e;
  }
  return text;
}

bool ImportLedger(const std::filesystem::path& file, const ImportContext& context, LedgerBook* book,
                  ImportOutcome* outcome) {
  *outcome = ImportOutcome{};
  base::Ui().ShowWaitMsg("正在操作，请等待...");
  db::MemTable& table = book->table;
  // The grid's previous rows are dropped before anything is read.
  book->sheet_rows.clear();
  table.EmptyTable();
  int sheet_row = 0;
  // The field being written, named in the error message when Set throws.
  std::string reading;
  try {
    const Existing existing = LoadExisting(context.shxydm);
    std::vector<SubItem> sub_items;
    // This return comes before DisableControls, so controls need no restoring here.
    if (!ReloadSubItems(context.authorities, &sub_items)) {
      base::ShowMsg(nullptr, "导入失败，系统内部异常，无法得法税目对应子目信息，请联系客服热线" +
                                 std::string(base::kHotline) + "！\n");
      return false;
    }
    std::string error;
    std::unique_ptr<sheet::Workbook> workbook = sheet::LoadXlsx(file, &error);
    // Both a workbook that fails to load and one that IsLedgerWorkbook rejects give the same
    // template message.
    if (!workbook || !IsLedgerWorkbook(*workbook)) {
      base::ShowMsg(nullptr, "导入失败，模板文件有误！");
      return false;
    }
    const sheet::Sheet& sheet = workbook->GetSheet(0);
    const sheet::Range used = sheet.UsedRange();
    // Guards against a uuid repeated within the file, which UuidTaken cannot see until rows are
    // saved.
    std::unordered_set<std::string> taken;  // uuids given to rows of this import
    const std::vector<ColumnPlan> plan = PlanColumns(*book);
    std::vector<std::string> fresh;  // new GUIDs not yet given out
    const int bz = table.FieldIndex("bz");
    // Re-enabled after the loop or in the catch block.
    table.DisableControls();
    // kFirstLedgerRow is 1-based and `row` 0-based. An invalid used range (an empty sheet) runs no
    // iteration.
    for (int row = kFirstLedgerRow - 1; used.IsValid() && row <= used.bottom; ++row) {
      sheet_row = row + 1;
      reading.clear();
      // Rows with an empty second column are skipped silently and appear in no count.
      if (base::Trim(sheet.PlainText(row, 1)).empty()) continue;
      // The sixteenth column holds the row's uuid; a value found in this enterprise's ledger marks
      // an exported row.
      const std::string file_uuid = base::Trim(sheet.PlainText(row, 15));
      if (!file_uuid.empty() && existing.uuids.count(file_uuid)) {
        outcome->exported_duplicates.push_back(sheet_row);
        continue;
      }
      ReadRow read = ReadSheetRow(sheet, row, *book, plan);
      // Every read error of the row is reported and the row is not appended.
      if (!read.errors.empty()) {
        outcome->errors.insert(outcome->errors.end(), read.errors.begin(), read.errors.end());
        continue;
      }
      const std::string failed = CheckRow(read, sheet_row, sub_items);
      if (!failed.empty()) {
        outcome->errors.push_back(failed);
        continue;
      }
      // Built exactly as in LoadExisting, so a sheet row and a stored row with the same content
      // give the same key.
      std::string key;
      for (std::string_view f : kContentFields) {
        const db::Value* value = read.Find(f);
        key += KeyPart(f, value ? *value : db::Value{}) + '\x1f';
      }
      // Content duplicates are still imported; they are only listed in the report.
      if (existing.contents.count(key)) outcome->content_duplicates.push_back(sheet_row);
      // A uuid of another enterprise's row or repeated in the file would collide: new one.
      std::string uuid = read.Text("uuid");
      // A uuid of another enterprise's row or repeated in the file would collide: new one.
      if (uuid.empty() || taken.count(uuid) || UuidTaken(uuid)) {
        // One draw of the generator per batch: drawing per row costs more than the row.
        if (fresh.empty()) fresh = base::NewGuidTexts(256, true);
        // GUIDs are taken from the back, so pop_back stays cheap.
        uuid = std::move(fresh.back());
        fresh.pop_back();
      }
      taken.insert(uuid);
      // The uuid is stored back in its slot so the loop below writes it into the table.
      read.values[SlotOf("uuid")] = uuid;
      table.Append();
      for (size_t slot = 0; slot < read.values.size(); ++slot) {
        // Unread cells and sheet columns without a table field are left out.
        if (!read.values[slot] || plan[slot].field < 0) continue;
        reading = kLedgerSheetColumns[slot].field;
        // A failed Set throws. The catch cancels the pending append and names the sheet row and
        // the field.
        if (!table.Set(plan[slot].field, *read.values[slot], &error))
          throw std::runtime_error(error);
      }
      // Ticks the row, so SaveImportedRows picks it up.
      if (bz >= 0) table.Set(bz, db::Value(int64_t{1}));
      if (!table.Post(&error)) throw std::runtime_error(error);
      // Only posted rows get a mapping; SaveImportedRows falls back to the record number for any
      // other row.
      book->sheet_rows[table.GetBookmark()] = sheet_row;
      ++outcome->imported;
    }
    table.EnableControls();
  } catch (const std::exception& e) {
    // Undoes the half-written appended record; rows posted earlier stay in the grid.
    if (table.State() != db::TableState::kBrowse) table.Cancel();
    if (table.ControlsDisabled()) table.EnableControls();
    base::ShowMsg(nullptr,
                  "数据操作失败！" + std::to_string(sheet_row) + " " + reading + "\n" + e.what());
    return false;
  }
  // Moves to the first record only after a successful import.
  table.First();
  outcome->report = ComposeImportReport(*outcome);
  base::ShowMsg(nullptr, outcome->report);
  return true;
}

bool SaveImportedRows(LedgerBook* book, const std::string& djxh, const std::string& shxydm,
                      const std::string& now) {
  base::Ui().ShowWaitMsg("正在处理数据，请等待...");
  db::MemTable& table = book->table;
  // Checked inside the try block, so a missing connection is reported like any other failure.
  db::Connection* connection = db::MainConnection();
  const int bz = table.FieldIndex("bz");
  const int bzhave = table.FieldIndex("bzhave");
  int failed_row = 0;
  std::string error;
  try {
    // Thrown before a transaction starts; InTransaction is then false and no rollback runs.
    if (connection == nullptr) throw std::runtime_error("数据库初始化异常！");
    connection->StartTransaction();
    table.CheckBrowseMode();
    for (int r = 0; r < table.RecordCount(); ++r) {
      const db::Row& values = table.RecordAt(r);
      // Only an int64 non-zero bz counts as ticked; NULL or any other type is skipped.
      const auto* tick = bz >= 0 ? std::get_if<int64_t>(&values[bz]) : nullptr;
      if (tick == nullptr || *tick == 0) continue;
      // Rows whose bzhave is "1" are skipped even when ticked.
      if (bzhave >= 0 && db::ValueText(values[bzhave]) == "1") continue;
      auto known = book->sheet_rows.find(table.BookmarkAt(r));
      // Set before the insert so the catch can name this row.
      failed_row = known == book->sheet_rows.end() ? r + 1 : known->second;
      // The empty origin uuid makes LedgerRowInsertSql take UUID from the row's own cells; czlx is
      // kImportedRow.
      if (!InsertLedgerRow(db::qryMain(), {"", djxh, shxydm, now, kImportedRow},
                           LedgerCellsOf(table, r), &error))
        throw std::runtime_error(error);
    }
    // Commits only after every row was inserted, so the save is all or nothing.
    connection->Commit();
  } catch (const std::exception& e) {
    // Rollback runs only inside a started transaction.
    if (connection != nullptr && connection->InTransaction()) connection->Rollback();
    base::ShowMsg(nullptr, "导入数据保存出错，已全部撤销！第 " + std::to_string(failed_row) +
                               " 行：" + e.what());
    return false;
  }
  // Clears the wait message on success.
  base::Ui().ShowWaitMsg("");
  return true;
}

}  // namespace mbtq::ledger
