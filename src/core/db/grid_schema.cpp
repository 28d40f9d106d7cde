/*
 * Reads grid schema JSON into field definitions and column layouts, applies them to a MemTable,
 * and holds the shared before-post and post-error checks. ParseGridSchema builds FieldDefs and
 * ColumnSchemas in step, checking each name against a scratch MemTable. ApplySchemaToTable
 * rebuilds the table from those FieldDefs and attaches TDBUnifyEvent's DatasetBeforePost and, for
 * the client-dataset kind, a unique index and ClientDataSet_PostError. DatasetBeforePost stores
 * the key list it checked in key_fields_, which CurrentKeyFields returns.
 */
#include "core/db/grid_schema.h"

#include <charconv>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"

namespace mbtq::db {
namespace {

using base::Json;
using base::MemberText;

// Used when DATASIZE is absent or not a whole number; only text, memo and currency fields take a
// size.
constexpr int kDefaultDataSize = 600;
// ShowDuplicate replaces %s with the quoted key captions.
constexpr std::string_view kDuplicateKey = "关键信息【 %s 】 重复，请检查并重新输入！";

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// A whole number, blanks around it allowed.
bool ParseInt(std::string_view text, int* value) {
  const std::string t = base::Trim(text);
  std::string_view digits = t;
  if (digits.empty()) return false;
  // from_chars rejects a leading '+', so it is dropped first; "12px" still fails because end must
  // reach the last digit.
  if (digits.front() == '+') digits.remove_prefix(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// Boolean text with a default: "true"/"false" in any case, or a whole number (non-zero true).
bool BoolText(const std::string& text, bool fallback) {
  const std::string t = base::ToLowerAscii(base::Trim(text));
  if (t == "true") return true;
  if (t == "false") return false;
  int number = 0;
  if (ParseInt(t, &number)) return number != 0;
  return fallback;
}

// An unknown or empty DATATYPE defaults to text.
FieldKind KindOf(const std::string& data_type) {
  const std::string t = base::ToUpperAscii(base::Trim(data_type));
  if (t == "CURRENCY") return FieldKind::kCurrency;
  if (t == "DATE") return FieldKind::kDate;
  if (t == "DATETIME") return FieldKind::kDateTime;
  if (t == "MEMO") return FieldKind::kMemo;
  if (t == "CHECK") return FieldKind::kBoolean;
  if (t == "IMAGE") return FieldKind::kBinary;
  return FieldKind::kText;
}

std::vector<std::string> ListOf(const std::string& text) {
  // An empty VALLIST or VALTEXT gives no entries; entries are not trimmed, unlike key names.
  if (text.empty()) return {};
  return base::SplitText(text, ";");
}

std::vector<std::string> KeyNames(const MemTable& dataset) {
  std::vector<std::string> keys;
  for (const std::string& part : base::SplitText(dataset.MasterFields(), ";")) {
    // Parts are trimmed and blanks dropped, so "A; ;B" gives A and B.
    std::string name = base::Trim(part);
    if (!name.empty()) keys.push_back(std::move(name));
  }
  return keys;
}

bool IsEmpty(const FieldDef& def, const Value& value) {
  if (IsNull(value)) return true;
  const auto* text = std::get_if<std::string>(&value);
  // An empty string counts as missing only for text and memo fields; NULL counts for every kind.
  return text && text->empty() && (def.kind == FieldKind::kText || def.kind == FieldKind::kMemo);
}

}  // namespace

bool GridSchema::FooterOn() const {
  for (const ColumnSchema& column : columns) {
    if (column.footer == FooterKind::kSum || column.footer == FooterKind::kCount) return true;
    // Every column without SUM or COUNT is parsed as kText, so an empty text must not switch the
    // footer on.
    if (column.footer == FooterKind::kText && !column.footer_value.empty()) return true;
  }
  return false;
}

bool ParseGridSchema(std::string_view text, GridSchema* schema, std::string* error,
                     bool must_default) {
  *schema = GridSchema{};
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    SetError(error, e.what());
    return false;
  }
  if (!root.is_object()) {
    SetError(error, "表格定义不是 JSON 对象");
    return false;
  }
  schema->key_fields = MemberText(root, "KEYFIELDS");
  auto columns = root.find("COLUMNS");
  // A missing or null COLUMNS is success with only KEYFIELDS set and has_columns false.
  if (columns == root.end() || columns->is_null()) return true;
  if (!columns->is_array()) {
    SetError(error, "COLUMNS 不是数组");
    return false;
  }
  schema->has_columns = true;
  MemTable names;  // checks names as the table will
  for (const Json& entry : *columns) {
    if (!entry.is_object()) {
      SetError(error, "COLUMNS 的元素不是 JSON 对象");
      return false;
    }
    FieldDef def;
    def.name = MemberText(entry, "NAME");
    def.kind = KindOf(MemberText(entry, "DATATYPE"));
    int size = 0;
    if (!ParseInt(MemberText(entry, "DATASIZE"), &size)) size = kDefaultDataSize;
    if (def.kind == FieldKind::kText || def.kind == FieldKind::kMemo ||
        def.kind == FieldKind::kCurrency) {
      def.size = size;
    }
    def.required = BoolText(MemberText(entry, "MUST"), must_default);

    ColumnSchema column;
    column.field = def.name;
    column.caption = MemberText(entry, "CHSNAME");
    // The caption falls back to the name and also becomes the field's display label.
    if (column.caption.empty()) column.caption = def.name;
    def.display_label = column.caption;
    int width = 0;
    if (ParseInt(MemberText(entry, "DISPWIDTH"), &width)) column.width = width;
    const std::string footer_type =
        base::ToUpperAscii(base::Trim(MemberText(entry, "FOOTER_TYPE")));
    column.footer_value = MemberText(entry, "FOOTER_VAL");
    if (footer_type == "SUM") {
      column.footer = FooterKind::kSum;
      // FOOTER_VAL is prefixed to the default picture, e.g. "Total " gives "Total #,##0.00", while
      // footer_value keeps the raw text.
      column.footer_format = column.footer_value + "#,##0.00";
    } else if (footer_type == "COUNT") {
      column.footer = FooterKind::kCount;
      column.footer_format = column.footer_value + "#,##0";
    } else {
      // Any other or missing FOOTER_TYPE gives a text footer showing FOOTER_VAL.
      column.footer = FooterKind::kText;
    }
    column.key_list = ListOf(MemberText(entry, "VALLIST"));
    column.pick_list = ListOf(MemberText(entry, "VALTEXT"));

    // The field and column are stored only after the name is accepted, so fields and columns stay
    // parallel.
    if (!names.AddField(def, error)) return false;
    schema->fields.push_back(std::move(def));
    schema->columns.push_back(std::move(column));
  }
  return true;
}

std::string DisplayFormatOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kCurrency:
      return "#,##0.00";
    case FieldKind::kDate:
      return "yyyy-mm-dd";
    case FieldKind::kDateTime:
      return "yyyy-mm-dd HH:MM:SS";
    default:
      return {};
  }
}

