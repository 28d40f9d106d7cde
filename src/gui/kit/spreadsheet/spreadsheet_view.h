// The spreadsheet control over a sheet::Workbook: sheet tabs, cells painted by style,
// merged areas, frozen panes, headers, selection, typing that respects sheet protection,
// clipboard ranges as tab-separated text, and the events the workbook windows build on.
// Only what is on screen is read from the model, so long sheets scroll as fast as short ones.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "core/sheet/cell_address.h"
#include "core/sheet/workbook.h"
#include "gui/kit/spreadsheet/spreadsheet_view_headers.h"
#include "gui/kit/spreadsheet/spreadsheet_view_model.h"
#include "gui/kit/spreadsheet/spreadsheet_view_paint.h"

class QLineEdit;
class QScrollBar;
class QTabBar;

namespace mbtq::gui {

class SpreadsheetView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit SpreadsheetView(QWidget* parent = nullptr);
  ~SpreadsheetView() override;

  // --- the workbook (shared: the view keeps it alive while it shows it) ---
  void SetWorkbook(std::shared_ptr<sheet::Workbook> book);
  sheet::Workbook* workbook() const { return book_.get(); }
  // The active sheet, or nullptr without a workbook.
  sheet::Sheet* CurrentSheet() const;

  // --- sheets: tabs list the visible ones only ---
  int ActiveSheet() const { return active_sheet_; }
  // False for an index out of range or a hidden sheet.
  bool SetActiveSheet(int index);
  QTabBar* SheetTabs() const { return tabs_; }

  // --- active cell and selection of the active sheet (0-based) ---
  int ActiveRow() const;
  int ActiveCol() const;
  sheet::CellRef ActiveCell() const;
  sheet::Range Selection() const;
  // A cell inside a merged area activates the area's top-left cell; the cell is scrolled
  // into view and ActiveCellChanging follows when the active cell moved.
  void SetActiveCell(int row, int col);
  // Selects `range` (grown to whole merged areas) with its top-left cell active.
  void SelectRange(const sheet::Range& range);
  // Every sheet back to its first cell and its first scroll position, without events.
  void ResetSelections();

  // --- geometry ---
  // The cell (a merged area as a whole) in this widget's coordinates; empty when its row or
  // column is hidden.
  QRect CellRect(int row, int col) const;
  // The same in the coordinates of `target` (the parent of an editor laid over the cell).
  QRect CellRectIn(const QWidget* target, int row, int col) const;
  void ScrollToCell(int row, int col);

  // --- display options ---
  // Zero numbers show as empty cells when off (a sheet may also say so itself).
  void SetShowZeroValues(bool on);
  bool ShowZeroValues() const { return show_zero_values_; }
  void SetShowHeaders(bool on);
  bool ShowHeaders() const { return show_headers_; }
  void SetLockedOverlayColor(const QColor& color);
  void SetFrozenLineColor(const QColor& color);
  // The text a cell shows on screen.
  QString CellText(int row, int col) const;

  // --- typing (protection enforced) ---
  // False for a locked cell of a protected sheet.
  bool CanEdit(int row, int col) const;
  // What the clerk's typing does: numbers become numbers, "=..." a formula, "" empties the
  // cell. Refused (false, nothing written) where CanEdit is false.
  bool EnterText(int row, int col, const QString& text);
  // Opens the in-cell editor on the active cell; false (and a beep) when it is locked.
  bool BeginEdit(const QString& initial, bool replace);
  bool IsEditing() const { return editing_; }
  void CommitEdit();
  void CancelEdit();
  QLineEdit* Editor() const { return editor_; }

  // --- clipboard: rectangular ranges as tab-separated text ---
  // The selection (cut to the used part of the sheet) as shown.
  void CopySelection() const;
  // Pastes at the selection's top-left cell, selects the pasted rectangle and writes it in
  // one batch (one DataChanged). False when the clipboard holds no text, the rectangle
  // leaves the sheet, or a target cell is locked on a protected sheet.
  bool Paste();

  // --- batches and the data-changed event ---
  // Nestable; DataChanged for everything in between is delivered once at the outermost end.
  void BeginUpdate();
  void EndUpdate();
  // While detached (nestable), changes are not reported at all.
  void DetachDataChanged() { ++detached_; }
  void AttachDataChanged();
  bool DataChangedAttached() const { return detached_ == 0; }

