/*
 * Keeps the stamp-duty detail sheets, the detail cache JSON and the main row's summary columns in
 * step. Two DetailKindInfo constants describe settlement and counterparty rows: cache member,
 * sheet, fields stored in columns B onward, and the summed field. LoadDetailCache rebuilds the
 * cache from the sheets, and MarkDetailEdit flags the kind and 序号 the grid dialog edits.
 * RewriteDetailRows writes the dialog's JSON answer into cache and sheet and recomputes the main
 * row. RenameDetailNo moves cache keys and relabels sheet blocks; both it and RewriteDetailRows
 * run their sheet edits inside a BatchScope.
 */
#include "core/workbook/book/detail_rows.h"

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

// Settlement rows have two fields, date and amount, in columns B and C; the third slot is empty
// and field_count 2 keeps the loops from reading it.
constexpr DetailKindInfo kSettlement{DetailKind::kSettlement,  "sjjsxx", kSettlementSheet,
                                     {"sjjsrq", "sjjsje", ""}, 2,        "sjjsje"};
// Counterparty rows fill columns B–D with name, taxpayer id and amount; the amount is the summed
// field.
constexpr DetailKindInfo kCounterparty{DetailKind::kCounterparty,
                                       "slrxx",
                                       kCounterpartySheet,
                                       {"dfslrmc", "dfslrnsrsbh", "dfslrsjje"},
                                       3,
                                       "dfslrsjje"};
constexpr int kNoColumn = 0;  // column A of every detail sheet holds the 序号

// Shown in the main row's name and id columns when a 序号 has more than one counterparty.
constexpr const char* kMoreInfo = "更多信息";

// Cache key of a 序号, e.g. "3" becomes "val3".
std::string ValKey(std::string_view xh) { return "val" + std::string(xh); }

std::string NoAt(const sheet::Sheet& sheet, int row) {
  return base::Trim(sheet.DisplayText(row, kNoColumn));
}

// The last row that holds anything (0-based), -1 for an empty sheet.
int LastUsedRow(const sheet::Sheet& sheet) {
  const sheet::Range used = sheet.UsedRange();
  return used.IsValid() ? used.bottom : -1;
}

// The unbroken block of rows carrying `xh` in column A: first row and count (0 when none).
std::pair<int, int> FindBlock(const sheet::Sheet& sheet, int first_row, std::string_view xh) {
  const int last = LastUsedRow(sheet);
  int start = -1;
  int count = 0;
  // The scan stops at the first non-matching row after a match, so only the first contiguous block
  // from first_row counts; with no match it returns {-1, 0}.
  for (int row = first_row; row <= last; ++row) {
    if (NoAt(sheet, row) == xh) {
      if (start < 0) start = row;
      ++count;
    } else if (start >= 0) {
      break;
    }
  }
  return {start, count};
}

// The first row from `first_row` whose column A is empty.
int FirstFreeRow(const sheet::Sheet& sheet, int first_row) {
  const int last = LastUsedRow(sheet);
  // Returns last + 1 when every row up to the last used one has column A filled.
  int row = first_row;
  while (row <= last && !sheet.DisplayText(row, kNoColumn).empty()) ++row;
  return row;
}

double NumberOf(std::string_view text) {
  double value = 0;
  // Empty or unparsable text counts as 0, so it adds nothing to a sum.
  return base::ParseNumber(text, &value) ? value : 0;
}

// A number cell as its value, anything else as the number its text reads as (0 when none).
double CellNumber(const sheet::Sheet& sheet, int row, int col) {
  if (const sheet::Cell* cell = sheet.Find(row, col);
      cell && cell->type == sheet::CellType::kNumber)
    return cell->number;
  return NumberOf(sheet.DisplayText(row, col));
}

void SetByTitle(sheet::Sheet& sheet, int row, std::string_view title, const std::string& text) {
  const int col = ColumnIndexOf(title);
  if (col < 0) return;
  // Empty text clears the cell instead of writing an empty string; a title missing from the column
  // map is ignored.
  if (text.empty()) {
    sheet.ClearCell(row, col);
  } else {
    sheet.SetText(row, col, text);
  }
}

std::string ElementText(const Json& element, std::string_view field) {
  return base::MemberText(element, field);
}