bool ApplySchemaToTable(MemTable& table, const GridSchema& schema, DatasetKind kind,
                        TDBUnifyEvent* events, std::string* error) {
  // The table is closed and emptied first; if a field fails, it stays closed holding the fields
  // added so far.
  table.Close();
  table.ClearFields();
  for (const FieldDef& def : schema.fields) {
    if (!table.AddField(def, error)) return false;
  }
  table.SetMasterFields(schema.key_fields);
  table.Open();
  // The raw events pointer is dereferenced on every post.
  table.SetBeforePost([events](MemTable& t) { return events->DatasetBeforePost(t); });
  if (kind == DatasetKind::kMemTable) {
    // Clears any post-error handler left from an earlier application to this table.
    table.SetOnPostError({});
    return true;
  }
  // The index is built only for non-blank key fields; a failure here returns after the table is
  // already open with its before-post hook attached.
  if (!base::Trim(schema.key_fields).empty() &&
      !table.AddUniqueIndex("PK_main", schema.key_fields, error)) {
    return false;
  }
  table.SetOnPostError([events](MemTable& t, const std::string& message, PostErrorAction& action) {
    events->ClientDataSet_PostError(t, message, action);
  });
  return true;
}

std::string TDBUnifyEvent::CaptionOf(const MemTable& dataset, int field) const {
  const FieldDef& def = dataset.Fields()[field];
  // The grid's column caption is preferred; with no grid or an empty caption the field's display
  // name is used.
  std::string caption = message_grid_ ? message_grid_->ColumnCaption(def.name) : "";
  return caption.empty() ? def.DisplayName() : caption;
}

