/*
 * Runs a template's configured checks over every sheet of a workbook and reports either the first
 * failure, with its sheet and cell, or a summary line per sheet. CheckWorkbook opens a batch
 * update, finds each sheet's check entry by caption and gives it to SheetCheck. SheetCheck::Run
 * walks the used rows: required columns, valmust conditions, valcheck comparisons, then the
 * template and per-row rules, which share one SheetMemory. After the rows it checks the row count,
 * the fixed-cell requirements, the fixedcheck comparisons and the related-party sheet rules.
 * Configuration errors are thrown and become messages with one of two lead texts.
 */
#include "core/workbook/checks/workbook_check.h"

#include <exception>
#include <stdexcept>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/base/ui_port.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/checks/check_rules.h"
#include "core/workbook/registry/template_config.h"
#include "core/workbook/rules/related_party.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr char kRequired[] = "请输入！";
constexpr char kAboveZero[] = "请输入大于0的数！";
constexpr char kNotNegative[] = "请输入大于等于0的数！";

// A processing error of a required-cells check: reported with its own lead text.
struct RelatedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int IntMember(const Json& entry, std::string_view name, int fallback) {
  const Json* v = base::MemberOf(entry, name);
  int value = fallback;
  if (v == nullptr || !ConfigInt(*v, &value)) return fallback;
  return value;
}

std::string TextMember(const Json& entry, std::string_view name) {
  return base::MemberText(entry, name);
}

const Json& ArrayMember(const Json& entry, std::string_view name) {
  // The empty array is a function-level static, so the returned reference stays valid after the
  // call and callers can loop over it without a null check.
  static const Json kEmpty = Json::array();
  const Json* v = base::MemberOf(entry, name);
  return v && v->is_array() ? *v : kEmpty;
}

// A cell the required-cells check reads: filled and of the type's kind.
CheckFailure RequiredCell(const sheet::Sheet& sheet, int row, int col, std::string_view type) {
  // A negative position is a configuration error, not a data failure. It is thrown as RelatedError
  // so CheckWorkbook gives it the related lead text; the message shows the one-based column, which
  // is 0 when col was -1.
  if (col < 0 || row < 0) throw RelatedError("col=" + std::to_string(col + 1));
  if (!CellFilled(sheet, row, col)) return Fail(CellMessage(row, col, kRequired), row, col);
  // The value comes from CellNumber, so filled text that is not a number reads as 0: it fails "zs"
  // and passes "ffs" and "0".
  const double value = CellNumber(sheet, row, col);
  if (type == "zs" && !(value > 0)) return Fail(CellMessage(row, col, kAboveZero), row, col);
  if (type == "ffs" && value < 0) return Fail(CellMessage(row, col, kNotNegative), row, col);
  if (type == "yearDays") {
    double days = 0;
    const bool number = base::ParseNumber(CellText(sheet, row, col), &days);
    // The days must parse as a whole number from 1 to 366: "365.5" fails the whole-number test and
    // "0" fails the lower bound.
    if (!number || days != static_cast<int>(days) || days < 1 || days > 366)
      return Fail(CellMessage(row, col, "请输入正确的天数！"), row, col);
  }
  if (type == "0" && value != 0) return Fail(CellMessage(row, col, "必须为0！"), row, col);
  return {};
}

// The condition of a valmust or fixedvalmust entry on the cell's first piece.
bool ConditionHolds(const std::string& text, const std::string& val, const std::string& type,
                    bool fixed) {
  // With no val, any non-empty first piece triggers the entry, and "perlReg" never triggers it.
  // "not" and "0" are special only in fixed mode; in row mode they fall through to the
  // case-insensitive equality test. In fixed "0" mode, text that is not a number reads as 0 and so
  // triggers as well.
  if (val.empty()) return !text.empty();
  if (type == "zs") return NumberOf(text) > 0;
  if (type == "perlReg") return false;
  if (fixed && type == "not") return !base::EqualsNoCase(text, val);
  if (fixed && type == "0") return !text.empty() && NumberOf(text) == 0;
  return base::EqualsNoCase(text, val);
}

