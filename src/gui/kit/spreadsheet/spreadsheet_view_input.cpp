// The spreadsheet view's selection and input: the active cell with the merged-area rule,
// extending the selection, keyboard navigation over hidden rows and columns, mouse presses
// on cells and headers, the wheel.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace mbtq::gui {

// ---------------------------------------------------------------- selection

int SpreadsheetView::ActiveRow() const { return CurrentSheet() ? State().row : -1; }
// Without a current sheet, both ActiveRow and ActiveCol return -1.
int SpreadsheetView::ActiveCol() const { return CurrentSheet() ? State().col : -1; }

sheet::CellRef SpreadsheetView::ActiveCell() const {
  return {active_sheet_, ActiveRow(), ActiveCol()};
}

sheet::Range SpreadsheetView::Selection() const {
  return CurrentSheet() ? State().selection : sheet::Range{};
}

// The loop repeats until a full pass over the merges grows nothing, because covering one merge can
// make the range touch another. Rows and columns here are 0-based. Range (0,0) with merges
// (0,0)-(1,1) and (1,1)-(2,2) grows to (0,0)-(1,1), then to (0,0)-(2,2), and the next pass ends
// the loop.
sheet::Range SpreadsheetView::CoverMerges(sheet::Range range) const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return range;
  for (bool grown = true; grown;) {
    grown = false;
    for (const sheet::Range& m : s->merges()) {
      if (!m.Intersects(range)) continue;
      sheet::Range u = range.Union(m);
      if (u != range) {
        range = u;
        grown = true;
      }
    }
  }
  return range;
}

// The cell is clamped and snapped to its merge's top-left, and the selection collapses to that
// cell widened over merges. The accessible focus and ActiveCellChanging fire only when the anchor
// actually moves.
void SpreadsheetView::Activate(int row, int col, bool scroll) {
  sheet::Sheet* s = CurrentSheet();
  if (!s) return;
  row = std::clamp(row, 0, sheet::kMaxRows - 1);
  col = std::clamp(col, 0, sheet::kMaxColumns - 1);
  sheet::CellRef top_left = s->MergeTopLeft(row, col);
  SheetState& st = State();
  const bool moved = st.row != top_left.row || st.col != top_left.col;
  st.row = top_left.row;
  st.col = top_left.col;
  st.cursor = {active_sheet_, top_left.row, top_left.col};
  st.selection = CoverMerges({top_left.row, top_left.col, top_left.row, top_left.col});
  if (scroll) ScrollToCell(st.row, st.col);
  viewport()->update();
  if (moved) {
    AccessibleFocus();
    emit ActiveCellChanging(st.row, st.col);
  }
}

void SpreadsheetView::SetActiveCell(int row, int col) {
  CommitEdit();
  Activate(row, col, true);
}

void SpreadsheetView::SelectRange(const sheet::Range& range) {
  if (!CurrentSheet() || !range.IsValid()) return;
  CommitEdit();
  // Activate resets the selection to the anchor's merge area. The union below keeps that area, and
  // the cursor at the far corner is where a Shift move continues from.
  Activate(range.top, range.left, true);
  SheetState& st = State();
  st.selection = CoverMerges(range.Union(st.selection));
  st.cursor = {active_sheet_, range.bottom, range.right};
  viewport()->update();
}

// Every sheet's state returns to the top-left cell, and a merge at (0,0) becomes the whole initial
// selection. The initial scroll is placed only for the current sheet.
void SpreadsheetView::ResetSelections() {
  CancelEdit();
  if (!book_) return;
  int keep = active_sheet_;
  for (int i = 0; i < static_cast<int>(states_.size()); ++i) {
    states_[i] = SheetState{};
    sheet::CellRef tl = book_->GetSheet(i).MergeTopLeft(0, 0);
    states_[i].row = tl.row;
    states_[i].col = tl.col;
    states_[i].selection = {tl.row, tl.col, tl.row, tl.col};
    if (const sheet::Range* m = book_->GetSheet(i).MergeAt(0, 0)) states_[i].selection = *m;
  }
  active_sheet_ = keep;
  if (CurrentSheet()) {
    PlaceInitialScroll(State());
  }
  viewport()->update();
}

// The anchor (st.row, st.col) stays put and only the cursor moves. The selection is the rectangle
// between them, widened over merges.
void SpreadsheetView::ExtendTo(int row, int col) {
  if (!CurrentSheet()) return;
  SheetState& st = State();
  row = std::clamp(row, 0, sheet::kMaxRows - 1);
  col = std::clamp(col, 0, sheet::kMaxColumns - 1);
  st.cursor = {active_sheet_, row, col};
  sheet::Range r{std::min(st.row, row), std::min(st.col, col), std::max(st.row, row),
                 std::max(st.col, col)};
  st.selection = CoverMerges(r);
  ScrollToCell(row, col);
  viewport()->update();
}

