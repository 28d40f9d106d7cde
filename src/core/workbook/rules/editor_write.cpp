/*
 * Writes the value an in-cell editor produced back into the cell recorded in its EditorRequest,
 * not the cell that is active now. Empty text always becomes an empty cell rather than an empty
 * string. Numbers are parsed before writing, and text that is not a number is refused with a
 * message. On the related-party template a list choice also switches the row's form sheets.
 */
#include "core/workbook/rules/editor_write.h"

#include "core/workbook/rules/related_party.h"

namespace mbtq::workbook {
namespace {

bool Put(ReportBook& book, const EditorRequest& editor, sheet::CellValue value) {
  // The cell comes from the request, so a selection that moves after the editor opened does not
  // redirect the write.
  return book.WriteCell(editor.sheet, editor.row, editor.col, value);
}

sheet::CellValue TextOrEmpty(std::string text) {
  return text.empty() ? sheet::CellValue::Empty() : sheet::CellValue::Text(std::move(text));
}

}  // namespace

bool WriteListChoice(ReportBook& book, const EditorRequest& editor, std::string_view text) {
  const std::string value = ListChoiceValue(text, editor.only_val, book.kind());
  if (!Put(book, editor, TextOrEmpty(value))) return false;
  if (book.kind() == TemplateKind::kRelatedParty) {
    sheet::Workbook& workbook = *book.Book();
    // Runs only after a successful write, and with the value after the only-value cut, so the
    // sheets follow what the cell actually holds.
    SwitchRelatedPartySheets(workbook, workbook.GetSheet(editor.sheet), editor.row, value);
  }
  return true;
}

bool WriteCheckList(ReportBook& book, const EditorRequest& editor,
                    const std::vector<CheckItem>& items) {
  return Put(book, editor, TextOrEmpty(CheckListValue(items, editor.delimiter)));
}

bool WriteDate(ReportBook& book, const EditorRequest& editor, bool checked,
               const base::CivilDate& date) {
  return Put(book, editor, TextOrEmpty(checked ? base::FormatDate(date, "yyyy-mm-dd") : ""));
}

bool WriteText(ReportBook& book, const EditorRequest& editor, std::string_view text) {
  return Put(book, editor, TextOrEmpty(std::string(text)));
}

bool WriteNumber(ReportBook& book, const EditorRequest& editor, std::string_view text,
                 std::string* message) {
  double value = 0;
  switch (ParseNumberEntry(text, &value)) {
    case NumberEntry::kEmpty:
      return Put(book, editor, sheet::CellValue::Empty());
    case NumberEntry::kNumber:
      return Put(book, editor, sheet::CellValue::Number(value));
    // A refused entry writes nothing; the cell keeps its old value and the message is set for the
    // caller.
    case NumberEntry::kRefused:
      break;
  }
  *message = "“" + std::string(text) + "”不是有效的数字，请重新输入！";
  return false;
}

}  // namespace mbtq::workbook
