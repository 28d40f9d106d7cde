/*
 * Builds the grid widget from a GridTableView that shows a GridModel through a GridDelegate, plus
 * a second GridTableView laid over the left edge of the first. That overlay shows the first
 * frozen_ columns, shares the model, delegate and selection model, and mirrors the vertical
 * scroll. Model signals drive the footer, the row fitting, the navigator and the cursor. Every
 * column setter ends in SetColumns, which resets the model and then reapplies widths, filters and
 * the overlay. The view's cursor and the table's current record follow each other in both
 * directions, and syncing_ stops each direction from setting off the other. Resizes caught by the
 * event filter refit widths and reposition the overlay and strips.
 */
#include "gui/kit/grid/grid_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/decimal_text.h"
#include "core/base/messages.h"
#include "gui/kit/grid/grid_view_delegate.h"
#include "gui/kit/grid/grid_view_navigator.h"
#include "gui/kit/grid/grid_view_schema.h"
#include "gui/kit/grid/grid_view_strips.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

// Pixel height of a row until SetRowHeight changes it.
constexpr int kDefaultRowHeight = 24;
// Above this many rows, ScheduleRowFit skips measuring, so rows keep the default height.
constexpr int kMaxMeasuredRows = 2000;

// Validation messages of record checks go to the active work window.
void InstallMessageOwner() {
  GridRecordChecks().SetMessageOwner([] { return RefOf(CurrentWindow()); });
}

// Applied to both views so the overlay looks and behaves like the main view. Sections can't be
// moved, so header order always equals model column order; MoveColumn is the only way to reorder.
void SetupTable(QTableView* view) {
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setTextElideMode(Qt::ElideRight);
  view->setWordWrap(false);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* rows = view->verticalHeader();
  // Fixed mode lets only code change row heights: SetRowHeight, SetRowsGrowWithText and the row
  // fit.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(8);
  rows->setDefaultSectionSize(kDefaultRowHeight);
  rows->setDefaultAlignment(Qt::AlignCenter);
  QHeaderView* titles = view->horizontalHeader();
  titles->setSectionsClickable(true);
  titles->setHighlightSections(false);
  titles->setSectionsMovable(false);
  titles->setDefaultAlignment(Qt::AlignCenter);
  titles->setTextElideMode(Qt::ElideRight);
}

}  // namespace

// Acts only while the view is in editing state. Editors are direct children of the viewport; each
// visible one is committed and then closed with NoHint, so the cursor does not move on.
void GridTableView::CommitOpenEditor() {
  if (state() != QAbstractItemView::EditingState) return;
  for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible()) continue;
    commitData(child);
    closeEditor(child, QAbstractItemDelegate::NoHint);
  }
}

// After the normal scroll, a cell whose left edge lies under the frozen overlay is scrolled
// further left by the overlap. For example, with frozen width 100 and cell.left 40, the scroll
// value drops by 60, so the cell starts at the overlay's right edge.
void GridTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (frozen_width_ <= 0 || !index.isValid()) return;
  const QRect cell = visualRect(index);
  if (cell.left() < frozen_width_ && cell.right() >= 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozen_width_ - cell.left()));
  }
}