  // Memory the view holds for the sheet on screen (geometry and style caches), in bytes.
  size_t ViewBytes() const;

  // Moves whenever what the view shows may have changed (any model change, another workbook
  // or sheet): lets readers keep what they derived from the content until then.
  uint64_t ContentSerial() const { return content_serial_; }

 signals:
  // The active cell changed (the top-left cell of a merged area).
  void ActiveCellChanging(int row, int col);
  void ActiveSheetChanged(int sheet);
  // Values changed on `sheet` inside `rect` (one event per batch).
  void DataChanged(int sheet, const mbtq::sheet::Range& rect);
  // The cells moved on screen: widgets laid over a cell follow it.
  void Scrolled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab moves the active cell, not the focus.
  bool focusNextPrevChild(bool next) override;

 private:
  struct SheetState {
    int row = 0;
    int col = 0;
    sheet::Range selection{0, 0, 0, 0};
    sheet::CellRef cursor;  // the moving corner while a selection is extended
    int scroll_x = 0;
    int scroll_y = 0;
    bool placed = false;  // scroll position taken from the sheet's own view
  };

  // --- model (spreadsheet_view.cpp) ---
  void OnModelChanged(const sheet::ChangeRect& rect);
  void AccessibleModelChange(const sheet::ChangeRect& rect);
  void AccessibleFocus();
  void AccessibleReset();
  void RebuildTabs();
  void OnTabChanged(int tab);
  SheetState& State();
  const SheetState& State() const;
  void MeasureFont();
  const SheetGeometry& Geometry() const;
  ScreenLayout Layout() const;
  int HeaderWidth() const;
  int HeaderHeight() const;
  bool HeadersShown() const;
  int ExtentRows() const;
  int ExtentCols() const;
  void Relayout();
  void ScheduleRelayout();
  void PlaceBottomBar();
  void PlaceInitialScroll(SheetState& state);
  QRect CellViewportRect(int row, int col) const;

  // --- selection and input (spreadsheet_view_input.cpp) ---
  sheet::Range CoverMerges(sheet::Range range) const;
  void Activate(int row, int col, bool scroll);
  void ExtendTo(int row, int col);
  void MoveActive(int drow, int dcol, bool extend);
  int PageRows() const;
  bool HandleNavigationKey(QKeyEvent* event);

  // --- editing (spreadsheet_view_editing.cpp) ---
  void PlaceEditor();
  bool EditorKey(QKeyEvent* event);
  bool ClearSelectionContents();
  // False when `range` holds a locked cell and the sheet is protected.
  bool RangeEditable(const sheet::Range& range) const;
  // The used part of the sheet inside `range`: what copying or clearing it touches.
  sheet::Range UsedPart(const sheet::Range& range) const;

  std::shared_ptr<sheet::Workbook> book_;
  int listener_ = 0;
  int active_sheet_ = -1;
  std::vector<SheetState> states_;

  mutable SheetGeometry geometry_;
  mutable bool geometry_dirty_ = true;
  int seen_rows_ = 0;  // how far writes reached since the geometry was built
  int seen_cols_ = 0;
  bool relayout_pending_ = false;
  bool restore_scroll_ = false;  // the active sheet's scroll position waits to be applied
  ViewMetrics metrics_;
  mutable StyleLooks looks_;
  PaintOptions paint_options_;
  HeaderLook header_look_;
  bool show_zero_values_ = true;
  bool show_headers_ = true;

  QTabBar* tabs_ = nullptr;
  QScrollBar* h_bar_ = nullptr;
  bool updating_tabs_ = false;
  int detached_ = 0;
  int update_depth_ = 0;
  uint64_t content_serial_ = 0;

  enum class Drag { kNone, kCells, kHeaders };
  Drag drag_ = Drag::kNone;
  HeaderHit drag_header_;

  QLineEdit* editor_ = nullptr;
  bool editing_ = false;
  bool closing_editor_ = false;
  bool enter_mode_ = false;  // typing replaced the cell: arrows leave the editor
  QString edit_initial_;
  int edit_row_ = 0;
  int edit_col_ = 0;
};

}  // namespace mbtq::gui
