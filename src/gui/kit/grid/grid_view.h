// The data grid over an in-memory table: editable or read-only cells, tick-box columns that
// toggle on click, drop-down pick lists, one footer row of sums, counts and fixed texts, bold
// titles that act as buttons, per-column filters and a search panel, a frozen first column,
// record numbers, a record navigator and a row colour hook. It is also the MessageGrid of record
// checks.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/grid_schema.h"
#include "core/db/mem_table.h"
#include "gui/kit/grid/grid_view_model.h"

namespace mbtq::gui {

class GridDelegate;
class GridFooter;
class GridFilterBar;
class GridNavigator;

// The table view of the grid; keeps the cursor out from under the frozen columns.
class GridTableView : public QTableView {
  Q_OBJECT
 public:
  using QTableView::QTableView;
  void SetFrozenWidth(int width) { frozen_width_ = width; }
  // Writes an open editor's text into the model and closes it.
  void CommitOpenEditor();
  // The height the row's shown cells ask for.
  int RowSizeHint(int row) const { return sizeHintForRow(row); }

 protected:
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  int frozen_width_ = 0;
};

class GridView : public QWidget, public db::MessageGridPort {
  Q_OBJECT
 public:
  explicit GridView(QWidget* parent = nullptr);
  ~GridView() override;

  // The table is not owned; it must outlive the grid or be detached with SetTable(nullptr).
  void SetTable(db::MemTable* table);
  db::MemTable* Table() const { return model_->Table(); }

  // Columns.
  void SetColumns(std::vector<GridColumn> columns);
  // One column per field: caption = display name, display format by the field's kind.
  void BuildDefaultColumns();
  void ClearColumns() { SetColumns({}); }
  const std::vector<GridColumn>& Columns() const { return model_->Columns(); }
  int ColumnCount() const { return static_cast<int>(Columns().size()); }
  void SetColumn(int column, GridColumn value);
  int ColumnOfField(const QString& field) const;
  void MoveColumn(int from, int to);
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);

  // Options.
  void SetReadOnly(bool on);
  bool ReadOnly() const { return model_->ReadOnly(); }
  // In-place editing of cells; tick boxes toggle either way unless the grid is read-only.
  void SetInPlaceEditing(bool on);
  void SetRowHeight(int height);
  int RowHeight() const;
  // Rows take the height their wrapped texts need (for small grids: every row is measured).
  void SetRowsGrowWithText(bool on);
  void SetFrozenColumns(int count);
  int FrozenColumns() const { return frozen_; }
  void SetRecordNumbers(bool on, int step = 1);
  void SetTitleBold(bool on);
  void SetSearchPanel(bool on);
  void SetFilterRow(bool on);
  void SetFooterVisible(bool on);
  bool FooterVisible() const;
  // The first / prior / next / last buttons under the rows.
  void SetNavigator(bool on);
  GridNavigator* Navigator() const { return navigator_; }
  void SetFooterColors(QColor background, QColor text, bool bold);
  void SetRowColorHook(GridModel::RowColorHook hook);
  // Columns take the width of their content (titles included).
  void FitColumnsToContent();
  // Columns keep their proportions and together fill the grid's width, also after resizes.
  void SetAutoFitColWidths(bool on);

  // Filters: a cell matches a column filter when its shown text contains the filter text;
  // a record matches the search text when any shown cell contains it (letters in any case).
  void SetColumnFilter(int column, const QString& text);
  QString ColumnFilter(int column) const;
  void SetSearchText(const QString& text);
  QString SearchText() const;
  void ClearFilters();

  // What the grid shows.
  QString CellText(int row, int column) const;
  QString FooterText(int column) const;
  int CurrentColumn() const;
  void SetCurrentColumn(int column);
  // Posts the record being edited (an open cell editor first); false when the post is refused.
  bool PostEdits();
  // Toggles a tick box cell as a click does.
  void ToggleCheck(int row, int column);

  // The horizontal span of a column in the grid's coordinates (x, width); frozen columns stay
  // put, the others follow the horizontal scroll.
  std::pair<int, int> ColumnSpan(int column) const;
  int LeftOfColumns() const;

  GridTableView* View() const { return view_; }
  QTableView* FrozenView() const { return frozen_view_; }
  GridModel* Model() const { return model_; }
  QLineEdit* SearchEdit() const { return search_edit_; }
  QWidget* Footer() const;

  // MessageGridPort.
  std::string ColumnCaption(std::string_view field) const override;
  void FocusField(std::string_view field) override;

 signals:
  void TitleBtnClick(int column);
  void CurrentRecordChanged(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
  void OnTableCurrentChanged(int row);
  void ApplyFilters();
  void ApplyWidths();
  void UpdateFrozen();
  void UpdateStrips();
  void InvalidateFooter();
  void ScheduleRowFit();
  void UpdateNavigator();

  GridModel* model_;
  GridDelegate* delegate_;
  GridTableView* view_;
  QTableView* frozen_view_;
  QWidget* search_panel_;
  QLineEdit* search_edit_;
  GridFilterBar* filter_bar_;
  GridFooter* footer_;
  GridNavigator* navigator_;
  int frozen_ = 0;
  int last_column_ = 0;  // the cursor's column, kept across resets
  bool auto_fit_ = false;
  bool syncing_ = false;
  bool editing_ = true;
  bool grow_rows_ = false;
  bool row_fit_pending_ = false;
  std::vector<int> design_widths_;
  std::vector<QString> filters_;
  mutable std::vector<QString> footer_cache_;
  mutable bool footer_dirty_ = true;
};

}  // namespace mbtq::gui
