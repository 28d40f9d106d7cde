/*
 * Loads the ledger schema file and derives the grid layout from its DS/YHSTZ entry. It also maps
 * code values to their shown text. BuildLedgerGrid parses the entry, moves the bz column first,
 * and refills the key and pick lists of zspm_dm, zszm_dm and ssjmxz_dm from the state's code
 * tables. ApplyLedgerGrid rebuilds the table's fields from the grid and installs LedgerBeforePost,
 * which refuses a post that leaves a required field empty. Field lookups ignore case.
 */
#include "core/ledger/ledger_grid.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/base/codepage.h"
#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/ledger/code_tables.h"

namespace mbtq::ledger {
namespace {

// Null counts as empty. A string counts as empty when it is only whitespace, unless the field is
// binary; other value types never count as empty. For example, "  " in a text field is empty.
bool IsEmptyValue(const db::FieldDef& def, const db::Value& value) {
  if (db::IsNull(value)) return true;
  const auto* text = std::get_if<std::string>(&value);
  return text && base::Trim(*text).empty() && def.kind != db::FieldKind::kBinary;
}

// A mutable twin of LedgerGrid::Column, used while the columns are being filled.
LedgerColumn* Find(std::vector<LedgerColumn>& columns, std::string_view field) {
  for (LedgerColumn& column : columns)
    if (base::EqualsNoCase(column.schema.field, field)) return &column;
  return nullptr;
}

}  // namespace

bool LoadLedgerSchema(const std::filesystem::path& file, base::Json* document, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "无法打开文件 " + file.string();
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  // A UTF-8 byte-order mark is dropped; text that is not valid UTF-8 is converted from the ANSI
  // code page.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!base::IsValidUtf8(text)) text = base::FromAnsi(text);
  try {
    // `document` is replaced only by a parsed object; a parse error or non-object leaves it as it
    // was.
    base::Json parsed = base::Json::parse(text);
    if (!parsed.is_object()) {
      *error = "文件内容不是 JSON 对象";
      return false;
    }
    *document = std::move(parsed);
  } catch (const base::Json::exception& e) {
    *error = e.what();
    return false;
  }
  return true;
}

const base::Json* LedgerSchemaEntry(const base::Json& document) {
  const base::Json* ds = base::MemberOf(document, "DS");
  if (ds == nullptr || !ds->is_object()) return nullptr;
  const base::Json* entry = base::MemberOf(*ds, "YHSTZ");
  // Null unless both DS and YHSTZ are JSON objects.
  return entry != nullptr && entry->is_object() ? entry : nullptr;
}

const LedgerColumn* LedgerGrid::Column(std::string_view field) const {
  for (const LedgerColumn& column : columns)
    if (base::EqualsNoCase(column.schema.field, field)) return &column;
  return nullptr;
}

std::string LedgerGrid::ShownText(std::string_view field, const std::string& code) const {
  const LedgerColumn* column = Column(field);
  if (column == nullptr) return code;
  const auto& keys = column->schema.key_list;
  // key_list and pick_list are matched by index. A code that is not in the keys, or whose index is
  // past the end of pick_list, comes back as is. For example, keys ["1","2"] with picks ["a"] map
  // "2" to "2".
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == code)
      return i < column->schema.pick_list.size() ? column->schema.pick_list[i] : code;
  return code;
}

bool LedgerGrid::HasKeyList(std::string_view field) const {
  const LedgerColumn* column = Column(field);
  return column != nullptr && !column->schema.key_list.empty();
}

bool LedgerGrid::InKeyList(std::string_view field, const std::string& code) const {
  const LedgerColumn* column = Column(field);
  if (column == nullptr) return false;
  const auto& keys = column->schema.key_list;
  return std::find(keys.begin(), keys.end(), code) != keys.end();
}