GridView::GridView(QWidget* parent) : QWidget(parent) {
  InstallMessageOwner();
  model_ = new GridModel(this);
  delegate_ = new GridDelegate(model_, this);
  view_ = new GridTableView(this);
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  SetupTable(view_);

  // Because the overlay is a child of view_, it is drawn over it, and UpdateFrozen places it in
  // view_ coordinates. The shared selection model gives both views one current cell.
  frozen_view_ = new GridTableView(view_);
  frozen_view_->setModel(model_);
  frozen_view_->setItemDelegate(delegate_);
  frozen_view_->setSelectionModel(view_->selectionModel());
  SetupTable(frozen_view_);
  // Keyboard focus stays on the main view; the overlay only shows columns and takes clicks.
  frozen_view_->setFocusPolicy(Qt::NoFocus);
  frozen_view_->verticalHeader()->hide();
  // Overlay widths are not resized by the user here; UpdateFrozen copies them from view_.
  frozen_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_view_->setFrameShape(QFrame::NoFrame);
  frozen_view_->hide();
  // Keeps the main viewport below the overlay so the frozen columns stay visible on top.
  view_->viewport()->stackUnder(frozen_view_);
  // Two-way sync of the vertical scroll. It does not loop, because setValue with an unchanged
  // value emits nothing.
  connect(frozen_view_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_view_->verticalScrollBar(),
          &QScrollBar::setValue);

  search_panel_ = new QWidget(this);
  auto* search_layout = new QHBoxLayout(search_panel_);
  search_layout->setContentsMargins(2, 2, 2, 2);
  search_layout->addWidget(new QLabel(QString::fromUtf8("查找："), search_panel_));
  search_edit_ = new QLineEdit(search_panel_);
  search_edit_->setClearButtonEnabled(true);
  search_edit_->setAccessibleName(QString::fromUtf8("查找"));
  search_layout->addWidget(search_edit_, 1);
  search_panel_->hide();

  // Each strip stays hidden until its setter turns it on.
  filter_bar_ = new GridFilterBar(this);
  filter_bar_->hide();
  footer_ = new GridFooter(this);
  footer_->hide();
  navigator_ = new GridNavigator(this);
  navigator_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(search_panel_);
  layout->addWidget(filter_bar_);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_);
  layout->addWidget(navigator_);

  // The table's current record moves the view's cursor.
  connect(model_, &GridModel::CurrentRecordChanged, this, &GridView::OnTableCurrentChanged);
  // Any data change marks the footer stale, refits row heights when growing rows are on, and
  // refreshes the navigator buttons.
  connect(model_, &GridModel::ValuesChanged, this, [this] {
    InvalidateFooter();
    ScheduleRowFit();
    UpdateNavigator();
  });
  connect(navigator_, &GridNavigator::MoveRequested, this, [this](GridNavigator::Move move) {
    db::MemTable* table = Table();
    if (!table || !table->Active()) return;
    // An open editor's text belongs to the record being left; the table posts it first.
    view_->CommitOpenEditor();
    // frozen_view_ is declared as a QTableView but is created as a GridTableView in the
    // constructor, so this cast holds.
    static_cast<GridTableView*>(frozen_view_)->CommitOpenEditor();
    switch (move) {
      case GridNavigator::Move::kFirst:
        table->First();
        break;
      case GridNavigator::Move::kPrior:
        table->Prior();
        break;
      case GridNavigator::Move::kNext:
        table->Next();
        break;
      case GridNavigator::Move::kLast:
        table->Last();
        break;
    }
    view_->setFocus();
  });
  connect(model_, &GridModel::ValueRefused, this, [](const QString& error) {
    base::ShowMsg(GridRecordChecks().MessageOwner(), error.toStdString());
  });
  // A reset rebuilds the header sections, so the overlay's hidden columns and widths are applied
  // again. The cursor is then re-synced from RecNo, or cleared with -1 when there is no table.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    UpdateFrozen();
    OnTableCurrentChanged(Table() ? Table()->RecNo() : -1);
  });
  // Cursor moves made by the user move the table's current record.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &GridView::OnViewCurrentChanged);
  // Title clicks from either header are passed on as TitleBtnClick with the model column.
  connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::TitleBtnClick);
  connect(frozen_view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &GridView::TitleBtnClick);
  // A column resize changes the overlay widths and the strip alignment. Wrapped rows are
  // remeasured because their height depends on width.
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    UpdateFrozen();
    UpdateStrips();
    ScheduleRowFit();
  });
  // The vertical header widens as record numbers gain digits, and that shifts the overlay's x
  // position.
  connect(view_->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] {
    UpdateFrozen();
    UpdateStrips();
  });
  // Horizontal scrolling moves the column-aligned strips.
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridView::UpdateStrips);
  // The frozen columns keep the rows of the main view.
  connect(view_->verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int size) { frozen_view_->setRowHeight(row, size); });
  connect(delegate_, &GridDelegate::ToggleRequested, this,
          [this](const QModelIndex& index) { ToggleCheck(index.row(), index.column()); });
  connect(search_edit_, &QLineEdit::textChanged, this, &GridView::ApplyFilters);
  // The index guard keeps a filter edit for a column beyond filters_ from writing out of range;
  // ApplyFilters still runs.
  connect(filter_bar_, &GridFilterBar::FilterEdited, this, [this](int column, const QString& t) {
    if (column < static_cast<int>(filters_.size())) filters_[column] = t;
    ApplyFilters();
  });
  // Both the view and its viewport are watched, so any resize reaches eventFilter.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  // Sets the first edit triggers; read-only is not yet on, so editing is enabled.
  SetInPlaceEditing(true);
}

