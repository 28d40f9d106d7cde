#include "core/ledger/ledger_import.h"

#include <set>
#include <stdexcept>

#include "core/base/decimal_text.h"
#include "core/base/guid.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/base/ui_port.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/entry_form.h"
#include "core/ledger/ledger_sheet.h"
#include "core/sheet/format/number_format.h"
#include "core/sheet/xlsx/xlsx_reader.h"

namespace mbtq::ledger {
namespace {

// The fields a content duplicate is compared on.
constexpr std::string_view kContentFields[] = {"yspzmc",      "zspm_dm", "zszm_dm",
                                               "ynspzsllsrq", "jsjehjs", "dfslrmc"};

std::string Joined(const std::vector<int>& rows) {
  std::vector<std::string> texts;
  for (int row : rows) texts.push_back(std::to_string(row));
  return base::JoinText(texts, ",");
}

std::string CellError(int row, int column, std::string_view what) {
  return "第 " + std::to_string(row) + " 行，" + std::to_string(column) + "(" +
         base::ColumnLetters(column) + ") 列 " + std::string(what);
}

std::string RowError(int row, std::string_view what) {
  return "第 " + std::to_string(row) + " 行，" + std::string(what);
}

// One part of a content key: NULL differs from every value.
std::string KeyPart(std::string_view field, const db::Value& value) {
  if (db::IsNull(value)) return std::string("\x01", 1);
  if (field == "jsjehjs") {
    const auto number = db::ValueNumber(value);
    return number ? base::NumberText(*number) : db::ValueText(value);
  }
  std::string text = db::ValueText(value);
  if (field == "ynspzsllsrq" && text.size() > 10) text.resize(10);
  return "=" + text;
}

// The ledger rows of the enterprise: their uuids and content keys.
struct Existing {
  std::set<std::string> uuids;
  std::set<std::string> contents;
};

Existing LoadExisting(const std::string& shxydm) {
  Existing out;
  db::Dataset* set = db::qryMain();
  if (set == nullptr) throw std::runtime_error("数据库初始化异常！");
  set->SetSql("select * from SB_CXS_YHSLFSYXX where nsrsbh=?", {shxydm});
  set->Open();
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

bool UuidTaken(const std::string& uuid) {
  db::TArr_vals rows;
  std::string error;
  return db::QueryRows(db::qryMain(), "select 1 from SB_CXS_YHSLFSYXX where uuid=?", {uuid}, false,
                       &rows, &error) &&
         !rows.empty();
}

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
  if (cell.type == sheet::CellType::kNumber) {
    const auto code = sheet::StyleFormatCode(sheet.CellStyle(row, col));
    base::CivilDate date;
    if (!sheet::IsDateFormat(code) || !sheet::SerialToDate(cell.number, &date)) return false;
    *out = base::FormatDate(date, "yyyy-mm-dd");
    return true;
  }
  return StrictDate(base::Trim(sheet.PlainText(row, col)), out);
}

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

// The values one sheet row gives, by field; the first error ends reading for code columns.
struct ReadRow {
  std::map<std::string, db::Value, std::less<>> values;
  std::vector<std::string> errors;