void TDBUnifyEvent::ShowDuplicate(const std::string& captions) const {
  base::ShowMsg(MessageOwner(), base::ReplaceAll(kDuplicateKey, "%s", captions));
}

bool TDBUnifyEvent::DatasetBeforePost(MemTable& dataset) {
  // Without a current record (RecNo below 0) the post passes unchecked.
  if (dataset.RecNo() < 0) return true;
  const std::vector<FieldDef>& defs = dataset.Fields();
  for (int f = 0; f < static_cast<int>(defs.size()); ++f) {
    // The first required field that is empty stops the post with its message.
    if (defs[f].required && IsEmpty(defs[f], dataset.Get(f))) {
      base::ShowMsg(MessageOwner(), "请输入 " + defs[f].DisplayName());
      return false;
    }
  }
  // A table with a unique index (the client-dataset kind) leaves keys to the index.
  if (!dataset.IndexNames().empty()) return true;
  // Stored before any check, so CurrentKeyFields reflects this record even when the post is
  // refused or passes early.
  key_fields_ = KeyNames(dataset);
  if (key_fields_.empty()) return true;
  std::vector<int> fields;
  std::vector<std::string> texts;
  std::string captions;
  for (const std::string& key : key_fields_) {
    const int at = dataset.FieldIndex(key);
    if (at < 0) {
      base::LogError("获取唯一键出错：字段不存在：" + key);
      // An unknown key field is logged and the post is allowed.
      return true;
    }
    fields.push_back(at);
    // Keys are compared by the fields' text forms.
    texts.push_back(dataset.Text(at));
    captions += "“" + CaptionOf(dataset, at) + "” ";
  }
  // FindStored receives the key fields, their texts and the bookmark of the record being posted; a
  // match counts as a duplicate.
  if (!dataset.FindStored(fields, texts, dataset.GetBookmark())) return true;
  ShowDuplicate(captions);
  if (message_grid_) message_grid_->FocusField(key_fields_.front());
  return false;
}

void TDBUnifyEvent::ClientDataSet_PostError(MemTable& dataset, const std::string& error,
                                            PostErrorAction& action) {
  // Key violations are recognised by a case-insensitive search of the error text.
  if (base::ToLowerAscii(error).find("key violation") != std::string::npos) {
    std::string captions;
    // An unknown key field is logged and the duplicate message is shown with no captions.
    if (!KeyFieldCaptions(dataset, &captions)) {
      base::LogError(captions);
      captions.clear();
    }
    ShowDuplicate(captions);
    const std::vector<std::string> keys = KeyNames(dataset);
    if (message_grid_ && !keys.empty()) message_grid_->FocusField(keys.front());
  } else {
    base::ShowMsg(MessageOwner(), "数据有错误：" + error);
  }
  // Both branches cancel the record's changes and abort the post.
  dataset.Cancel();
  action = PostErrorAction::kAbort;
}

bool TDBUnifyEvent::KeyFieldCaptions(const MemTable& dataset, std::string* text) const {
  std::string captions;
  for (const std::string& key : KeyNames(dataset)) {
    const int at = dataset.FieldIndex(key);
    if (at < 0) {
      *text = "获取唯一键出错：字段不存在：" + key;
      // On failure text holds the reason, and captions gathered so far are discarded.
      return false;
    }
    captions += "“" + CaptionOf(dataset, at) + "” ";
  }
  *text = std::move(captions);
  return true;
}

}  // namespace mbtq::db
