/*
 * Applies a picker's answer text to the workbook or the detail cache, depending on the notice
 * code. Code kPickerAnswer goes to ApplyTreeAnswer, which writes into the active cell or, for a
 * position, into the entry's child columns of the active row. Code kDetailRows goes to
 * ApplyGridAnswer, which rewrites the detail rows on the stamp-duty form and otherwise stores the
 * answer in the cache under its picker code.
 */
#include "core/workbook/rules/picker_answer.h"

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/workbook/book/detail_rows.h"
#include "core/workbook/registry/template_config.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr int kNoColumn = 0;  // A: the stamp-duty row's 序号

bool Write(ReportBook& book, const PickerTarget& target, int col, const std::string& text) {
  // An empty answer clears the cell instead of writing empty text.
  return book.WriteCell(target.sheet, target.row, col,
                        text.empty() ? sheet::CellValue::Empty() : sheet::CellValue::Text(text));
}

// The 0-based column of the first child entry for `valdm` that names one; -1 when none.
int ChildColumn(const Json& entry, std::string_view valdm) {
  const Json* children = base::MemberOf(entry, "child");
  if (children == nullptr || !children->is_array()) return -1;
  for (const Json& child : *children) {
    if (base::MemberText(child, "valdm") != valdm) continue;
    const Json* cell = base::MemberOf(child, "cell");
    const Json* colb = cell ? base::MemberOf(*cell, "colb") : nullptr;
    if (colb == nullptr) continue;
    // "colb" may be a single number or an array, in which case its first element is used; a
    // configured 3 returns 0-based column 2.
    const Json& first = colb->is_array() && !colb->empty() ? colb->front() : *colb;
    int col = 0;
    if (ConfigInt(first, &col) && col > 0) return col - 1;
  }
  return -1;
}

Json AnswerObject(std::string_view text) {
  Json answer = base::ParseOutsideJson(text);
  return !answer.is_discarded() && answer.is_object() ? answer : Json();
}

bool ApplyTreeAnswer(ReportBook& book, const PickerTarget& target, std::string_view text) {
  if (target.pzdm == "dlwz" || target.pzdm == "hydm") {
    const Json answer = AnswerObject(text);
    if (!answer.is_object()) {
      base::LogError("error^选择结果不是 JSON：" + std::string(text));
      return false;
    }
    if (target.pzdm == "hydm")
      return Write(book, target, target.col, base::MemberText(answer, "hydm"));
    // Each answer member is written into the column of the child entry with the same valdm;
    // members with no such child are skipped. The result is true even if single writes fail.
    for (const auto& [name, value] : answer.items()) {
      const int col = ChildColumn(target.entry, name);
      if (col >= 0) Write(book, target, col, base::MemberText(answer, name));
    }
    return true;
  }
  // A JSON object answers with its first member; the coordinate picker with plain text.
  const Json answer = AnswerObject(text);
  if (!answer.is_object()) return Write(book, target, target.col, std::string(text));
  // An empty object yields empty text, which clears the cell.
  const std::string first =
      answer.empty() ? std::string() : base::MemberText(answer, answer.begin().key());
  return Write(book, target, target.col, first);
}

bool ApplyGridAnswer(ReportBook& book, const PickerTarget& target, std::string_view text,
                     Json* cache) {
  TRGridInfo info;
  info.sSbxm = book.sbxmdm();
  info.sType = target.pzdm;
  info.sVal = std::string(text);
  const bool stamp = base::EqualsNoCase(info.sSbxm, "yhslfsycj");
  sheet::Workbook* workbook = book.Book();
  if (stamp && workbook && target.sheet >= 0 && target.sheet < workbook->SheetCount())
    info.sXh = base::Trim(workbook->GetSheet(target.sheet).DisplayText(target.row, kNoColumn));
  DetailKind kind;
  if (stamp && workbook && DetailKindOf(info.sType, &kind)) {
    std::string error;
    if (RewriteDetailRows(*workbook, DetailSheetsOf(book), kind, info.sXh, info.sVal,
                          MainRow{target.row, book.sssq_z()}, cache, &error))
      return true;
    base::LogError("error^" + error);
    return false;
  }
  if (info.sType.empty()) return false;
  if (!cache->is_object()) *cache = Json::object();
  Json& member = (*cache)[info.sType];
  if (!member.is_object()) member = Json::object();
  // The key joins "val" with the 序号, so type "sjjsxx" and 序号 "3" store at cache["sjjsxx"]["val3"];
  // without a 序号 the key is just "val".
  member["val" + info.sXh] = info.sVal;
  return true;
}

}  // namespace

bool ApplyPickerAnswer(ReportBook& book, const PickerTarget& target, base::NoticeCode code,
                       std::string_view text, Json* cache) {
  // A negative target row means there is no active cell to answer into.
  if (book.Book() == nullptr || target.row < 0) return false;
  switch (code) {
    case base::NoticeCode::kPickerAnswer:
      return ApplyTreeAnswer(book, target, text);
    case base::NoticeCode::kDetailRows:
      return ApplyGridAnswer(book, target, text, cache);
    default:
      return false;
  }
}

}  // namespace mbtq::workbook