// Clears the record checks' message grid only if it points here, so the checks never keep this
// destroyed grid.
GridView::~GridView() {
  db::TDBUnifyEvent& checks = GridRecordChecks();
  if (checks.MessageGrid() == this) checks.SetMessageGrid(nullptr);
}

// Filters start as one empty text per column of the new table. UpdateFrozen runs again after the
// model reset.
void GridView::SetTable(db::MemTable* table) {
  model_->SetTable(table);
  filters_.assign(Columns().size(), QString());
  filter_bar_->Clear();
  UpdateFrozen();
}

// Design widths are taken before the columns are moved into the model. Widths are applied before
// UpdateFrozen, because the overlay copies the widths view_ has just been given. A table that is
// filtered gets ApplyFilters again with the now empty texts.
void GridView::SetColumns(std::vector<GridColumn> columns) {
  design_widths_.clear();
  for (const GridColumn& column : columns) design_widths_.push_back(column.width);
  model_->SetColumns(std::move(columns));
  filters_.assign(Columns().size(), QString());
  filter_bar_->Rebuild(ColumnCount());
  if (Table() && Table()->Filtered()) ApplyFilters();
  ApplyWidths();
  UpdateFrozen();
  UpdateStrips();
}

// Boolean fields get 50 pixels, all other fields 100. With no table, the grid ends up with no
// columns.
void GridView::BuildDefaultColumns() {
  std::vector<GridColumn> columns;
  if (Table()) {
    for (const db::FieldDef& def : Table()->Fields()) {
      GridColumn column;
      column.field = Q(def.name);
      column.caption = Q(def.DisplayName());
      column.width = def.kind == db::FieldKind::kBoolean ? 50 : 100;
      column.display_format = Q(db::DisplayFormatOf(def.kind));
      columns.push_back(std::move(column));
    }
  }
  SetColumns(std::move(columns));
}

// Out-of-range columns are ignored. The whole set is rebuilt through SetColumns, so column filters
// are cleared too.
void GridView::SetColumn(int column, GridColumn value) {
  if (column < 0 || column >= ColumnCount()) return;
  std::vector<GridColumn> columns = Columns();
  columns[column] = std::move(value);
  SetColumns(std::move(columns));
}

// Returns the first column whose field matches, letter case ignored, or -1 when none does.
int GridView::ColumnOfField(const QString& field) const {
  for (int c = 0; c < ColumnCount(); ++c) {
    if (Columns()[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
  }
  return -1;
}

// The widths now shown are copied into the columns first, so user resizes survive the rebuild. For
// example, moving from 0 to 2 turns [A,B,C] into [B,C,A].
void GridView::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= ColumnCount() || to >= ColumnCount() || from == to) return;
  std::vector<GridColumn> columns = Columns();
  for (int c = 0; c < ColumnCount(); ++c) columns[c].width = ColumnWidth(c);
  GridColumn moved = columns[from];
  columns.erase(columns.begin() + from);
  columns.insert(columns.begin() + to, std::move(moved));
  SetColumns(std::move(columns));
}

int GridView::ColumnWidth(int column) const { return view_->columnWidth(column); }

// Stored as a design width; under auto-fit it only sets the column's share of the width.
void GridView::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= static_cast<int>(design_widths_.size())) return;
  design_widths_[column] = width;
  ApplyWidths();
}