  bool Has(std::string_view field) const { return values.count(field) > 0; }
  std::string Text(std::string_view field) const {
    auto it = values.find(field);
    return it == values.end() ? std::string() : db::ValueText(it->second);
  }
};

ReadRow ReadSheetRow(const sheet::Sheet& sheet, int row, const LedgerBook& book) {
  ReadRow out;
  const int sheet_row = row + 1;
  for (const SheetColumn& column : kLedgerSheetColumns) {
    const int col = column.column - 1;
    const sheet::Cell* cell = sheet.Find(row, col);
    if (cell == nullptr || cell->IsBlank()) continue;
    std::string text = base::Trim(sheet.PlainText(row, col));
    if (text.empty()) continue;
    const int field = book.table.FieldIndex(column.field);
    const db::FieldKind kind = field < 0 ? db::FieldKind::kText : book.table.Fields()[field].kind;
    const std::string name(column.field);
    if (book.grid.HasKeyList(column.field)) {
      std::string code = base::Trim(text.substr(0, text.find('|')));
      if (!book.grid.InKeyList(column.field, code)) {
        out.errors.push_back(CellError(sheet_row, column.column, "内容不符合要求"));
        break;
      }
      out.values[name] = std::move(code);
    } else if (kind == db::FieldKind::kCurrency) {
      double amount = 0;
      if (!ReadAmount(sheet, *cell, row, col, &amount)) {
        out.errors.push_back(
            CellError(sheet_row, column.column, "数值不符合要求(不能包含千分符等特殊符号)"));
        continue;
      }
      out.values[name] = amount;
    } else if (kind == db::FieldKind::kDate || kind == db::FieldKind::kDateTime) {
      std::string date;
      if (!ReadDate(sheet, *cell, row, col, &date)) {
        out.errors.push_back(CellError(sheet_row, column.column, "日期格式不符合要求(YYYY-MM-DD)"));
        continue;
      }
      out.values[name] = std::move(date);
    } else {
      out.values[name] = std::move(text);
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
  const int parties = r.Has("dfslrmc") + r.Has("dfslrnsrsbh") + r.Has("dfslrsjje");
  if (parties != 0 && parties != 3) return fail("书立人信息必须同时填写或不填写！");
  if (r.Has("ssjmxz_dm") != r.Has("jmse"))
    return fail("减免性质代码与减免税额必须同时填写或不填写！");
  if (r.Has("sjjsrq") && r.Text("sjjsrq") != r.Text("ynspzsllsrq"))
    return fail("“实际结算日期” 必须与“应纳税凭证书立日期”一致！");
  if (r.Has("sjjsje") &&
      base::FormatNumber(std::get<double>(r.values.at("sjjsje")), "#,##0.00") !=
          base::FormatNumber(std::get<double>(r.values.at("jsjehjs")), "#,##0.00"))
    return fail("“实际结算金额” 必须与“计税金额”一致！");
  return {};
}

}  // namespace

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
  book->sheet_rows.clear();
  table.EmptyTable();
  int sheet_row = 0;
  std::string reading;
  try {
    const Existing existing = LoadExisting(context.shxydm);
    std::vector<SubItem> sub_items;
    if (!ReloadSubItems(context.authorities, &sub_items)) {
      base::ShowMsg(nullptr, "导入失败，系统内部异常，无法得法税目对应子目信息，请联系客服热线" +
                                 std::string(base::kHotline) + "！\n");
      return false;
    }
    std::string error;
    std::unique_ptr<sheet::Workbook> workbook = sheet::LoadXlsx(file, &error);
    if (!workbook || !IsLedgerWorkbook(*workbook)) {
      base::ShowMsg(nullptr, "导入失败，模板文件有误！");
      return false;
    }
    const sheet::Sheet& sheet = workbook->GetSheet(0);
    const sheet::Range used = sheet.UsedRange();
    std::set<std::string> taken;  // uuids given to rows of this import
    table.DisableControls();
    for (int row = kFirstLedgerRow - 1; used.IsValid() && row <= used.bottom; ++row) {
      sheet_row = row + 1;
      reading.clear();
      if (base::Trim(sheet.PlainText(row, 1)).empty()) continue;
      const std::string file_uuid = base::Trim(sheet.PlainText(row, 15));
      if (!file_uuid.empty() && existing.uuids.count(file_uuid)) {
        outcome->exported_duplicates.push_back(sheet_row);
        continue;
      }
      ReadRow read = ReadSheetRow(sheet, row, *book);
      if (!read.errors.empty()) {
        outcome->errors.insert(outcome->errors.end(), read.errors.begin(), read.errors.end());
        continue;
      }
      const std::string failed = CheckRow(read, sheet_row, sub_items);
      if (!failed.empty()) {
        outcome->errors.push_back(failed);
        continue;
      }
      std::string key;
      for (std::string_view f : kContentFields) {
        auto it = read.values.find(f);
        key += KeyPart(f, it == read.values.end() ? db::Value{} : it->second) + '\x1f';
      }
      if (existing.contents.count(key)) outcome->content_duplicates.push_back(sheet_row);
      // A uuid of another enterprise's row or repeated in the file would collide: new one.
      std::string uuid = read.Text("uuid");
      if (uuid.empty() || taken.count(uuid) || UuidTaken(uuid)) uuid = base::NewGuidText(true);
      taken.insert(uuid);
      read.values["uuid"] = uuid;
      read.values["bz"] = int64_t{1};
      table.Append();
      for (const auto& [field, value] : read.values) {
        reading = field;
        if (table.FieldIndex(field) < 0) continue;
        if (!table.Set(field, value, &error)) throw std::runtime_error(error);
      }
      if (!table.Post(&error)) throw std::runtime_error(error);
      book->sheet_rows[table.GetBookmark()] = sheet_row;
      ++outcome->imported;
    }
    table.EnableControls();
  } catch (const std::exception& e) {
    if (table.State() != db::TableState::kBrowse) table.Cancel();
    if (table.ControlsDisabled()) table.EnableControls();
    base::ShowMsg(nullptr,
                  "数据操作失败！" + std::to_string(sheet_row) + " " + reading + "\n" + e.what());
    return false;
  }
  table.First();
  outcome->report = ComposeImportReport(*outcome);
  base::ShowMsg(nullptr, outcome->report);
  return true;
}

bool SaveImportedRows(LedgerBook* book, const std::string& djxh, const std::string& shxydm,
                      const std::string& now) {
  base::Ui().ShowWaitMsg("正在处理数据，请等待...");
  db::MemTable& table = book->table;
  db::Connection* connection = db::MainConnection();
  const int bz = table.FieldIndex("bz");
  const int bzhave = table.FieldIndex("bzhave");
  int failed_row = 0;
  std::string error;
  try {
    if (connection == nullptr) throw std::runtime_error("数据库初始化异常！");
    connection->StartTransaction();
    table.CheckBrowseMode();
    for (int r = 0; r < table.RecordCount(); ++r) {
      const db::Row& values = table.RecordAt(r);
      const auto* tick = bz >= 0 ? std::get_if<int64_t>(&values[bz]) : nullptr;
      if (tick == nullptr || *tick == 0) continue;
      if (bzhave >= 0 && db::ValueText(values[bzhave]) == "1") continue;
      std::string columns = "NSRDZDAH,NSRSBH,TBRQ,CZLX";
      std::string marks = "?,?,?,?";
      std::vector<base::SqlParam> params{djxh, shxydm, now, std::string("2")};
      for (size_t f = 0; f < table.Fields().size(); ++f) {
        const db::FieldDef& def = table.Fields()[f];
        if (db::IsNull(values[f])) continue;
        const std::string lower = base::ToLowerAscii(def.name);
        if (lower == "bz" || lower == "bzhave" || lower == "nsrdzdah" || lower == "nsrsbh" ||
            lower == "tbrq" || lower == "czlx")
          continue;
        columns += "," + def.name;
        marks += ",?";
        params.emplace_back(db::MemTable::CellText(def, values[f]));
      }
      auto known = book->sheet_rows.find(table.BookmarkAt(r));
      failed_row = known == book->sheet_rows.end() ? r + 1 : known->second;
      if (!db::ExecSql(db::qryMain(),
                       "insert into SB_CXS_YHSLFSYXX (" + columns + ") values (" + marks + ")",
                       params, &error))
        throw std::runtime_error(error);
    }
    connection->Commit();
  } catch (const std::exception& e) {
    if (connection != nullptr && connection->InTransaction()) connection->Rollback();
    base::ShowMsg(nullptr, "导入数据保存出错，已全部撤销！第 " + std::to_string(failed_row) +
                               " 行：" + e.what());
    return false;
  }
  base::Ui().ShowWaitMsg("");
  return true;
}

}  // namespace mbtq::ledger