void SumUpSettlement(sheet::Sheet& main, const MainRow& at, const Json& rows, double sum) {
  // With no rows the date, settlement amount and taxable amount are cleared; the tax payable
  // column is left as it was.
  if (rows.empty()) {
    for (const char* title : {kColSettlementDate, kColSettlementAmount, kColTaxableAmount})
      SetByTitle(main, at.row, title, {});
    return;
  }
  // One settlement shows its own date; several show the period end carried in MainRow.
  SetByTitle(main, at.row, kColSettlementDate,
             rows.size() == 1 ? ElementText(rows[0], "sjjsrq") : at.sssq_z);
  const std::string amount = base::FormatRounded(2, sum);
  SetByTitle(main, at.row, kColSettlementAmount, amount);
  SetByTitle(main, at.row, kColTaxableAmount, amount);
  // Tax payable is the sum times the rate read from the main row, e.g. 1000 × 0.0003 gives 0.3
  // rounded to two decimals; a missing rate column counts as rate 0.
  const int rate_col = ColumnIndexOf(kColTaxRate);
  const double rate = rate_col < 0 ? 0 : CellNumber(main, at.row, rate_col);
  SetByTitle(main, at.row, kColTaxPayable, base::FormatRounded(2, sum * rate));
}

void SumUpCounterparties(sheet::Sheet& main, const MainRow& at, const Json& rows, double sum) {
  constexpr const char* kName = kColCounterpartyName;
  constexpr const char* kId = kColCounterpartyId;
  constexpr const char* kAmount = kColCounterpartyAmount;
  if (rows.empty()) {
    for (const char* title : {kName, kId, kAmount}) SetByTitle(main, at.row, title, {});
    return;
  }
  // One counterparty shows its own name and id; several show kMoreInfo in both, while the amount
  // is the sum in either case.
  const bool one = rows.size() == 1;
  SetByTitle(main, at.row, kName, one ? ElementText(rows[0], "dfslrmc") : kMoreInfo);
  SetByTitle(main, at.row, kId, one ? ElementText(rows[0], "dfslrnsrsbh") : kMoreInfo);
  SetByTitle(main, at.row, kAmount, base::FormatRounded(2, sum));
}

// Ends the workbook's batch however the rewrite leaves.
struct BatchScope {
  // Pairs BeginBatch with EndBatch on every exit after construction, the early returns included.
  explicit BatchScope(sheet::Workbook& book) : book_(book) { book_.BeginBatch(); }
  ~BatchScope() { book_.EndBatch(); }
  sheet::Workbook& book_;
};

}  // namespace

const DetailKindInfo& InfoOf(DetailKind kind) {
  // Any kind other than kSettlement maps to the counterparty info.
  return kind == DetailKind::kSettlement ? kSettlement : kCounterparty;
}

bool DetailKindOf(std::string_view code, DetailKind* kind) {
  // Exact, case-sensitive comparison with "sjjsxx" and "slrxx".
  for (const DetailKindInfo* info : {&kSettlement, &kCounterparty}) {
    if (code == info->code) {
      *kind = info->kind;
      return true;
    }
  }
  return false;
}

Json& SharedDetailCache() {
  if (auto* shared = bureau::Session().Shared()) {
    // A non-object cache on the shared object is replaced by an empty object before it is handed
    // out.
    if (!shared->jsDetailCache.is_object()) shared->jsDetailCache = Json::object();
    return shared->jsDetailCache;
  }
  // Without a shared object, every caller gets the same function-static object, which lives for
  // the rest of the process.
  static Json fallback = Json::object();
  return fallback;
}

void LoadDetailCache(const sheet::Workbook& book, const DetailSheets& sheets, Json* cache) {
  *cache = Json::object();
  for (const DetailKindInfo* info : {&kSettlement, &kCounterparty}) {
    // Both members are created even when their sheet is missing, so readers find an empty object
    // rather than no member.
    Json& member = (*cache)[std::string(info->code)];
    member = Json::object();
    const sheet::Sheet* sheet = book.FindSheet(info->sheet);
    if (sheet == nullptr) continue;
    std::string group_no;
    Json group = Json::array();
    // Stores the collected group under its 序号 and starts a new one; nothing is stored before the
    // first 序号 is seen.
    const auto flush = [&] {
      if (!group_no.empty()) member[ValKey(group_no)] = base::CompactText(group);
      group = Json::array();
    };
    const int last = LastUsedRow(*sheet);
    // FirstRow is 1-based, so subtracting 1 gives the 0-based row.
    for (int row = sheets.FirstRow(info->kind) - 1; row <= last; ++row) {
      const std::string xh = NoAt(*sheet, row);
      if (xh.empty()) continue;
      // Only a change of 序号 ends a group, so a 序号 that comes back later overwrites its earlier
      // entry: rows 1, 1, 2, 1 leave val1 holding just the last row.
      if (xh != group_no) {
        flush();
        group_no = xh;
      }
      Json element = Json::object();
      for (int i = 0; i < info->field_count; ++i)
        element[std::string(info->fields[i])] = base::Trim(sheet->DisplayText(row, i + 1));
      group.push_back(std::move(element));
    }
    flush();
  }
}