// SetInPlaceEditing runs again so the edit triggers follow the new read-only state.
void GridView::SetReadOnly(bool on) {
  model_->SetReadOnly(on);
  SetInPlaceEditing(editing_);
}

// Read-only wins: no triggers are set even when editing_ is on. editing_ is kept so clearing
// read-only brings editing back.
void GridView::SetInPlaceEditing(bool on) {
  editing_ = on;
  const auto triggers = on && !ReadOnly()
                            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers;
  view_->setEditTriggers(triggers);
  frozen_view_->setEditTriggers(triggers);
}

// Both views get the same default so the overlay's rows line up with the main rows.
void GridView::SetRowHeight(int height) {
  view_->verticalHeader()->setDefaultSectionSize(height);
  frozen_view_->verticalHeader()->setDefaultSectionSize(height);
  footer_->updateGeometry();
}

int GridView::RowHeight() const { return view_->verticalHeader()->defaultSectionSize(); }

// Turning growth off sets every row back to the default height.
void GridView::SetRowsGrowWithText(bool on) {
  grow_rows_ = on;
  view_->setWordWrap(on);
  frozen_view_->setWordWrap(on);
  if (on) {
    ScheduleRowFit();
  } else {
    for (int row = 0; row < model_->rowCount(); ++row) view_->setRowHeight(row, RowHeight());
  }
}

// Calls are coalesced through row_fit_pending_ and a zero-delay timer, so many changes in one
// event-loop pass give one measuring pass. grow_rows_ is checked again in the timer because it may
// have been turned off meanwhile. Rows never go below RowHeight, and overlay rows follow through
// the sectionResized connection.
void GridView::ScheduleRowFit() {
  if (!grow_rows_ || row_fit_pending_) return;
  row_fit_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    row_fit_pending_ = false;
    // Measuring every row is for the small grids that ask for it; big ones keep their height.
    if (!grow_rows_ || model_->rowCount() > kMaxMeasuredRows) return;
    for (int row = 0; row < model_->rowCount(); ++row) {
      view_->setRowHeight(row, std::max(RowHeight(), view_->RowSizeHint(row)));
    }
  });
}

// A negative count is treated as 0, which hides the overlay.
void GridView::SetFrozenColumns(int count) {
  frozen_ = std::max(0, count);
  UpdateFrozen();
  UpdateStrips();
}

void GridView::SetRecordNumbers(bool on, int step) { model_->SetRecordNumbers(on, step); }

// Bold titles can change the header height; UpdateFrozen copies that height to the overlay header.
void GridView::SetTitleBold(bool on) {
  for (QHeaderView* header : {view_->horizontalHeader(), frozen_view_->horizontalHeader()}) {
    QFont f = header->font();
    f.setBold(on);
    header->setFont(f);
  }
  UpdateFrozen();
}

void GridView::SetSearchPanel(bool on) {
  search_panel_->setVisible(on);
  // Clearing the text emits textChanged, which runs ApplyFilters, so hiding the panel also drops
  // the search.
  if (!on && !search_edit_->text().isEmpty()) search_edit_->clear();
}

void GridView::SetFilterRow(bool on) {
  filter_bar_->setVisible(on);
  UpdateStrips();
}

void GridView::SetFooterVisible(bool on) {
  footer_->setVisible(on);
  UpdateStrips();
}

bool GridView::FooterVisible() const { return !footer_->isHidden(); }

void GridView::SetNavigator(bool on) {
  navigator_->setVisible(on);
  UpdateNavigator();
}

// With no table, or an inactive one, the navigator is given record -1 of 0.
void GridView::UpdateNavigator() {
  const db::MemTable* table = Table();
  const bool active = table && table->Active();
  navigator_->UpdateButtons(active ? table->RecNo() : -1, active ? table->RecordCount() : 0);
}

QWidget* GridView::Footer() const { return footer_; }

void GridView::SetFooterColors(QColor background, QColor text, bool bold) {
  footer_->SetColors(background, text, bold);
}