bool BuildLedgerGrid(const base::Json* entry, const LedgerState& state,
                     const std::function<bool(std::vector<SubItem>*)>& reload_sub_items,
                     LedgerGrid* grid, std::string* error) {
  *grid = LedgerGrid{};
  // The grid is reset first, so a null entry gives an empty grid and true.
  if (entry == nullptr) return true;
  db::GridSchema schema;
  if (!db::ParseGridSchema(entry->dump(), &schema, error, false)) {
    base::ShowMsg(nullptr, "模块初始化出错！" + *error);
    return false;
  }
  // key_fields are split on ";", trimmed, and blanks dropped: " a; ;b" gives ["a","b"].
  for (const std::string& key : base::SplitText(schema.key_fields, ";"))
    if (!base::Trim(key).empty()) grid->key_fields.push_back(base::Trim(key));
  grid->fields = schema.fields;
  for (size_t i = 0; i < schema.columns.size(); ++i) {
    // Each column is paired with the field at the same index and takes that field kind's display
    // format.
    LedgerColumn column{schema.columns[i], db::DisplayFormatOf(schema.fields[i].kind)};
    // The ledger's footers: sums as "#,##0.00", counts as a plain count, other kinds the text.
    if (column.schema.footer == db::FooterKind::kSum) column.schema.footer_format = "#,##0.00";
    if (column.schema.footer == db::FooterKind::kCount) column.schema.footer_format = "0";
    grid->columns.push_back(std::move(column));
  }
  auto bz = std::find_if(grid->columns.begin(), grid->columns.end(), [](const LedgerColumn& c) {
    return base::EqualsNoCase(c.schema.field, "bz");
  });
  // rotate moves bz to the front and keeps the others' order: [a,b,bz,c] becomes [bz,a,b,c].
  if (bz != grid->columns.end()) std::rotate(grid->columns.begin(), bz, bz + 1);

  if (LedgerColumn* column = Find(grid->columns, "zspm_dm")) {
    column->schema.key_list.clear();
    column->schema.pick_list.clear();
    for (const CodeOption& item : state.StampItems) {
      column->schema.key_list.push_back(item.code);
      column->schema.pick_list.push_back(item.text);
    }
  }
  if (LedgerColumn* column = Find(grid->columns, "zszm_dm")) {
    std::vector<SubItem> items;
    // A missing or failing reload shows CodeTableError(2) and returns false; the fields and
    // columns built so far stay in the grid.
    if (!reload_sub_items || !reload_sub_items(&items)) {
      *error = CodeTableError(2);
      base::ShowMsg(nullptr, *error);
      return false;
    }
    column->schema.key_list.clear();
    column->schema.pick_list.clear();
    for (const SubItem& item : items) {
      // Only 子目 whose 税目 code starts with "10111" are offered.
      if (item.zspm_dm.rfind("10111", 0) != 0) continue;
      column->schema.key_list.push_back(item.zszm_dm);
      column->schema.pick_list.push_back(item.zszmmc);
    }
  }
  if (LedgerColumn* column = Find(grid->columns, "ssjmxz_dm")) {
    column->schema.key_list.clear();
    column->schema.pick_list.clear();
    for (const Relief& relief : state.Reliefs) {
      column->schema.key_list.push_back(relief.jmxzdm);
      // A relief is shown as "[jmxzmc][swsxmc]".
      column->schema.pick_list.push_back("[" + relief.jmxzmc + "][" + relief.swsxmc + "]");
    }
  }
  return true;
}

void ApplyLedgerGrid(const LedgerGrid& grid, db::MemTable* table) {
  // The table is closed before its fields change and reopened after, with the ledger checks
  // installed last.
  table->Close();
  table->ClearFields();
  for (const db::FieldDef& def : grid.fields) table->AddField(def);
  table->Open();
  table->SetBeforePost(&LedgerBeforePost);
}

bool LedgerBeforePost(db::MemTable& table) {
  // With no current record and no insert in progress there is nothing to check.
  if (table.RecNo() < 0 && table.State() != db::TableState::kInsert) return true;
  const auto& defs = table.Fields();
  for (int f = 0; f < static_cast<int>(defs.size()); ++f) {
    // Fields are checked in order; the first empty required field is named and the post is
    // refused.
    if (defs[f].required && IsEmptyValue(defs[f], table.Get(f))) {
      base::ShowMsg(nullptr, "请输入 " + defs[f].DisplayName());
      return false;
    }
  }
  return true;
}

}  // namespace mbtq::ledger
