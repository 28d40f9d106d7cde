/*
 * Presents a SpreadsheetView to assistive tools as a table. An installed factory creates one
 * SpreadsheetAccessible per view, which reports a bounded extent of rows and columns and creates a
 * CellAccessible for each cell on demand. Cells are registered with QAccessible and cached in
 * cells_ by a packed row/column key, so asking again returns the same interface until ClearCells
 * drops them. Each cell reads its text, selection and focus live from the view through a guarded
 * pointer. Writes go through the view's EnterText and beep when refused.
 */
#include "gui/kit/spreadsheet/spreadsheet_accessible.h"

#include <QAccessibleTableCellInterface>
#include <QApplication>

#include "core/sheet/cell_address.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace mbtq::gui {
namespace {

// One cell of the table; it reads the view each time, so it never shows stale text.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleValueInterface,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  // view_ is a QPointer, so a cell that outlives its view reports itself invalid.
  CellAccessible(SpreadsheetAccessible* table, int row, int col)
      : table_(table), view_(table->View()), row_(row), col_(col) {}

  // A cell is invalid when the view is gone or has no workbook, and every reader then returns an
  // empty result.
  bool isValid() const override { return !view_.isNull() && view_->workbook() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return table_->window(); }
  QAccessibleInterface* parent() const override { return table_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::Cell; }

  // Name is the cell address, Value is the shown text, and Description is the formula with a
  // leading "=", or empty when the cell has none.
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name:
        return Q(sheet::CellName(row_, col_));
      case QAccessible::Value:
        return view_->CellText(row_, col_);
      case QAccessible::Description: {
        const sheet::Sheet* s = view_->CurrentSheet();
        const sheet::Cell* cell = s ? s->Find(row_, col_) : nullptr;
        return cell && cell->HasFormula() ? Q("=" + cell->formula) : QString();
      }
      default:
        return {};
    }
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value) Write(text);
  }

  // CellRect is in view coordinates and is mapped here to screen coordinates. An empty rect gives
  // an empty result, which state() reports as invisible.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->CellRect(row_, col_);
    if (local.isEmpty()) return {};
    return QRect(view_->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    // The cell counts as focused only when it is the active cell and the view itself has focus.
    s.focused = view_->ActiveRow() == row_ && view_->ActiveCol() == col_ && view_->hasFocus();
    s.readOnly = !Writable();
    s.editable = !s.readOnly;
    if (rect().isEmpty()) s.invisible = true;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    // The editable-text interface is offered only while the cell is writable, so tools see locked
    // cells as not editable.
    if (t == QAccessible::EditableTextInterface && Writable())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override {
    if (!isValid()) return false;
    const sheet::Range sel = view_->Selection();
    // The selection bounds are inclusive on all four sides.
    return row_ >= sel.top && row_ <= sel.bottom && col_ >= sel.left && col_ <= sel.right;
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return table_; }

  // QAccessibleValueInterface: the cell's text as the value, written as typed.
  QVariant currentValue() const override { return text(QAccessible::Value); }
  void setCurrentValue(const QVariant& value) override { Write(value.toString()); }
  QVariant maximumValue() const override { return {}; }
  QVariant minimumValue() const override { return {}; }
  QVariant minimumStepSize() const override { return {}; }

  // QAccessibleTextInterface: the shown text, read only as a whole line.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // An end below 0 means up to the end of the text. For example, text "abcdef" with start 2 and
  // end 4 gives "cd".
  QString text(int start, int end) const override {
    return text(QAccessible::Value).mid(start, end < 0 ? -1 : end - start);
  }
  int characterCount() const override { return text(QAccessible::Value).size(); }
  QRect characterRect(int) const override { return rect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  // QAccessibleEditableTextInterface: any edit replaces the cell's text, as typing over it.
  void deleteText(int start, int end) override {
    QString now = text(QAccessible::Value);
    Write(now.remove(start, end - start));
  }
  void insertText(int offset, const QString& inserted) override {
    // Every edit rebuilds the whole text and writes it back as one entry. For example, "abc" with
    // insertText(1, "X") writes "aXbc".
    QString now = text(QAccessible::Value);
    Write(now.insert(offset, inserted));
  }
  void replaceText(int start, int end, const QString& replacement) override {
    QString now = text(QAccessible::Value);
    Write(now.replace(start, end - start, replacement));
  }

 private:
  // Locked cells of a protected sheet and the hidden parts of a merged area refuse, with the
  // beep a refused keystroke gets.
  bool Writable() const {
    // Only the top-left cell of a merged area takes text. In a merge spanning rows 1-2 and columns
    // 1-2, cell (1,2) maps to top-left (1,1) and refuses.
    const sheet::Sheet* s = view_->CurrentSheet();
    if (s == nullptr || !view_->CanEdit(row_, col_)) return false;
    const sheet::CellRef top_left = s->MergeTopLeft(row_, col_);
    return top_left.row == row_ && top_left.col == col_;
  }
  void Write(const QString& text) {
    if (!isValid()) return;
    // An invalid cell ignores the write without a sound. A valid cell beeps when it is not
    // writable or the view rejects the text.
    if (!Writable() || !view_->EnterText(row_, col_, text)) QApplication::beep();
  }

  SpreadsheetAccessible* table_;
  QPointer<SpreadsheetView> view_;
  int row_;
  int col_;
};

// The row goes in the high 32 bits and the column in the low 32. For example, row 3 and column 5
// give 3<<32 | 5 = 12884901893. cellAt rejects negative values before building a key.
qint64 CellKey(int row, int col) { return (static_cast<qint64>(row) << 32) | col; }

// The factory answers only for a widget whose class name matches exactly. It returns null for
// anything else, leaving that object to other factories.
QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("mbtq::gui::SpreadsheetView") && object && object->isWidgetType())
    return new SpreadsheetAccessible(static_cast<SpreadsheetView*>(object));
  return nullptr;
}

}  // namespace