// Both viewports are repainted because the hook only feeds BackgroundRole, and no model signal
// reports the change.
void GridView::SetRowColorHook(GridModel::RowColorHook hook) {
  model_->SetRowColorHook(std::move(hook));
  view_->viewport()->update();
  frozen_view_->viewport()->update();
}

// The content widths Qt measures become the design widths, so a later auto-fit keeps them as
// proportions.
void GridView::FitColumnsToContent() {
  view_->resizeColumnsToContents();
  for (int c = 0; c < ColumnCount() && c < static_cast<int>(design_widths_.size()); ++c) {
    design_widths_[c] = view_->columnWidth(c);
  }
  ApplyWidths();
}

void GridView::SetAutoFitColWidths(bool on) {
  auto_fit_ = on;
  ApplyWidths();
}

// Without auto-fit, or with an empty viewport, the design widths are set as they are. Otherwise
// each column gets its design share of the viewport, and a design width of 0 or less counts as 1.
// The last column takes the remainder, so rounding leaves no gap: widths 100, 50, 50 in 300 pixels
// give 150, 75 and 300-225=75. Each column is at least 8 pixels wide, but used adds up the
// unclamped widths.
void GridView::ApplyWidths() {
  const int count = std::min(ColumnCount(), static_cast<int>(design_widths_.size()));
  int total = 0;
  for (int c = 0; c < count; ++c) total += std::max(design_widths_[c], 1);
  const int available = view_->viewport()->width();
  if (!auto_fit_ || total <= 0 || available <= 0) {
    for (int c = 0; c < count; ++c) view_->setColumnWidth(c, design_widths_[c]);
    return;
  }
  int used = 0;
  for (int c = 0; c < count; ++c) {
    const int width =
        c + 1 == count ? available - used : std::max(design_widths_[c], 1) * available / total;
    view_->setColumnWidth(c, std::max(width, 8));
    used += width;
  }
}

// Empty for tick-box columns and null cells, because the model returns no display data for them.
QString GridView::CellText(int row, int column) const {
  return model_->index(row, column).data(Qt::DisplayRole).toString();
}

int GridView::CurrentColumn() const { return view_->currentIndex().column(); }

// Does nothing without a current record. syncing_ keeps OnViewCurrentChanged from moving the
// table.
void GridView::SetCurrentColumn(int column) {
  if (column < 0 || column >= ColumnCount() || !Table() || Table()->RecNo() < 0) return;
  syncing_ = true;
  view_->setCurrentIndex(model_->index(Table()->RecNo(), column));
  syncing_ = false;
}

// Editors in both views are committed before the table is asked to return to browse mode. Returns
// true when there is no table.
bool GridView::PostEdits() {
  view_->CommitOpenEditor();
  static_cast<GridTableView*>(frozen_view_)->CommitOpenEditor();
  return !Table() || Table()->CheckBrowseMode();
}

// The table moves to the row and goes into edit. A null or 0 value becomes 1; anything else
// becomes 0. The record is posted only when it was browsing before, so a record already being
// edited keeps the change pending. A refused move or edit leaves the value untouched.
void GridView::ToggleCheck(int row, int column) {
  db::MemTable* table = Table();
  if (!table || ReadOnly() || !model_->IsCheckColumn(column)) return;
  if (!table->MoveTo(row)) return;
  const bool was_browsing = table->State() == db::TableState::kBrowse;
  if (!table->Edit()) return;
  const int field = model_->FieldOf(column);
  const auto number = db::ValueNumber(table->Get(field));
  table->Set(field, int64_t{number && *number != 0 ? 0 : 1});
  if (was_browsing) table->Post();
}

// Frozen columns use their unscrolled position because the overlay does not scroll; the other
// columns use their position in the scrolled viewport.
std::pair<int, int> GridView::ColumnSpan(int column) const {
  const QHeaderView* header = view_->horizontalHeader();
  const int x =
      column < frozen_ ? header->sectionPosition(column) : header->sectionViewportPosition(column);
  return {LeftOfColumns() + x, header->sectionSize(column)};
}

// The view's x inside the grid plus the viewport's x inside the view, which takes in the vertical
// header and the frame.
int GridView::LeftOfColumns() const { return view_->x() + view_->viewport()->x(); }