void SpreadsheetView::MoveActive(int drow, int dcol, bool extend) {
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return;
  const SheetGeometry& g = Geometry();
  SheetState& st = State();
  // From the far side of the merged area the move starts in.
  sheet::Range from = extend
                          ? sheet::Range{st.cursor.row, st.cursor.col, st.cursor.row, st.cursor.col}
                          : sheet::Range{st.row, st.col, st.row, st.col};
  if (const sheet::Range* m = s->MergeAt(from.top, from.left)) from = *m;
  int row = extend ? st.cursor.row : st.row;
  int col = extend ? st.cursor.col : st.col;
  if (drow > 0) row = g.rows().Shown(std::min(from.bottom + drow, sheet::kMaxRows - 1), 1);
  if (drow < 0) row = g.rows().Shown(std::max(from.top + drow, 0), -1);
  if (dcol > 0) col = g.cols().Shown(std::min(from.right + dcol, sheet::kMaxColumns - 1), 1);
  if (dcol < 0) col = g.cols().Shown(std::max(from.left + dcol, 0), -1);
  // When no shown row or column lies in the moving direction, the move stops at the last shown one
  // (moving forward) or the first shown one (moving back).
  if (row < 0) row = drow > 0 ? g.rows().Shown(sheet::kMaxRows - 1, -1) : g.rows().Shown(0, 1);
  if (col < 0) col = dcol > 0 ? g.cols().Shown(sheet::kMaxColumns - 1, -1) : g.cols().Shown(0, 1);
  // The whole axis is hidden, so there is nowhere to move.
  if (row < 0 || col < 0) return;
  if (extend)
    ExtendTo(row, col);
  else
    Activate(row, col, true);
}

int SpreadsheetView::PageRows() const {
  // The page is the number of default-height rows that fit below the frozen part: a 600-pixel
  // viewport, frozen_bottom 22 and a default of 20 give 578/20 = 28 rows.
  int page = std::max(1, viewport()->height() - Layout().frozen_bottom());
  return std::max(1, page / std::max(1, Geometry().rows().default_size()));
}