struct Operand {
  bool constant = false;
  std::string val;
  int row = -1;  // 0-based
  int col = -1;
};

Operand ReadOperand(const Json& item, int row, bool fixed) {
  Operand op;
  // An item is a constant only when it has val and no col. In row mode a cell operand always takes
  // the checked row and ignores any "row" member. A missing col gives -1, and callers skip that
  // operand.
  if (const Json* v = base::MemberOf(item, "val"); v && !base::MemberOf(item, "col")) {
    op.constant = true;
    op.val = base::MemberText(item, "val");
    return op;
  }
  op.col = IntMember(item, "col", 0) - 1;
  op.row = fixed ? IntMember(item, "row", 0) - 1 : row;
  return op;
}

std::string OperandText(const sheet::Sheet& sheet, const Operand& op) {
  return op.constant ? op.val : CellText(sheet, op.row, op.col);
}

double OperandNumber(const sheet::Sheet& sheet, const Operand& op) {
  return op.constant ? NumberOf(op.val) : CellNumber(sheet, op.row, op.col);
}

std::string Describe(const Operand& op, bool fixed, const std::string& shown) {
  if (op.constant) return op.val;
  std::string text = fixed ? Printf("第 %d 行 ", op.row + 1) : std::string();
  return text + Printf("%d（%s） 列 %s", op.col + 1, base::ColumnLetters(op.col + 1).c_str(),
                       shown.c_str());
}

// valcheck (row mode, `row` 0-based) and fixedcheck (fixed mode) comparisons.
CheckFailure Compare(const sheet::Sheet& sheet, const Json& entries, int row, bool fixed) {
  for (const Json& entry : entries) {
    if (!entry.is_object()) continue;
    const std::string type = TextMember(entry, "type");
    if (type == "float") {
      // Each listed cell must be at least the reference; a value equal to it passes. Row mode
      // lists column numbers of the checked row in "cols", fixed mode lists row/col objects in
      // "addrs". A non-integer cols entry leaves op at -1 and is skipped.
      if (const Json* more = base::MemberOf(entry, "morethan"); more && more->is_object()) {
        const Operand ref = ReadOperand(*more, row, fixed);
        const double reference = OperandNumber(sheet, ref);
        const Json& cells = ArrayMember(*more, fixed ? "addrs" : "cols");
        for (const Json& cell : cells) {
          Operand op;
          if (fixed) {
            op = ReadOperand(cell, row, true);
          } else if (int c = 0; ConfigInt(cell, &c)) {
            op.row = row;
            op.col = c - 1;
          }
          if (op.col < 0 || op.row < 0) continue;
          const double value = CellNumber(sheet, op.row, op.col);
          if (value < reference)
            return Fail(Printf("第 %d 行 %d（%s） 列 %f 必须大于 %f！", op.row + 1, op.col + 1,
                               base::ColumnLetters(op.col + 1).c_str(), value, reference),
                        op.row, op.col);
        }
      }
    }
    // A float entry goes on to its pairs too, so one entry can carry both a morethan block and
    // comparison pairs.
    if (type != "float" && type != "date") continue;
    for (const Json& pair : ArrayMember(entry, fixed ? "pos" : "colcheck")) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_object() || !pair[1].is_object())
        continue;
      const Operand a = ReadOperand(pair[0], row, fixed);
      const Operand b = ReadOperand(pair[1], row, fixed);
      // A constant side needs no cell; a pair is skipped only when one of its cell sides lacks a
      // usable position.
      if ((!a.constant && (a.col < 0 || a.row < 0)) || (!b.constant && (b.col < 0 || b.row < 0)))
        continue;
      // The failure points at a's cell, or at b's when a is constant. A negative row there falls
      // back to the checked row, which is -1 in fixed mode.
      const Operand& at = a.constant ? b : a;
      std::string joined;
      if (type == "float") {
        const double va = OperandNumber(sheet, a);
        const double vb = OperandNumber(sheet, b);
        // Only a strictly greater first value fails; text that is not a number reads as 0 on
        // either side.
        if (!(va > vb)) continue;
        joined = Describe(a, fixed, Printf("%f", va)) + " 不能大于 " +
                 Describe(b, fixed, Printf("%f", vb));
        const std::string whole =
            fixed ? joined + "！" : Printf("第 %d 行 %s！", row + 1, joined.c_str());
        return Fail(whole, at.row < 0 ? row : at.row, at.col);
      }
      const std::string ta = OperandText(sheet, a);
      const std::string tb = OperandText(sheet, b);
      if (ta.empty() || tb.empty()) continue;  // nothing to compare yet
      base::CivilDate da, db;
      // When both sides parse, the pair fails only if the first date is later. When either side
      // does not parse as a date, the pair fails, so filled text that is not a date never passes.
      const bool dates = DateOf(ta, &da) && DateOf(tb, &db);
      if (dates && CompareDates(da, db) <= 0) continue;
      const auto shown = [&](const std::string& text, bool ok, const base::CivilDate& d) {
        return ok ? base::FormatDate(d, "yyyy-mm-dd") : text;
      };
      // Each side is parsed again on its own because the short-circuit above may have left db
      // unset when ta failed. Sides that do not parse are shown as typed.
      joined = Describe(a, fixed, shown(ta, DateOf(ta, &da), da)) + " 不能大于 " +
               Describe(b, fixed, shown(tb, DateOf(tb, &db), db));
      const std::string whole =
          fixed ? "日期 " + joined + "！" : Printf("第 %d 行 日期 %s！", row + 1, joined.c_str());
      return Fail(whole, at.row < 0 ? row : at.row, at.col);
    }
  }
  return {};
}

