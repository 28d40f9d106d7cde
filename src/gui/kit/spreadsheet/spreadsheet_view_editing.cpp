// Typing into the spreadsheet view: the in-cell editor and the protection rule (a locked cell
// of a protected sheet takes nothing).
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "core/sheet/cell_address.h"
#include "core/sheet/format/number_format.h"
#include "core/sheet/format/typed_text.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace mbtq::gui {

// Coordinates outside the sheet are never editable. An unprotected sheet accepts every cell. On a
// protected sheet the lock flag is read from the top-left cell of any merge, so every cell covered
// by a merge follows its anchor.
bool SpreadsheetView::CanEdit(int row, int col) const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s || row < 0 || col < 0 || row >= sheet::kMaxRows || col >= sheet::kMaxColumns) return false;
  if (!s->IsProtected()) return true;
  sheet::CellRef tl = s->MergeTopLeft(row, col);
  return !s->IsLocked(tl.row, tl.col);
}

bool SpreadsheetView::RangeEditable(const sheet::Range& range) const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s || !range.IsValid()) return false;
  if (!s->IsProtected()) return true;
  // Each cell of the range is tested directly, without looking up merge anchors, and the first
  // locked cell rejects the whole range.
  for (int r = range.top; r <= range.bottom; ++r)
    for (int c = range.left; c <= range.right; ++c)
      if (s->IsLocked(r, c)) return false;
  return true;
}

// Only the bottom and right edges are cut to the used range, and the top and left are just raised
// to 0. Whole columns 0..kMaxRows-1 on a sheet used down to row 9 give rows 0..9. A range that
// starts below or right of the used area becomes invalid and returns an empty Range.
sheet::Range SpreadsheetView::UsedPart(const sheet::Range& range) const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return {};
  sheet::Range used = s->UsedRange();
  if (!used.IsValid()) return {};
  sheet::Range r{std::max(range.top, 0), std::max(range.left, 0),
                 std::min(range.bottom, used.bottom), std::min(range.right, used.right)};
  return r.IsValid() ? r : sheet::Range{};
}

bool SpreadsheetView::EnterText(int row, int col, const QString& text) {
  sheet::Sheet* s = CurrentSheet();
  if (!s || !CanEdit(row, col)) return false;
  sheet::CellRef tl = s->MergeTopLeft(row, col);
  std::string typed = text.toStdString();
  // A leading '=' followed by at least one character stores a formula without the '='; a lone "="
  // is converted like any other typed text.
  if (typed.size() > 1 && typed[0] == '=') {
    s->SetFormula(tl.row, tl.col, typed.substr(1));
    return true;
  }
  // The text is converted using the target cell's style, and a result of kEmpty clears the cell.
  sheet::CellValue value = sheet::ValueFromTypedText(typed, s->CellStyle(tl.row, tl.col));
  if (value.type == sheet::CellType::kEmpty)
    s->ClearCell(tl.row, tl.col);
  else
    s->SetValue(tl.row, tl.col, std::move(value));
  return true;
}

bool SpreadsheetView::BeginEdit(const QString& initial, bool replace) {
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return false;
  // An edit that is already open is committed first, so only one cell is ever being edited.
  CommitEdit();
  const int row = ActiveRow(), col = ActiveCol();
  if (!CanEdit(row, col)) {
    QApplication::beep();
    return false;
  }
  // The editor is created once, as a child of the viewport. It is filtered by this view, so its
  // keys reach EditorKey and its focus loss reaches CommitEdit.
  if (!editor_) {
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->installEventFilter(this);
  }
  QString text = initial;
  if (!replace) {
    // The cell's content as it was typed: the formula, or the number without its format.
    const sheet::Cell* cell = s->Find(row, col);
    if (cell && cell->HasFormula())
      text = Q("=" + cell->formula);
    else if (cell && cell->type == sheet::CellType::kNumber &&
             !sheet::IsDateFormat(sheet::StyleFormatCode(s->CellStyle(row, col))))
      text = Q(s->PlainText(row, col));
    else
      text = Q(s->DisplayText(row, col));
  }
  // In replace mode the initial text is empty and enter_mode_ is set. That makes CommitEdit always
  // write and lets Left and Right leave the cell.
  edit_initial_ = replace ? QString() : text;
  enter_mode_ = replace;
  edit_row_ = row;
  edit_col_ = col;
  editing_ = true;
  // Assistive tools announce the editor by the cell it edits.
  editor_->setAccessibleName(Q(sheet::CellName(row, col)));
  editor_->setFont(looks_.Get(s->StyleAt(row, col)).font);
  editor_->setText(text);
  PlaceEditor();
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  // Puts the cursor after the last character without selecting anything.
  editor_->end(false);
  return true;
}

