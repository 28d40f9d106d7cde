/*
 * Works out which in-cell editor opens over a clicked cell and fills an EditorRequest with its
 * kind, options, starting text and rules. ChooseEditor moves to the top-left cell of a merged
 * area, then tries each source in a fixed order: the row's tax-source record, the template's
 * "valself", "listVal" and "infile" entries, and finally a plain text editor. Each source hands
 * its options to OpenByType, which sets the editor kind from the entry's type. Picker codes stop
 * early with kind kPicker, and the entry is kept so the picker can be launched later.
 */
#include "core/workbook/rules/editor_choice.h"

#include <exception>

#include "core/base/date_text.h"
#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/sheet/format/number_format.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/registry/template_config.h"

namespace mbtq::workbook {
namespace {

using base::Json;

// The same column as kSourceRecordColumn in picker_launch.cpp; both read the row's tax-source
// record as JSON text.
constexpr int kTaxSourceRecordColumn = 27;  // AB

// These codes open a separate picker window rather than an in-cell list, so FromValself returns
// before reading the entry's list members.
bool IsPicker(std::string_view pzdm) {
  for (std::string_view code :
       {"dlwz", "hydm", "dlzb_jd", "dlzb_wd", "sybh", "swjg", "sjjsxx", "slrxx"})
    if (pzdm == code) return true;
  return false;
}

bool OnlyVal(const Json& entry) {
  return base::EqualsNoCase(base::MemberText(entry, "onlyVal"), "true");
}

// Decimals of the number editor in a column.
int DecimalsOf(const ReportBook& book, const sheet::Sheet& sheet, int col) {
  if (book.kind() == TemplateKind::kAirWater && sheet.caption() == kAirWaterSheet) {
    for (std::string_view title : {kColMeasuredConcentration, kColMonthlyConcentration,
                                   kColHighestConcentration, kColEmissionAmount})
      if (ColumnIndexOf(title) == col) return 8;
  }
  return base::EqualsNoCase(book.sbxmdm(), "hbssycj") ? 6 : 2;
}

// The land and property relief columns carry "code|item" codes.
bool TwoPieceCodes(const sheet::Sheet& sheet, int col) {
  // A column matches when its title is the prefix followed by one of the three full-width numbered
  // suffixes, for example "减免性质代码（2）".
  auto in = [&](std::string_view prefix) {
    for (const char* n : {"（1）", "（2）", "（3）"})
      if (ColumnIndexOf(std::string(prefix) + n) == col) return true;
    return false;
  };
  if (sheet.caption() == kLandSheet) return in("减免性质代码");
  if (sheet.caption() == kPropertySheet) return in("从价减免性质代码") || in("从租减免性质代码");
  return false;
}

// The editor of `type` over the cell, with its options.
void OpenByType(const ReportBook& book, const sheet::Sheet& sheet, std::string_view type,
                std::string_view must, std::vector<std::string> options, EditorRequest* r) {
  // An empty or unknown `type`, including the "" that some callers pass, falls through to the
  // drop-down list branch.
  const std::string cell_text = sheet.DisplayText(r->row, r->col);
  if (type == "date") {
    r->kind = EditorKind::kDate;
    r->min_width = 122;
    base::CivilDate date;
    // The cell may hold the date as text or as a spreadsheet serial number; the number is tried
    // only when the text does not parse.
    r->date_checked = base::ParseDate(cell_text, &date);
    if (!r->date_checked) {
      const sheet::Cell* cell = sheet.Find(r->row, r->col);
      r->date_checked = cell && cell->type == sheet::CellType::kNumber &&
                        sheet::SerialToDate(cell->number, &date);
    }
    // With no usable date the picker starts on today, but date_checked stays false so an unticked
    // write leaves the cell empty.
    if (!r->date_checked) date = base::Today();
    r->date = base::FormatDate(date, "yyyy-mm-dd");
  } else if (type == "float" || type == "ffs" || type == "int") {
    r->kind = EditorKind::kNumber;
    r->number.decimals = type == "int" ? 0 : DecimalsOf(book, sheet, r->col);
    // Only "float" allows a minus sign; "int" also forces 0 decimals, while "ffs" keeps the
    // column's decimals but admits no sign.
    r->number.minus = type == "float";
    r->text = NumberCharacters(cell_text);
  } else if (type == "text") {
    r->kind = EditorKind::kText;
    r->text = cell_text;
  } else if (type == "checkcbb") {
    r->kind = EditorKind::kCheckList;
    r->min_width = 100;
    // For example, 70 options are cut to the first 64 and the message is shown before the list
    // opens.
    if (options.size() > kMaxCheckOptions) {
      r->message = "选项过多，只能显示前 64 个选项！";
      options.resize(kMaxCheckOptions);
    }
    r->check_items = CheckItems(options, r->only_val, r->delimiter, cell_text);
  } else {
    r->kind = EditorKind::kList;
    r->min_width = 60;
    // An empty `must` counts as must-choose; only the literal "0" turns it off.
    r->must_choose = must != "0";
    r->text = cell_text;
    r->choice = CurrentChoice(options, r->only_val, TwoPieceCodes(sheet, r->col), cell_text);
    r->options = std::move(options);
  }
}

// Reads the list/editor members every entry kind shares.
void TakeEntry(const Json& entry, EditorRequest* r) {
  // Defaults when the entry has no such members: only-value off and ";" as delimiter.
  r->only_val = OnlyVal(entry);
  const std::string delimiter = base::MemberText(entry, "Delimiter");
  r->delimiter = delimiter.empty() ? ";" : delimiter;
}

// Entries are tried in array order and the first match wins. A match error is logged but does not
// stop the scan, so a faulty entry only skips itself.
const Json* FirstMatch(const Json* entries, int row, int col, int row_limit, bool with_children) {
  if (entries == nullptr || !entries->is_array()) return nullptr;
  for (const Json& entry : *entries) {
    std::string error;
    const bool match = with_children ? EntryMatches(entry, row, col, row_limit, &error)
                                     : CellInRange(entry, row, col, row_limit, &error);
    if (!error.empty()) base::LogError("error^" + error);
    if (match) return &entry;
  }
  return nullptr;
}

// The land grade needs the row's division and start date first.
bool LandGradeReady(const sheet::Sheet& sheet, EditorRequest* r) {
  // The district is checked before the start date, so the message and the cell selected afterwards
  // always name the first empty prerequisite.
  for (auto [title, message] : {std::pair{kColLandDistrict, "请先选择“行政区划”！"},
                                std::pair{kColValidFrom, "请先选择“有效期起”！"}}) {
    if (!RowCellText(sheet, r->row, title).empty()) continue;
    r->message = message;
    r->select_row = r->row;
    r->select_col = ColumnIndexOf(title);
    return false;
  }
  return true;
}

void FromValself(ReportBook& book, const sheet::Sheet& sheet, const Json& entry, EditorRequest* r) {
  r->pzdm = base::MemberText(entry, "pzdm");
  if (IsPicker(r->pzdm)) {
    r->kind = EditorKind::kPicker;
    r->entry = entry;
    return;
  }
  // Reached only for non-picker codes, so a picker request keeps the default only_val and
  // delimiter.
  TakeEntry(entry, r);
  const std::string type = base::MemberText(entry, "type");
  const std::string must = base::MemberText(entry, "must");
  if (r->pzdm == "sbyf") {
    // This must follow TakeEntry, which would otherwise have set only_val from the entry; month
    // options are always written whole.
    r->only_val = false;
    OpenByType(book, sheet, "", "", MonthOptions(book.sssq_q(), book.sssq_z()), r);
    return;
  }
  ListContext context = book.ListContextFor(sheet, r->row);
  std::string qualifier;
  if (r->pzdm == "tddj" && book.kind() == TemplateKind::kLand && sheet.caption() == kLandSheet &&
      !LandGradeReady(sheet, r))
    return;
  if (r->pzdm == "zspm" && book.kind() == TemplateKind::kStamp &&
      sheet.caption() == kStampMainSheet) {
    // The first piece of the filing-period-type cell chooses the qualifier: "00" gives "aq", any
    // other value (including an empty cell) gives "ac".
    qualifier = FirstPiece(RowCellText(sheet, r->row, kColFilingPeriodType)) == "00" ? "aq" : "ac";
    context.qualifier = qualifier;
  }
  ListResult list = CodeTableList(r->pzdm, context);
  // The request keeps kind kNone, so no editor opens.
  if (!list.prepared) return;  // a failure is logged where it happened
  OpenByType(book, sheet, type, must, std::move(list.options), r);
}

// 产污系数 and 排污系数 come from the row's tax-source record.
bool FromSourceRecord(ReportBook& book, const sheet::Sheet& sheet, EditorRequest* r) {
  // Returning true means the cell is handled here, even when the record is unreadable and no
  // editor opens.
  if (book.kind() != TemplateKind::kAirWater || sheet.caption() != kAirWaterSheet) return false;
  std::string key;
  for (const char* title : {kColProductionFactor, kColEmissionFactor})
    if (ColumnIndexOf(title) == r->col) key = title;
  if (key.empty()) return false;
  const Json record = base::ParseOutsideJson(sheet.DisplayText(r->row, kTaxSourceRecordColumn));
  if (record.is_discarded() || !record.is_object()) {
    // The row number is shown 1-based, so internal row 4 is reported as row 5.
    base::LogError("error^系统异常：税源信息有误，第 " + std::to_string(r->row + 1) + " 行");
    return true;
  }
  // The only option is the record member named by the column's own title.
  OpenByType(book, sheet, "", "", {base::MemberText(record, key)}, r);
  return true;
}

bool ConditionHolds(const sheet::Sheet& source, int source_row, const Json& condition) {
  // Condition coordinates are 1-based. "row" defaults to the row being tested and "col" is
  // required, so a condition without a readable col never holds.
  int row = source_row + 1;
  int col = 0;
  if (const Json* v = base::MemberOf(condition, "row")) ConfigInt(*v, &row);
  if (const Json* v = base::MemberOf(condition, "col"); !v || !ConfigInt(*v, &col)) return false;
  const std::string text = FirstPiece(source.DisplayText(row - 1, col - 1));
  const std::string type = base::MemberText(condition, "type");
  const std::string val = base::MemberText(condition, "val");
  if (type == "zs") {
    double number = 0;
    // "zs" holds only for a number greater than zero; text that is not a number fails.
    return base::ParseNumber(text, &number) && number > 0;
  }
  if (type == "not") return text != val;
  if (type == "perlReg") return false;
  return base::EqualsNoCase(text, val);
}

// Groups are alternatives: a row is taken when every condition of at least one group holds. A
// missing or non-array "check" takes every row, an empty group takes the row, and an empty array
// of groups takes none.
bool RowTaken(const sheet::Sheet& source, int row, const Json* groups) {
  if (groups == nullptr || !groups->is_array()) return true;
  for (const Json& group : *groups) {
    if (!group.is_array()) continue;
    bool all = true;
    for (const Json& condition : group)
      if (!ConditionHolds(source, row, condition)) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> InfileOptions(const sheet::Workbook& book, const Json& sheetinfo,
                                       int row_limit) {
  std::vector<std::string> options;
  const sheet::Sheet* source = book.FindSheet(base::MemberText(sheetinfo, "name"));
  if (source == nullptr) return options;
  // Without "rowb" and "rowe" the first row is past the last, so no options result.
  int rowb = row_limit + 1;
  int rowe = row_limit;
  int val = 0;
  int text_col = 0;
  if (const Json* v = base::MemberOf(sheetinfo, "rowb")) ConfigInt(*v, &rowb);
  if (const Json* v = base::MemberOf(sheetinfo, "rowe")) ConfigInt(*v, &rowe);
  if (const Json* v = base::MemberOf(sheetinfo, "val")) ConfigInt(*v, &val);
  const Json* text_value = base::MemberOf(sheetinfo, "text");
  const bool with_text = text_value && ConfigInt(*text_value, &text_col);
  const Json* groups = base::MemberOf(sheetinfo, "check");
  // rowb and rowe are 1-based and inclusive; a start at or below 0 makes the loop run zero times.
  for (int row = rowb - 1; row <= rowe - 1 && row >= 0; ++row) {
    const std::string value = val > 0 ? source->DisplayText(row, val - 1) : std::string();
    // The list ends at the first source row whose value cell is empty; with no "val" column the
    // value is always empty and nothing is listed.
    if (value.empty()) break;
    if (!RowTaken(*source, row, groups)) continue;
    // With a text column, a value "01" and text "A" give the option "01=A".
    options.push_back(with_text ? value + "=" + source->DisplayText(row, text_col - 1) : value);
  }
  return options;
}

EditorRequest ChooseEditor(ReportBook& book, int sheet_index, int row, int col) {
  EditorRequest r;
  sheet::Workbook* workbook = book.Book();
  // An invalid sheet or missing workbook returns a request with kind kNone and sheet, row and col
  // left at 0.
  if (workbook == nullptr || sheet_index < 0 || sheet_index >= workbook->SheetCount()) return r;
  const sheet::Sheet& sheet = workbook->GetSheet(sheet_index);
  const sheet::CellRef top_left = sheet.MergeTopLeft(row, col);
  r.sheet = sheet_index;
  r.row = top_left.row;
  r.col = top_left.col;
  try {
    // On a protected sheet a locked cell opens nothing.
    if (sheet.IsProtected() && sheet.IsLocked(r.row, r.col)) return r;
    if (FromSourceRecord(book, sheet, &r)) return r;
    const Json& tmpl = book.jsTemplate();
    if (const Json* entry = FirstMatch(SheetMember(tmpl, "valself", sheet.caption()), r.row, r.col,
                                       book.RowLimit(), true)) {
      FromValself(book, sheet, *entry, &r);
      return r;
    }
    if (const Json* entry = FirstMatch(SheetMember(tmpl, "listVal", sheet.caption()), r.row, r.col,
                                       book.RowLimit(), false)) {
      TakeEntry(*entry, &r);
      std::vector<std::string> options;
      if (const Json* vals = base::MemberOf(*entry, "vals"); vals && vals->is_array())
        for (const Json& v : *vals)
          options.push_back(v.is_string() ? v.get<std::string>() : v.dump());
      OpenByType(book, sheet, base::MemberText(*entry, "type"), base::MemberText(*entry, "must"),
                 std::move(options), &r);
      return r;
    }
    if (const Json* entry = FirstMatch(SheetMember(tmpl, "infile", sheet.caption()), r.row, r.col,
                                       book.RowLimit(), false)) {
      const Json* info = base::MemberOf(*entry, "sheetinfo");
      // An infile entry whose source sheet is absent opens nothing, rather than an empty list.
      if (info == nullptr || workbook->FindSheet(base::MemberText(*info, "name")) == nullptr)
        return r;
      TakeEntry(*entry, &r);
      OpenByType(book, sheet, base::MemberText(*entry, "type"), base::MemberText(*entry, "must"),
                 InfileOptions(*workbook, *info, book.RowLimit()), &r);
      return r;
    }
    // A cell that no configuration entry covers gets the plain text editor.
    OpenByType(book, sheet, "text", "", {}, &r);
  } catch (const std::exception& e) {
    base::LogError(std::string("error^系统异常：") + e.what());
    // A fresh request is returned, not the partly filled one, so nothing opens after an exception.
    EditorRequest none;
    return none;
  }
  return r;
}

}  // namespace mbtq::workbook