class SheetCheck {
 public:
  SheetCheck(const FilingContext& context, sheet::Workbook& book, sheet::Sheet& sheet,
             const Json& entry)
      : context_(context), book_(book), sheet_(sheet), entry_(entry) {}

  CheckFailure Run(int* rows_found) {
    // ColumnList returns true for a missing member, so it throws only when checkcol is present but
    // malformed, and the dereference in the message is then safe from null.
    if (!ColumnList(base::MemberOf(entry_, "checkcol"), &checkcol_))
      throw std::runtime_error("checkcol=" + base::MemberOf(entry_, "checkcol")->dump());
    // A malformed must list is ignored rather than reported.
    if (!ColumnList(base::MemberOf(entry_, "must"), &must_)) must_.clear();
    // Without checkcol every examined row is a data row.
    const bool has_checkcol = base::MemberOf(entry_, "checkcol") != nullptr;
    // rowStart takes precedence over rowb, and the default is 1. Both are one-based, so the loop
    // starts at first - 1, never below row 0.
    const int first = IntMember(entry_, "rowStart", IntMember(entry_, "rowb", 1));
    const sheet::Range used = sheet_.UsedRange();
    const int last = used.bottom;  // 0-based; below 0 when the sheet is empty
    int count = 0;
    for (int row = std::max(first, 1) - 1; row <= last; ++row) {
      // With checkcol, a row counts only when every checkcol column is filled.
      if (has_checkcol && !IsDataRow(sheet_, row, checkcol_, true)) continue;
      ++count;
      if (CheckFailure f = Row(row); f.failed) return f;
    }
    *rows_found = count;
    // A pending failure is returned only once every row has passed, so the earlier row failures
    // still come first.
    if (memory_.pending.failed) return memory_.pending;
    if (const Json* need = base::MemberOf(entry_, "rowneed")) {
      int wanted = 1;
      if (!ConfigInt(*need, &wanted)) wanted = 1;
      // A rowneed that is not an integer asks for 1 row. The failure points at the first row and
      // the first checkcol column made 0-based, or at column 0.
      if (count < wanted)
        return Fail(Printf("请至少填写 %d 行数据！", wanted), std::max(first, 1) - 1,
                    checkcol_.empty() ? 0 : checkcol_.front() - 1);
    }
    if (CheckFailure f = FixedMust(); f.failed) return f;
    if (CheckFailure f = FixedValMust(); f.failed) return f;
    if (CheckFailure f = Compare(sheet_, ArrayMember(entry_, "fixedcheck"), -1, true); f.failed)
      return f;
    // The related-party rules run last, after every other check has passed, and may change the
    // workbook.
    return RelatedPartySheetRules(context_, book_, sheet_);
  }