std::string GridView::ColumnCaption(std::string_view field) const {
  const int column = ColumnOfField(Q(field));
  return column < 0 ? std::string() : Columns()[column].caption.toStdString();
}

// For an unknown field, SetCurrentColumn gets -1 and ignores it; the view still takes focus.
void GridView::FocusField(std::string_view field) {
  const int column = ColumnOfField(Q(field));
  SetCurrentColumn(column);
  view_->setFocus();
}

// Remembers the column for later resets, then moves the table to the chosen row. If the move is
// refused, the cursor is put back on the table's record from a zero-delay timer, after this change
// has finished. The timer drops that reset when the row no longer exists.
void GridView::OnViewCurrentChanged(const QModelIndex& current, const QModelIndex&) {
  if (current.isValid()) last_column_ = current.column();
  db::MemTable* table = Table();
  if (syncing_ || !table || !current.isValid() || current.row() == table->RecNo()) return;
  if (table->MoveTo(current.row())) return;
  // The record being edited refused its post: the cursor goes back to it.
  const int back = table->RecNo();
  const int column = current.column();
  QTimer::singleShot(0, this, [this, back, column] {
    if (back < 0 || back >= model_->rowCount()) return;
    syncing_ = true;
    view_->setCurrentIndex(model_->index(back, column));
    syncing_ = false;
  });
}

// Under syncing_ the cursor is left alone, but the navigator update and the signal always happen.
// Row -1 or a row out of range clears the cursor. Otherwise the shown column is kept; without a
// current index, last_column_ is used, clamped to the last column (5 with 3 columns gives 2).
void GridView::OnTableCurrentChanged(int row) {
  if (!syncing_) {
    syncing_ = true;
    if (row < 0 || row >= model_->rowCount()) {
      view_->selectionModel()->clearCurrentIndex();
    } else if (view_->currentIndex().row() != row) {
      const int shown = view_->currentIndex().column();
      const int column = shown >= 0 ? shown : std::min(last_column_, ColumnCount() - 1);
      if (column >= 0 && column < ColumnCount()) {
        view_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                                 QItemSelectionModel::ClearAndSelect);
      }
    }
    syncing_ = false;
  }
  UpdateNavigator();
  emit CurrentRecordChanged(row);
}

// count is capped at the column count. The overlay hides every column from count on and copies the
// main widths of the rest. It sits right of the vertical header and inside the frame, as wide as
// the frozen columns and as high as the header plus viewport. SetFrozenWidth gives scrollTo the
// same width.
void GridView::UpdateFrozen() {
  const int count = std::min(frozen_, ColumnCount());
  if (count <= 0) {
    frozen_view_->hide();
    view_->SetFrozenWidth(0);
    return;
  }
  int width = 0;
  for (int c = 0; c < ColumnCount(); ++c) {
    frozen_view_->setColumnHidden(c, c >= count);
    if (c < count) {
      frozen_view_->setColumnWidth(c, view_->columnWidth(c));
      width += view_->columnWidth(c);
    }
  }
  frozen_view_->verticalHeader()->setDefaultSectionSize(RowHeight());
  frozen_view_->horizontalHeader()->setFixedHeight(view_->horizontalHeader()->height());
  frozen_view_->setGeometry(view_->verticalHeader()->width() + view_->frameWidth(),
                            view_->frameWidth(), width,
                            view_->viewport()->height() + view_->horizontalHeader()->height());
  frozen_view_->show();
  view_->SetFrozenWidth(width);
}

// The filter bar is moved only when visible; the footer is repainted to follow the columns.
void GridView::UpdateStrips() {
  if (filter_bar_->isVisible()) filter_bar_->Reposition();
  footer_->update();
}

// Resizes of the view or its viewport refit widths under auto-fit and reposition the overlay and
// strips. The event always goes on to normal handling.
bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == view_ || watched == view_->viewport()) && event->type() == QEvent::Resize) {
    if (auto_fit_) ApplyWidths();
    UpdateFrozen();
    UpdateStrips();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mbtq::gui