void MarkDetailEdit(Json* cache, DetailKind kind, std::string_view xh) {
  if (!cache->is_object()) *cache = Json::object();
  for (const DetailKindInfo* info : {&kSettlement, &kCounterparty}) {
    Json& member = (*cache)[std::string(info->code)];
    if (!member.is_object()) member = Json::object();
    // Resetting both members first leaves exactly one kind with now "1"; a row key left over on
    // the other kind stays in place.
    member["now"] = "0";
  }
  Json& member = (*cache)[std::string(InfoOf(kind).code)];
  member["now"] = "1";
  member["row"] = std::string(xh);
}

bool RewriteDetailRows(sheet::Workbook& book, const DetailSheets& sheets, DetailKind kind,
                       std::string_view xh, std::string_view answer, const MainRow& main,
                       Json* cache, std::string* error) {
  const DetailKindInfo& info = InfoOf(kind);
  const Json rows = base::ParseOutsideJson(answer);
  // An unparsable or non-array answer is rejected before the cache or sheets change.
  if (rows.is_discarded() || !rows.is_array()) {
    *error = "明细不是 JSON 数组：" + std::string(answer);
    return false;
  }
  if (xh.empty()) {
    *error = "序号为空";
    return false;
  }
  sheet::Sheet* details = book.FindSheet(info.sheet);
  if (details == nullptr) {
    *error = "缺少工作表：" + std::string(info.sheet);
    return false;
  }
  if (!cache->is_object()) *cache = Json::object();
  Json& member = (*cache)[std::string(info.code)];
  if (!member.is_object()) member = Json::object();
  // The cache receives the answer text exactly as given, not a reserialised form.
  member[ValKey(xh)] = std::string(answer);

  BatchScope batch(book);
  // The old block is deleted first, and the new rows start at the first row with an empty column
  // A, which need not be where the old block was.
  const int first_row = sheets.FirstRow(kind) - 1;
  if (const auto [start, count] = FindBlock(*details, first_row, xh); count > 0)
    details->DeleteRows(start, count);
  int row = FirstFreeRow(*details, first_row);
  double sum = 0;
  // An empty array deletes the block and writes no rows; the sum stays 0 and the main row's
  // summary is cleared.
  for (const Json& element : rows) {
    details->SetText(row, kNoColumn, std::string(xh));
    for (int i = 0; i < info.field_count; ++i) {
      const std::string text = ElementText(element, info.fields[i]);
      if (text.empty()) {
        details->ClearCell(row, i + 1);
      } else {
        details->SetText(row, i + 1, text);
      }
    }
    // Amounts "100" and "250.5" give a sum of 350.5; a row with a non-numeric amount adds 0.
    sum += NumberOf(ElementText(element, info.amount_field));
    ++row;
  }
  sheet::Sheet* main_sheet = book.FindSheet(kStampMainSheet);
  // Without the main sheet or a main row, the details are still written and the call succeeds.
  if (main_sheet == nullptr || main.row < 0) return true;
  if (kind == DetailKind::kSettlement) {
    SumUpSettlement(*main_sheet, main, rows, sum);
  } else {
    SumUpCounterparties(*main_sheet, main, rows, sum);
  }
  return true;
}

void RenameDetailNo(sheet::Workbook& book, const DetailSheets& sheets, std::string_view old_no,
                    std::string_view new_no, Json* cache) {
  if (old_no.empty() || new_no.empty() || old_no == new_no) return;
  if (cache->is_object()) {
    for (const DetailKindInfo* info : {&kSettlement, &kCounterparty}) {
      auto member = cache->find(std::string(info->code));
      if (member == cache->end() || !member->is_object()) continue;
      auto val = member->find(ValKey(old_no));
      if (val == member->end()) continue;
      // An entry already stored under the new 序号 is overwritten by the moved one.
      Json moved = std::move(*val);
      member->erase(val);
      (*member)[ValKey(new_no)] = std::move(moved);
    }
  }
  BatchScope batch(book);
  for (const DetailKindInfo* info : {&kSettlement, &kCounterparty}) {
    sheet::Sheet* details = book.FindSheet(info->sheet);
    if (details == nullptr) continue;
    // Only the first contiguous block with the old 序号 is relabelled; when none is found, start is
    // -1 and count 0, so the loop does not run.
    const auto [start, count] = FindBlock(*details, sheets.FirstRow(info->kind) - 1, old_no);
    for (int row = start; row < start + count; ++row)
      details->SetText(row, kNoColumn, std::string(new_no));
  }
}

}  // namespace mbtq::workbook