 private:
  CheckFailure Row(int row) {
    // must columns are one-based.
    for (int col : must_)
      if (!CellFilled(sheet_, row, col - 1))
        return Fail(CellMessage(row, col - 1, kRequired), row, col - 1);
    if (CheckFailure f = ValMust(row); f.failed) return f;
    if (CheckFailure f = Compare(sheet_, ArrayMember(entry_, "valcheck"), row, false); f.failed)
      return f;
    // The template rules run before the per-row rules. memory_ lives as long as this SheetCheck,
    // which is built once per sheet, so what the rules remember spans only this sheet.
    if (CheckFailure f = TemplateRowRules(context_, sheet_, row, memory_); f.failed) return f;
    return PerRowRules(context_, sheet_, row, memory_);
  }

  CheckFailure ValMust(int row) {
    for (const Json& item : ArrayMember(entry_, "valmust")) {
      if (!item.is_object()) continue;
      const int col = IntMember(item, "col", 0) - 1;
      if (col < 0) continue;
      const std::string text = FirstPiece(CellText(sheet_, row, col));
      if (!ConditionHolds(text, TextMember(item, "val"), TextMember(item, "type"), false)) continue;
      std::vector<int> columns;
      const Json* colcheck = base::MemberOf(item, "colcheck");
      // colcheck is read only after the condition holds, so a malformed entry whose condition
      // never holds is never reported.
      if (colcheck == nullptr || !colcheck->is_array() || !ColumnList(colcheck, &columns))
        throw RelatedError("colcheck=" + base::MemberText(item, "colcheck"));
      const std::string type = TextMember(item, "checktype");
      for (int c : columns)
        if (CheckFailure f = RequiredCell(sheet_, row, c - 1, type); f.failed) return f;
    }
    return {};
  }

  CheckFailure FixedMust() {
    for (const Json& item : ArrayMember(entry_, "fixedmust")) {
      if (!item.is_object()) continue;
      const int row = IntMember(item, "row", 0) - 1;
      std::vector<int> columns;
      if (row < 0 || !ColumnList(base::MemberOf(item, "col"), &columns)) continue;
      const std::string type = TextMember(item, "type");
      for (int c : columns) {
        if (c < 1) continue;
        // Only the "zs" and "ffs" types apply here; unlike RequiredCell, "yearDays" and "0" are
        // not checked.
        if (!CellFilled(sheet_, row, c - 1))
          return Fail(CellMessage(row, c - 1, kRequired), row, c - 1);
        const double value = CellNumber(sheet_, row, c - 1);
        if (type == "zs" && !(value > 0))
          return Fail(CellMessage(row, c - 1, kAboveZero), row, c - 1);
        if (type == "ffs" && value < 0)
          return Fail(CellMessage(row, c - 1, kNotNegative), row, c - 1);
      }
    }
    return {};
  }

  CheckFailure FixedValMust() {
    for (const Json& item : ArrayMember(entry_, "fixedvalmust")) {
      if (!item.is_object()) continue;
      const int row = IntMember(item, "row", 0) - 1;
      const int col = IntMember(item, "col", 0) - 1;
      if (row < 0 || col < 0) continue;
      const std::string text = FirstPiece(CellText(sheet_, row, col));
      if (!ConditionHolds(text, TextMember(item, "val"), TextMember(item, "type"), true)) continue;
      for (const Json& pos : ArrayMember(item, "poscheck")) {
        if (!pos.is_object()) continue;
        const int r = IntMember(pos, "row", 0) - 1;
        const int c = IntMember(pos, "col", 0) - 1;
        // A bad poscheck position is thrown only when the entry's condition holds.
        if (r < 0 || c < 0) throw RelatedError("poscheck=" + pos.dump());
        if (CheckFailure f = RequiredCell(sheet_, r, c, TextMember(pos, "type")); f.failed)
          return f;
      }
    }
    return {};
  }