SpreadsheetAccessible::SpreadsheetAccessible(SpreadsheetView* view)
    : QAccessibleWidget(view, QAccessible::Table) {}

SpreadsheetAccessible::~SpreadsheetAccessible() { ClearCells(); }

void SpreadsheetAccessible::InstallFactory() {
  // The static flag keeps the factory from being installed twice.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

SpreadsheetView* SpreadsheetAccessible::View() const {
  return static_cast<SpreadsheetView*>(widget());
}

void* SpreadsheetAccessible::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

// The used part of the sheet, one blank row below it and the active cell: blank template rows
// stay out, so a client that walks every child is not sent thousands of empty cells, yet the
// next row to fill can be written without moving the active cell there first.
sheet::Range SpreadsheetAccessible::Extent() const {
  const sheet::Sheet* s = View()->CurrentSheet();
  if (s == nullptr) return sheet::Range{0, 0, -1, -1};
  // The used range is recomputed only when the view's content serial changes, so repeated row and
  // column counts stay cheap. For example, with used rows 0-9, used columns 0-3 and active cell
  // (20,1), the bottom becomes 10 and then 20, and the right stays 3. That gives 21 rows and 4
  // columns. An empty sheet with the active cell at (0,0) gives a single cell.
  if (!used_known_ || used_serial_ != View()->ContentSerial()) {
    used_ = s->CellCount() == 0 ? sheet::Range{0, 0, -1, -1} : s->UsedRange();
    used_serial_ = View()->ContentSerial();
    used_known_ = true;
  }
  sheet::Range extent = used_.IsValid() ? used_ : sheet::Range{0, 0, -1, -1};
  if (used_.IsValid()) extent.bottom = std::min(extent.bottom + 1, sheet::kMaxRows - 1);
  extent.top = 0;
  extent.left = 0;
  extent.bottom = std::max(extent.bottom, View()->ActiveRow());
  extent.right = std::max(extent.right, View()->ActiveCol());
  return extent;
}

int SpreadsheetAccessible::rowCount() const { return Extent().bottom + 1; }

int SpreadsheetAccessible::columnCount() const { return Extent().right + 1; }

// Children are every cell of the extent, rows times columns.
int SpreadsheetAccessible::childCount() const { return rowCount() * columnCount(); }

// Cells outside the extent give null. A new cell is handed to QAccessible by registration, and
// only its id is kept, so later calls look the interface up by id.
QAccessibleInterface* SpreadsheetAccessible::cellAt(int row, int column) const {
  const sheet::Range extent = Extent();
  if (row < 0 || column < 0 || row > extent.bottom || column > extent.right) return nullptr;
  const qint64 key = CellKey(row, column);
  if (auto it = cells_.constFind(key); it != cells_.constEnd())
    return QAccessible::accessibleInterface(*it);
  auto* cell = new CellAccessible(const_cast<SpreadsheetAccessible*>(this), row, column);
  cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

QAccessibleInterface* SpreadsheetAccessible::child(int index) const {
  const int cols = columnCount();
  if (cols == 0 || index < 0) return nullptr;
  // Children are numbered row by row. With 4 columns, index 9 is row 2, column 1.
  return cellAt(index / cols, index % cols);
}

int SpreadsheetAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Only this table's own cells get an index. The index uses the current column count, so it
  // matches child() only while the extent stays the same.
  if (child == nullptr || child->parent() != this) return -1;
  auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
  return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
}

QAccessibleInterface* SpreadsheetAccessible::childAt(int x, int y) const {
  const QPoint local = View()->mapFromGlobal(QPoint(x, y));
  // The row is found from the rect of its first column, skipping rows whose rect is empty, and
  // then that row's columns are scanned. The search is linear over the whole extent.
  for (int r = 0; r < rowCount(); ++r) {
    const QRect row_rect = View()->CellRect(r, 0);
    if (row_rect.isEmpty() || local.y() < row_rect.top() || local.y() > row_rect.bottom()) continue;
    for (int c = 0; c < columnCount(); ++c)
      if (View()->CellRect(r, c).contains(local)) return cellAt(r, c);
  }
  return nullptr;
}

QString SpreadsheetAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    const QString name = View()->accessibleName();
    const sheet::Sheet* s = View()->CurrentSheet();
    // The widget's accessible name is joined with the sheet caption, as in "Ledger - Sheet1". With
    // no name only the caption is used, and with no sheet only the name.
    return s ? (name.isEmpty() ? Q(s->caption()) : name + " - " + Q(s->caption())) : name;
  }
  return QAccessibleWidget::text(t);
}

int SpreadsheetAccessible::selectedCellCount() const { return selectedCells().size(); }

QList<QAccessibleInterface*> SpreadsheetAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  const sheet::Range sel = View()->Selection();
  // Only the part of the selection that lies inside the extent is reported.
  for (int r = sel.top; r <= sel.bottom && r < rowCount(); ++r)
    for (int c = sel.left; c <= sel.right && c < columnCount(); ++c)
      if (QAccessibleInterface* cell = cellAt(r, c)) cells.append(cell);
  return cells;
}

QString SpreadsheetAccessible::columnDescription(int column) const {
  return Q(sheet::ColumnName(column));
}

// Rows are described 1-based, so row 0 is "1".
QString SpreadsheetAccessible::rowDescription(int row) const { return QString::number(row + 1); }

void SpreadsheetAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
  // DataChanged keeps the cached cells, since they read the view live. Every other kind of change
  // drops them, so cells are not reused at old positions.
  if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) ClearCells();
}

void SpreadsheetAccessible::ClearCells() {
  // Deleting by id unregisters each cell and frees it.
  for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
  cells_.clear();
}

}  // namespace mbtq::gui