bool SpreadsheetView::HandleNavigationKey(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_Up:
      MoveActive(-1, 0, shift);
      return true;
    case Qt::Key_Down:
      MoveActive(1, 0, shift);
      return true;
    case Qt::Key_Left:
      MoveActive(0, -1, shift);
      return true;
    case Qt::Key_Right:
      MoveActive(0, 1, shift);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      MoveActive(shift ? -1 : 1, 0, false);
      return true;
    case Qt::Key_Tab:
      MoveActive(0, 1, false);
      return true;
    case Qt::Key_Backtab:
      MoveActive(0, -1, false);
      return true;
    case Qt::Key_PageDown:
      MoveActive(PageRows(), 0, shift);
      return true;
    case Qt::Key_PageUp:
      MoveActive(-PageRows(), 0, shift);
      return true;
    case Qt::Key_Home: {
      const SheetGeometry& g = Geometry();
      // Home goes to the first shown column of the current row; Ctrl+Home also goes to the first
      // shown row.
      int row = ctrl ? g.rows().Shown(0, 1) : State().row;
      Activate(row, g.cols().Shown(0, 1), true);
      return true;
    }
    case Qt::Key_End:
      // Only Ctrl+End is handled, moving to the used range's bottom-right corner. Plain End
      // returns false and goes on to the text and base handling.
      if (ctrl) {
        sheet::Range used = CurrentSheet()->UsedRange();
        if (used.IsValid()) Activate(used.bottom, used.right, true);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- mouse and keys

void SpreadsheetView::mousePressEvent(QMouseEvent* e) {
  // The right button does not return here. After this step it reaches the base class below,
  // because it is not the left button.
  if (CurrentSheet() && e->button() == Qt::RightButton) {
    // A context menu acts on the selection; outside it the cell under the mouse is selected.
    ScreenLayout layout = Layout();
    QPoint pos = e->position().toPoint();
    int row = layout.RowAtY(pos.y()), col = layout.ColumnAtX(pos.x());
    // A right press inside the selection keeps the selection for the menu.
    if (row >= 0 && col >= 0 && !State().selection.Contains(row, col)) {
      CommitEdit();
      Activate(row, col, false);
    }
  }
  if (!CurrentSheet() || e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  CommitEdit();
  setFocus(Qt::MouseFocusReason);
  ScreenLayout layout = Layout();
  QPoint pos = e->position().toPoint();
  HeaderHit hit = HitHeaders(layout, pos);
  if (hit.kind != HeaderHit::kNone) {
    // Whole rows or columns: the active cell is the first one on screen among them.
    drag_ = Drag::kHeaders;
    drag_header_ = hit;
    // For a header press, the other coordinate is the first row or column shown just past the
    // header. For the corner both come from there, and -1 from an empty layout becomes 0 below.
    int row = hit.kind == HeaderHit::kRow ? hit.index : layout.RowAtY(layout.header_height());
    int col = hit.kind == HeaderHit::kColumn ? hit.index : layout.ColumnAtX(layout.header_width());
    Activate(std::max(row, 0), std::max(col, 0), false);
    // Set after Activate, which would otherwise collapse the selection to one cell.
    State().selection = HeaderSelection(hit, hit);
    viewport()->update();
    return;
  }
  int row = layout.RowAtY(pos.y()), col = layout.ColumnAtX(pos.x());
  if (row < 0 || col < 0) return;
  drag_ = Drag::kCells;
  if (e->modifiers() & Qt::ShiftModifier)
    ExtendTo(row, col);
  else
    Activate(row, col, true);
}

void SpreadsheetView::mouseMoveEvent(QMouseEvent* e) {
  if (drag_ == Drag::kNone || !(e->buttons() & Qt::LeftButton) || !CurrentSheet()) return;
  QPoint pos = e->position().toPoint();
  // Dragging past the edge scrolls on.
  QScrollBar* v = verticalScrollBar();
  // Each move event past the bottom or right edge scrolls one single step.
  if (pos.y() >= viewport()->height()) v->setValue(v->value() + v->singleStep());
  if (pos.x() >= viewport()->width()) h_bar_->setValue(h_bar_->value() + h_bar_->singleStep());
  ScreenLayout layout = Layout();
  // Clamping keeps the point in the cell area, so dragging over a header maps to the first shown
  // row or column.
  int y = std::clamp(pos.y(), layout.header_height(), std::max(0, viewport()->height() - 1));
  int x = std::clamp(pos.x(), layout.header_width(), std::max(0, viewport()->width() - 1));
  int row = layout.RowAtY(y), col = layout.ColumnAtX(x);
  if (drag_ == Drag::kHeaders) {
    HeaderHit to = drag_header_;
    to.index = drag_header_.kind == HeaderHit::kColumn ? col : row;
    // A corner drag keeps the whole sheet selected, and a position with no row or column leaves
    // the selection unchanged.
    if (to.index < 0 || drag_header_.kind == HeaderHit::kCorner) return;
    State().selection = HeaderSelection(drag_header_, to);
    viewport()->update();
    return;
  }
  if (row >= 0 && col >= 0) ExtendTo(row, col);
}

void SpreadsheetView::mouseReleaseEvent(QMouseEvent* e) {
  drag_ = Drag::kNone;
  QAbstractScrollArea::mouseReleaseEvent(e);
}

void SpreadsheetView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!CurrentSheet() || e->button() != Qt::LeftButton) return;
  ScreenLayout layout = Layout();
  QPoint pos = e->position().toPoint();
  int row = layout.RowAtY(pos.y()), col = layout.ColumnAtX(pos.x());
  if (row < 0 || col < 0) return;
  Activate(row, col, true);
  // Passing replace=false loads the cell's current content into the editor.
  BeginEdit({}, false);
}

void SpreadsheetView::wheelEvent(QWheelEvent* e) {
  // Sideways wheels and Shift+wheel move the columns.
  if (e->angleDelta().x() != 0 || (e->modifiers() & Qt::ShiftModifier)) {
    int delta = e->angleDelta().x() != 0 ? e->angleDelta().x() : e->angleDelta().y();
    // A delta of 120 moves three single steps, and a positive delta lowers the value. The integer
    // division comes first, so an event below 120 moves nothing.
    h_bar_->setValue(h_bar_->value() - delta / 120 * 3 * h_bar_->singleStep());
    e->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(e);
}

void SpreadsheetView::keyPressEvent(QKeyEvent* e) {
  if (!CurrentSheet()) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  if (e->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    Paste();
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    // Select-all changes only the selection, not the active cell or the cursor.
    State().selection = {0, 0, sheet::kMaxRows - 1, sheet::kMaxColumns - 1};
    viewport()->update();
    return;
  }
  if (e->key() == Qt::Key_Delete) {
    ClearSelectionContents();
    return;
  }
  if (e->key() == Qt::Key_F2) {
    BeginEdit({}, false);
    return;
  }
  if (HandleNavigationKey(e)) return;
  const QString text = e->text();
  // Printable text without Ctrl, Alt or Meta opens the editor in replace mode, starting with the
  // typed character.
  const bool command = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!command && !text.isEmpty() && text.at(0).isPrint()) {
    BeginEdit(text, true);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

bool SpreadsheetView::focusNextPrevChild(bool next) {
  // With a sheet shown, returning false keeps Tab and Backtab from moving focus away. The key
  // events then reach keyPressEvent, which moves the active cell instead.
  return CurrentSheet() ? false : QAbstractScrollArea::focusNextPrevChild(next);
}

bool SpreadsheetView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    // Keys that EditorKey handles are consumed. A focus loss commits unless the view is hiding the
    // editor itself.
    if (event->type() == QEvent::KeyPress && EditorKey(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::FocusOut && editing_ && !closing_editor_) CommitEdit();
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace mbtq::gui