  const FilingContext& context_;
  sheet::Workbook& book_;
  sheet::Sheet& sheet_;
  const Json& entry_;
  std::vector<int> checkcol_;
  std::vector<int> must_;
  SheetMemory memory_;
};

// Ends the batch update however the check leaves.
struct Batch {
  // The batch sits inside CheckWorkbook's try block, so it is destroyed before a catch handler
  // runs, and the batch update and wait message end on every exit.
  explicit Batch(sheet::Workbook& book) : book(book) {
    base::Ui().ShowWaitMsg("正在检验数据...");
    book.BeginBatch();
  }
  ~Batch() {
    book.EndBatch();
    base::Ui().ShowWaitMsg({});
  }
  sheet::Workbook& book;
};

}  // namespace

// A missing value gives an empty list and true. A single integer gives one column when it is at
// least 1. An array keeps its integers of at least 1 and skips the rest. Any other value gives
// false. The numbers stay one-based.
bool ColumnList(const Json* value, std::vector<int>* columns) {
  columns->clear();
  if (value == nullptr) return true;
  int number = 0;
  if (!value->is_array()) {
    if (!ConfigInt(*value, &number)) return false;
    if (number >= 1) columns->push_back(number);
    return true;
  }
  for (const Json& item : *value)
    if (ConfigInt(item, &number) && number >= 1) columns->push_back(number);
  return true;
}

// With `all`, every column must be filled; without it, one filled column is enough. An empty
// column list is never a data row. Columns are one-based.
bool IsDataRow(const sheet::Sheet& sheet, int row, const std::vector<int>& columns, bool all) {
  if (columns.empty()) return false;
  for (int col : columns) {
    const bool filled = CellFilled(sheet, row, col - 1);
    if (all && !filled) return false;
    if (!all && filled) return true;
  }
  return all;
}

bool SheetChosen(const sheet::Workbook& book, const FilingContext& context,
                 const sheet::Sheet& sheet) {
  // Only related-party templates can leave a sheet out.
  if (context.kind != TemplateKind::kRelatedParty) return true;
  return RelatedPartySheetChosen(book, sheet);
}

CheckResult CheckWorkbook(sheet::Workbook& book, const FilingContext& context) {
  CheckResult result;
  const Json* checks = base::MemberOf(context.entry, "check");
  if (checks == nullptr) {
    result.ok = true;
    return result;
  }
  try {
    Batch batch(book);
    // The sheet caption leads the message only when the check object has more than one member.
    const bool several = checks->is_object() && checks->size() > 1;
    for (int index = 0; index < book.SheetCount(); ++index) {
      sheet::Sheet& sheet = book.GetSheet(index);
      const Json* entry = SheetMember(context.entry, "check", sheet.caption());
      // A sheet with no object entry, or one that is not chosen, is skipped and adds nothing to
      // the summary.
      if (entry == nullptr || !entry->is_object() || !SheetChosen(book, context, sheet)) continue;
      SheetCheck check(context, book, sheet, *entry);
      int rows = 0;
      const CheckFailure failure = check.Run(&rows);
      if (failure.failed) {
        result.message = (several ? sheet.caption() + "\r\n" : std::string()) + failure.message;
        result.sheet = index;
        result.row = failure.row;
        result.col = failure.col;
        return result;
      }
      // With rowb the summary line carries the caption and the counted data rows; otherwise it is
      // the caption alone.
      result.summary += base::MemberOf(*entry, "rowb")
                            ? Printf("%s 共 %d 行数据", sheet.caption().c_str(), rows)
                            : sheet.caption();
      result.summary += "\r\n";
    }
  } catch (const RelatedError& e) {
    result.message = std::string("校验关联必填项出错，") + e.what();
    return result;
  } catch (const std::exception& e) {
    result.message = std::string("校验必填项出错，") + e.what();
    return result;
  }
  // When no sheet was checked, the result fails even though nothing failed, for example when every
  // sheet was skipped.
  if (result.summary.empty()) {
    result.message = "请至少填写一行数据！";
    return result;
  }
  result.ok = true;
  result.message = result.summary;
  return result;
}

}  // namespace mbtq::workbook