void SpreadsheetView::PlaceEditor() {
  if (!editor_) return;
  QRect r = CellViewportRect(edit_row_, edit_col_);
  // When the cell has no rectangle in the viewport, the editor is moved outside the visible area
  // instead of hidden, so it stays open with its text and focus.
  if (r.isNull()) {
    editor_->setGeometry(-1000, -1000, 10, 10);
    return;
  }
  // The one-pixel inset leaves the cell's grid lines visible around the editor.
  editor_->setGeometry(r.adjusted(1, 1, -1, -1));
}

void SpreadsheetView::CommitEdit() {
  if (!editing_) return;
  // closing_editor_ is set while the editor hides, so the FocusOut that hiding can send is ignored
  // by eventFilter and does not commit a second time. editing_ is cleared first for the same
  // reason.
  closing_editor_ = true;
  editing_ = false;
  const QString text = editor_->text();
  const bool had_focus = editor_->hasFocus();
  editor_->hide();
  closing_editor_ = false;
  // Focus returns to the view only when the editor held it, so a click elsewhere keeps its own
  // focus.
  if (had_focus) setFocus(Qt::OtherFocusReason);
  // Leaving the editor untouched writes nothing (a date stays a date).
  if (enter_mode_ || text != edit_initial_) EnterText(edit_row_, edit_col_, text);
  viewport()->update();
}

void SpreadsheetView::CancelEdit() {
  if (!editing_) return;
  closing_editor_ = true;
  editing_ = false;
  const bool had_focus = editor_->hasFocus();
  editor_->hide();
  closing_editor_ = false;
  if (had_focus) setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

bool SpreadsheetView::EditorKey(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CommitEdit();
      MoveActive(shift ? -1 : 1, 0, false);
      return true;
    case Qt::Key_Tab:
      CommitEdit();
      MoveActive(0, 1, false);
      return true;
    case Qt::Key_Backtab:
      CommitEdit();
      MoveActive(0, -1, false);
      return true;
    case Qt::Key_Escape:
      CancelEdit();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      CommitEdit();
      MoveActive(e->key() == Qt::Key_Up ? -1 : 1, 0, false);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (!enter_mode_) return false;
      CommitEdit();
      MoveActive(0, e->key() == Qt::Key_Left ? -1 : 1, false);
      return true;
    default:
      return false;
  }
}

// Only the used part of the selection is visited, and an empty used part counts as success.
// Non-blank cells are collected first and cleared afterwards inside one batch, so no cell is
// cleared while ForEachCellIn is walking the cells.
bool SpreadsheetView::ClearSelectionContents() {
  sheet::Sheet* s = CurrentSheet();
  if (!s) return false;
  sheet::Range part = UsedPart(Selection());
  if (!part.IsValid()) return true;
  if (!RangeEditable(part)) {
    QApplication::beep();
    return false;
  }
  std::vector<sheet::CellRef> filled;
  s->ForEachCellIn(part, [&](int row, int col, const sheet::Cell& cell) {
    if (!cell.IsBlank()) filled.push_back({active_sheet_, row, col});
  });
  sheet::Batch batch(*book_);
  for (const sheet::CellRef& c : filled) s->ClearCell(c.row, c.col);
  return true;
}

}  // namespace mbtq::gui
