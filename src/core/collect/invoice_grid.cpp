/*
 * Turns a report type's column schema into the invoice grid's field and column definitions, and
 * checks the current invoice row before it is posted. ParseInvoiceSchema runs the generic grid
 * schema parser, then rereads the same JSON text to adjust each field from its COLUMNS entry, so
 * fields and columns must line up by index with that array. CheckInvoiceRow reads only the table's
 * current record and returns the first fault it meets, with the field the grid should move to.
 */
#include "core/collect/invoice_grid.h"

#include <charconv>

#include "core/base/json.h"
#include "core/base/text_utils.h"

namespace mbtq::collect {
namespace {

constexpr std::string_view kRequired = "请输入 %s";
constexpr std::string_view kLateInvoice =
    "开票日期的年月(YYYYMM)必须<=报表所属时期(sssq)的年月(YYYYMM)";
constexpr std::string_view kRepeated = "发票代码、发票号码 重复，请检查并重新输入！";
constexpr std::string_view kCurrencyFormat = "￥#,##0.00";
constexpr std::string_view kNumberFormat = "#,##0.00";
constexpr int kDefaultDataSize = 600;

// Parses the whole trimmed text as an int, otherwise returns `fallback`: " 40 " gives 40, while
// "40a", "" or a value beyond int give the fallback.
int NumberOf(std::string_view text, int fallback) {
  const std::string t = base::Trim(text);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size() ? value : fallback;
}

// Only null and the empty string count as missing, so a zero number is a filled-in value.
bool IsEmpty(const db::Value& value) {
  if (db::IsNull(value)) return true;
  const auto* text = std::get_if<std::string>(&value);
  return text && text->empty();
}

}  // namespace

bool ParseInvoiceSchema(std::string_view text, db::GridSchema* schema, std::string* error) {
  if (!db::ParseGridSchema(text, schema, error, true)) return false;
  const base::Json root = base::Json::parse(text);
  const base::Json* columns = base::MemberOf(root, "COLUMNS");
  for (size_t i = 0; i < schema->fields.size(); ++i) {
    db::FieldDef& def = schema->fields[i];
    const base::Json& entry = (*columns)[i];
    // Tick boxes and pictures are no invoice kinds: such columns hold text.
    if (def.kind == db::FieldKind::kBoolean || def.kind == db::FieldKind::kBinary) {
      def.kind = db::FieldKind::kText;
      // Such a column takes its width from DATASIZE, or 600 characters when that is absent or
      // unreadable.
      def.size = NumberOf(base::MemberText(entry, "DATASIZE"), kDefaultDataSize);
    }
    db::ColumnSchema& column = schema->columns[i];
    if (column.footer == db::FooterKind::kSum) {
      column.footer_format = def.kind == db::FieldKind::kCurrency ? kCurrencyFormat : kNumberFormat;
    } else if (column.footer == db::FooterKind::kCount) {
      column.footer_format = kNumberFormat;
    }
  }
  return true;
}

std::string InvoiceDisplayFormat(db::FieldKind kind) {
  if (kind == db::FieldKind::kCurrency) return std::string(kCurrencyFormat);
  return db::DisplayFormatOf(kind);
}

RowFault CheckInvoiceRow(const db::MemTable& table, std::string_view period) {
  // With no current record, as in an empty table, there is nothing to check.
  if (table.RecNo() < 0) return {};
  const std::vector<db::FieldDef>& defs = table.Fields();
  for (size_t i = 0; i < defs.size(); ++i) {
    const db::FieldDef& def = defs[i];
    const db::Value& value = table.Get(static_cast<int>(i));
    // Fields are checked in schema order, so the first empty required field is the one named.
    if (def.required && IsEmpty(value)) {
      return {base::ReplaceAll(kRequired, "%s", def.DisplayName()), ""};
    }
    if (def.name == "KPRQ" &&
        (def.kind == db::FieldKind::kDate || def.kind == db::FieldKind::kDateTime)) {
      if (auto date = db::ValueDate(value)) {
        // Year and month are compared as one number: an invoice of October 2022 gives 202210,
        // which exceeds period "202209" and is refused. An unreadable period counts as 0, so then
        // every dated invoice is refused. An empty or unreadable KPRQ skips this check.
        if (date->year * 100 + date->month > NumberOf(period, 0)) {
          return {std::string(kLateInvoice), "KPRQ"};
        }
      }
    }
  }
  const int code = table.FieldIndex("FPDM");
  const int number = table.FieldIndex("FPHM");
  if (code >= 0 && number >= 0) {
    const std::vector<std::string> texts = {table.Text(code), table.Text(number)};
    // The pair is looked up as text among the stored rows, and the current bookmark is passed
    // because only another row counts as a repeat. The focus goes to FPDM.
    if (table.FindStored({code, number}, texts, table.GetBookmark())) {
      return {std::string(kRepeated), "FPDM"};
    }
  }
  return {};
}

}  // namespace mbtq::collect
