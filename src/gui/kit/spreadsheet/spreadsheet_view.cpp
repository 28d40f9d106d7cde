/*
 * Model side of the spreadsheet view: it holds the shared workbook, listens to its changes, keeps
 * a cursor, selection and scroll position per sheet, and sizes the scroll bars to the used part of
 * the active sheet plus blank slack. Workbook, sheet and model changes mark the cached geometry
 * dirty and call Relayout, directly or through one deferred call. Geometry() rebuilds that cache
 * only when it is next read. Painting builds a fresh ScreenLayout from the scroll values on every
 * paint. Each change moves content_serial_ and is passed on to assistive clients only while one is
 * listening.
 */
#include "gui/kit/spreadsheet/spreadsheet_view.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <string_view>

#include "gui/kit/qt_text.h"
#include "gui/kit/spreadsheet/spreadsheet_accessible.h"

namespace mbtq::gui {
namespace {

// Blank rows and columns one can scroll to beyond what the sheet holds.
constexpr int kSlackRows = 100;
constexpr int kSlackCols = 10;

// Returns the value of the first attribute whose key equals `name`; an absent key gives an empty
// view.
std::string_view ViewAttribute(const sheet::Sheet& sheet, std::string_view name) {
  for (const auto& [key, value] : sheet.view_attributes())
    if (key == name) return value;
  return {};
}

// Only "0" or "false" turn a flag off, so an absent attribute or any other value leaves the
// feature shown.
bool ViewFlagOff(const sheet::Sheet& sheet, std::string_view name) {
  std::string_view v = ViewAttribute(sheet, name);
  return v == "0" || v == "false";
}

// A range reaching the last column covers whole rows, as a row header selection does; ExtentCols
// then ignores its right edge, which would otherwise stretch the scroll range to the sheet's
// limit.
bool IsWholeRows(const sheet::Range& r) { return r.right >= sheet::kMaxColumns - 1; }
bool IsWholeCols(const sheet::Range& r) { return r.bottom >= sheet::kMaxRows - 1; }

}  // namespace

SpreadsheetView::SpreadsheetView(QWidget* parent) : QAbstractScrollArea(parent) {
  SpreadsheetAccessible::InstallFactory();
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area's own horizontal bar stays off because h_bar_ takes its place in the bottom strip
  // beside the tabs.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAutoFillBackground(false);
  // The background is not erased before each paint; paintEvent draws the viewport itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(false);

  // The bottom strip: sheet tabs on the left, the horizontal scroll bar on the right.
  tabs_ = new QTabBar(this);
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setFocusPolicy(Qt::NoFocus);
  h_bar_ = new QScrollBar(Qt::Horizontal, this);
  h_bar_->setFocusPolicy(Qt::NoFocus);
  connect(tabs_, &QTabBar::currentChanged, this, &SpreadsheetView::OnTabChanged);
  // h_bar_ is not the scroll area's own bar, so moving it never reaches scrollContentsBy; the
  // editor is placed and the viewport repainted here instead.
  connect(h_bar_, &QScrollBar::valueChanged, this, [this](int) {
    if (editing_) PlaceEditor();
    viewport()->update();
  });
  header_look_.font = font();
  MeasureFont();
}

SpreadsheetView::~SpreadsheetView() {
  // A listener id of 0 means none is registered.
  if (book_ && listener_) book_->RemoveListener(listener_);
}

// ---------------------------------------------------------------- workbook and sheets

void SpreadsheetView::SetWorkbook(std::shared_ptr<sheet::Workbook> book) {
  // A pending edit is dropped, not written, before the workbook it belongs to goes away.
  CancelEdit();
  if (book_ && listener_) book_->RemoveListener(listener_);
  listener_ = 0;
  while (update_depth_ > 0) EndUpdate();
  book_ = std::move(book);
  ++content_serial_;
  states_.assign(book_ ? book_->SheetCount() : 0, SheetState{});
  active_sheet_ = -1;
  if (book_) {
    listener_ = book_->AddListener([this](const sheet::ChangeRect& r) { OnModelChanged(r); });
    int wanted = book_->active_sheet();
    // Index -1 stands for the workbook's own active sheet, tried first; after it each sheet is
    // tried in order until one is visible. Example: wanted 2 hidden, sheet 0 hidden, sheet 1
    // visible gives active sheet 1. With no visible sheet active_sheet_ stays -1 and CurrentSheet
    // returns nullptr.
    for (int i = -1; i < book_->SheetCount() && active_sheet_ < 0; ++i) {
      int index = i < 0 ? wanted : i;
      if (index >= 0 && index < book_->SheetCount() &&
          book_->GetSheet(index).state() == sheet::SheetState::kVisible)
        active_sheet_ = index;
    }
  }
  // The new workbook's styles decide the default font, and with it the digit width and column
  // widths.
  MeasureFont();
  geometry_dirty_ = true;
  RebuildTabs();
  if (CurrentSheet()) PlaceInitialScroll(State());
  Relayout();
  viewport()->update();
  AccessibleReset();
}

sheet::Sheet* SpreadsheetView::CurrentSheet() const {
  if (!book_ || active_sheet_ < 0 || active_sheet_ >= book_->SheetCount()) return nullptr;
  return &book_->GetSheet(active_sheet_);
}

bool SpreadsheetView::SetActiveSheet(int index) {
  if (!book_ || index < 0 || index >= book_->SheetCount()) return false;
  if (book_->GetSheet(index).state() != sheet::SheetState::kVisible) return false;
  if (index == active_sheet_) return true;
  // The edit is written to the sheet it was opened on before the switch.
  CommitEdit();
  if (CurrentSheet()) {
    // The leaving sheet keeps its scroll position, to be restored when it becomes active again.
    State().scroll_x = h_bar_->value();
    State().scroll_y = verticalScrollBar()->value();
  }
  active_sheet_ = index;
  ++content_serial_;
  book_->SetActiveSheet(index);
  geometry_dirty_ = true;
  // Writes seen on the previous sheet say nothing about this one.
  seen_rows_ = seen_cols_ = 0;
  // setCurrentIndex emits currentChanged; the flag makes OnTabChanged ignore it instead of calling
  // back into this method.
  updating_tabs_ = true;
  for (int t = 0; t < tabs_->count(); ++t)
    if (tabs_->tabData(t).toInt() == index) tabs_->setCurrentIndex(t);
  updating_tabs_ = false;
  SheetState& s = State();
  // A sheet visited before gets its saved position back; on the first visit the position comes
  // from the sheet's own pane and view attributes.
  if (s.placed) {
    restore_scroll_ = true;
    Relayout();
  } else {
    PlaceInitialScroll(s);
  }
  AccessibleReset();
  emit ActiveSheetChanged(index);
  return true;
}

// Hidden sheets get no tab, so tab and sheet indexes differ; each tab's data holds its sheet
// index.
void SpreadsheetView::RebuildTabs() {
  updating_tabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  int current = -1;
  if (book_) {
    for (int i = 0; i < book_->SheetCount(); ++i) {
      const sheet::Sheet& s = book_->GetSheet(i);
      if (s.state() != sheet::SheetState::kVisible) continue;
      int t = tabs_->addTab(Q(s.caption()));
      tabs_->setTabData(t, i);
      if (i == active_sheet_) current = t;
    }
  }
  if (current >= 0) tabs_->setCurrentIndex(current);
  updating_tabs_ = false;
  // The tab strip's width changed, and it shares the bottom strip with the scroll bar.
  PlaceBottomBar();
  // The active sheet was hidden: the first visible one takes its place.
  if (book_ && current < 0) {
    if (tabs_->count() > 0) {
      // SetActiveSheet commits the edit, saves the scroll position and emits ActiveSheetChanged,
      // as a tab click would.
      SetActiveSheet(tabs_->tabData(0).toInt());
    } else if (active_sheet_ >= 0) {
      active_sheet_ = -1;
      viewport()->update();
    }
  }
}

void SpreadsheetView::OnTabChanged(int tab) {
  // A tab of -1 comes while the bar has no tabs, as during a rebuild.
  if (updating_tabs_ || tab < 0) return;
  SetActiveSheet(tabs_->tabData(tab).toInt());
}

void SpreadsheetView::OnModelChanged(const sheet::ChangeRect& r) {
  using CR = sheet::ChangeRect;
  ++content_serial_;
  // New sheets get fresh states; the vector never shrinks here.
  if (book_ && static_cast<int>(states_.size()) < book_->SheetCount())
    states_.resize(book_->SheetCount());
  if (r.kinds & CR::kSheet) RebuildTabs();
  if (r.sheet == active_sheet_) {
    // A style change spanning whole rows or columns may change their sizes, so it rebuilds the
    // geometry like a structural change.
    const bool whole_line = r.right >= sheet::kMaxColumns - 1 || r.bottom >= sheet::kMaxRows - 1;
    if ((r.kinds & (CR::kStructure | CR::kSheet)) || ((r.kinds & CR::kStyles) && whole_line)) {
      geometry_dirty_ = true;
      ScheduleRelayout();
    } else if (!geometry_dirty_ && (r.bottom + 1 > std::max(seen_rows_, geometry_.used_rows()) ||
                                    r.right + 1 > std::max(seen_cols_, geometry_.used_cols()))) {
      // Writes beyond the used part only widen the scroll range.
      seen_rows_ = std::max(seen_rows_, r.bottom + 1);
      seen_cols_ = std::max(seen_cols_, r.right + 1);
      ScheduleRelayout();
    }
    viewport()->update();
  }
  if (r.sheet == active_sheet_) AccessibleModelChange(r);
  // Only value changes are reported, and none while detached; the workbook's batching makes this
  // one event per batch.
  if ((r.kinds & CR::kValues) && detached_ == 0)
    emit DataChanged(r.sheet, sheet::Range{r.top, r.left, r.bottom, r.right});
}

// Assistive clients hear of changes once per batch, and only when one is listening.
void SpreadsheetView::AccessibleModelChange(const sheet::ChangeRect& r) {
  if (!QAccessible::isActive()) return;
  using CR = sheet::ChangeRect;
  // Structural and sheet changes reset the whole table; anything else reports just the changed
  // rectangle.
  const bool reset = r.kinds & (CR::kStructure | CR::kSheet);
  QAccessibleTableModelChangeEvent event(this, reset
                                                   ? QAccessibleTableModelChangeEvent::ModelReset
                                                   : QAccessibleTableModelChangeEvent::DataChanged);
  if (!reset) {
    event.setFirstRow(r.top);
    event.setLastRow(r.bottom);
    event.setFirstColumn(r.left);
    event.setLastColumn(r.right);
  }
  QAccessible::updateAccessibility(&event);
  // One cell edited (typed, or written by the client itself): its new value is announced.
  if (reset || !(r.kinds & CR::kValues) || r.top != r.bottom || r.left != r.right) return;
  // This call creates the table interface through the installed factory when none exists yet.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
  QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
  if (QAccessibleInterface* cell = cells ? cells->cellAt(r.top, r.left) : nullptr) {
    QAccessibleValueChangeEvent changed(cell, cell->text(QAccessible::Value));
    QAccessible::updateAccessibility(&changed);
  }
}

void SpreadsheetView::AccessibleReset() {
  if (!QAccessible::isActive()) return;
  QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&reset);
}

void SpreadsheetView::AccessibleFocus() {
  // Only the focused view announces its active cell as the focused cell.
  if (!QAccessible::isActive() || !hasFocus()) return;
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
  QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
  QAccessibleInterface* cell = cells ? cells->cellAt(ActiveRow(), ActiveCol()) : nullptr;
  if (cell == nullptr) return;
  QAccessibleEvent event(cell, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

// The shared fallback is reset on every call, so writes made through it, such as saved scroll
// values, never reach the next caller.
SpreadsheetView::SheetState& SpreadsheetView::State() {
  static SheetState none;
  if (active_sheet_ < 0 || active_sheet_ >= static_cast<int>(states_.size())) {
    none = SheetState{};
    return none;
  }
  return states_[active_sheet_];
}

const SpreadsheetView::SheetState& SpreadsheetView::State() const {
  return const_cast<SpreadsheetView*>(this)->State();
}

// Two passes: the first uses a digit width of 7 only so the default font can be resolved; the
// looks are then rebuilt with the measured width.
void SpreadsheetView::MeasureFont() {
  // 96 is used when the device reports no DPI.
  metrics_.dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  looks_.Reset(book_ ? &book_->styles() : nullptr, metrics_.dpi, 7);
  // Column widths count digits of the workbook's default font.
  int digit = DigitWidthOf(looks_.DefaultFont());
  metrics_.digit_width = digit;
  looks_.Reset(book_ ? &book_->styles() : nullptr, metrics_.dpi, metrics_.digit_width);
  geometry_dirty_ = true;
}

const SheetGeometry& SpreadsheetView::Geometry() const {
  // Built on the first read after a change marked it dirty; the members are mutable so const
  // readers can trigger the rebuild.
  if (geometry_dirty_) {
    if (const sheet::Sheet* s = CurrentSheet()) {
      geometry_.Build(*s, metrics_);
    } else {
      geometry_ = SheetGeometry{};
    }
    geometry_dirty_ = false;
  }
  return geometry_;
}

bool SpreadsheetView::HeadersShown() const {
  const sheet::Sheet* s = CurrentSheet();
  // Headers need both the view's option and the sheet not switching them off.
  return show_headers_ && s && !ViewFlagOff(*s, "showRowColHeaders");
}

int SpreadsheetView::HeaderWidth() const {
  // The width depends on the row extent, since larger row numbers need more digits.
  return HeadersShown() ? RowHeaderWidth(header_look_.font, ExtentRows()) : 0;
}

int SpreadsheetView::HeaderHeight() const {
  return HeadersShown() ? ColumnHeaderHeight(header_look_.font) : 0;
}

int SpreadsheetView::ExtentRows() const {
  const SheetState& s = State();
  // The extent covers the built used part, writes seen since, the active cell and the moving
  // corner, and the selection unless it spans whole columns. Example: 40 used rows and active row
  // 5 give 40 + 100 = 140 rows, capped at kMaxRows.
  int used = std::max({Geometry().used_rows(), seen_rows_, s.row + 1, s.cursor.row + 1});
  if (!IsWholeCols(s.selection)) used = std::max(used, s.selection.bottom + 1);
  return std::min(sheet::kMaxRows, used + kSlackRows);
}

int SpreadsheetView::ExtentCols() const {
  const SheetState& s = State();
  // At least 26 columns count as used, so an empty sheet still scrolls across 36 columns.
  int used = std::max({Geometry().used_cols(), seen_cols_, s.col + 1, s.cursor.col + 1, 26});
  if (!IsWholeRows(s.selection)) used = std::max(used, s.selection.right + 1);
  return std::min(sheet::kMaxColumns, used + kSlackCols);
}

ScreenLayout SpreadsheetView::Layout() const {
  ScreenLayout layout;
  layout.Build(Geometry(), HeaderWidth(), HeaderHeight(), viewport()->width(), viewport()->height(),
               h_bar_->value(), verticalScrollBar()->value());
  return layout;
}

void SpreadsheetView::ScheduleRelayout() {
  if (relayout_pending_) return;
  relayout_pending_ = true;
  // The zero timer runs once the event loop returns, so many changes in one pass cost one
  // relayout.
  QTimer::singleShot(0, this, [this] {
    relayout_pending_ = false;
    Relayout();
  });
}

void SpreadsheetView::Relayout() {
  const SheetGeometry& g = Geometry();
  const Axis& rows = g.rows();
  const Axis& cols = g.cols();
  ScreenLayout layout = Layout();
  // Frozen rows and columns never scroll, so the page and the total leave them out.
  int page_h = std::max(1, viewport()->height() - layout.frozen_bottom());
  int page_w = std::max(1, viewport()->width() - layout.frozen_right());
  int64_t total_h = rows.Position(ExtentRows()) - rows.Position(g.frozen_rows());
  int64_t total_w = cols.Position(ExtentCols()) - cols.Position(g.frozen_cols());
  QScrollBar* v = verticalScrollBar();
  // Clamped to half of INT32_MAX so the range and the value plus a page stay within int.
  v->setRange(0, static_cast<int>(std::clamp<int64_t>(total_h - page_h, 0, INT32_MAX / 2)));
  v->setPageStep(page_h);
  v->setSingleStep(rows.default_size());
  h_bar_->setRange(0, static_cast<int>(std::clamp<int64_t>(total_w - page_w, 0, INT32_MAX / 2)));
  h_bar_->setPageStep(page_w);
  h_bar_->setSingleStep(cols.default_size());
  // A scroll position chosen before the widget had its size is applied once it has.
  if (restore_scroll_ && CurrentSheet()) {
    h_bar_->setValue(State().scroll_x);
    v->setValue(State().scroll_y);
    // The saved position is applied again until the widget is visible; before that its size, and
    // so the range the value is clamped to, may still change.
    if (isVisible()) restore_scroll_ = false;
  }
  if (editing_) PlaceEditor();
  viewport()->update();
}

void SpreadsheetView::PlaceInitialScroll(SheetState& state) {
  state.placed = true;
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return;
  const SheetGeometry& g = Geometry();
  // The pane's top-left cell is the default; topLeftCell is taken only when nothing is frozen.
  int top = s->pane().top_row, left = s->pane().left_col;
  if (g.frozen_rows() == 0 && g.frozen_cols() == 0) {
    int row = 0, col = 0;
    std::string tl(ViewAttribute(*s, "topLeftCell"));
    if (!tl.empty() && sheet::ParseCellName(tl, &row, &col)) {
      top = row;
      left = col;
    }
  }
  // Scroll values are pixels from the first unfrozen row. Example: 2 frozen rows and top row 10
  // give Position(10) - Position(2).
  state.scroll_y = static_cast<int>(
      std::max<int64_t>(0, g.rows().Position(top) - g.rows().Position(g.frozen_rows())));
  state.scroll_x = static_cast<int>(
      std::max<int64_t>(0, g.cols().Position(left) - g.cols().Position(g.frozen_cols())));
  restore_scroll_ = true;
  Relayout();
}

void SpreadsheetView::PlaceBottomBar() {
  QRect vp = viewport()->geometry();
  int bar_h = std::max(tabs_->sizeHint().height(), h_bar_->sizeHint().height());
  // Tabs take their preferred width but at most three fifths of the viewport: 600 pixels of 1000.
  int tabs_w = std::min(tabs_->sizeHint().width(), vp.width() * 3 / 5);
  if (tabs_->count() == 0) tabs_w = 0;
  tabs_->setGeometry(vp.left(), vp.bottom() + 1, tabs_w, bar_h);
  tabs_->setVisible(tabs_w > 0);
  // The strip sits in the bottom margin resizeEvent reserves; the bar is centred vertically in it.
  h_bar_->setGeometry(vp.left() + tabs_w,
                      vp.bottom() + 1 + (bar_h - h_bar_->sizeHint().height()) / 2,
                      vp.width() - tabs_w, h_bar_->sizeHint().height());
}

// ---------------------------------------------------------------- geometry

QRect SpreadsheetView::CellViewportRect(int row, int col) const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s || row < 0 || col < 0 || row >= sheet::kMaxRows || col >= sheet::kMaxColumns) return {};
  sheet::Range area{row, col, row, col};
  // A cell inside a merged area yields the rectangle of the whole area.
  if (const sheet::Range* m = s->MergeAt(row, col)) area = *m;
  const SheetGeometry& g = Geometry();
  if (g.rows().IsHidden(row) || g.cols().IsHidden(col)) return {};
  ScreenLayout layout = Layout();
  int64_t x = layout.ColumnX(area.left), y = layout.RowY(area.top);
  int64_t w = g.cols().Position(area.right + 1) - g.cols().Position(area.left);
  int64_t h = g.rows().Position(area.bottom + 1) - g.rows().Position(area.top);
  // Far-off cells give coordinates clamped to ±2^28, which keeps the rectangle valid as ints.
  auto fit = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(1 << 28), 1 << 28));
  };
  return QRect(fit(x), fit(y), fit(w), fit(h));
}

QRect SpreadsheetView::CellRect(int row, int col) const {
  QRect r = CellViewportRect(row, col);
  // The viewport's offset inside the widget turns viewport coordinates into widget ones.
  return r.isNull() ? r : r.translated(viewport()->geometry().topLeft());
}

QRect SpreadsheetView::CellRectIn(const QWidget* target, int row, int col) const {
  QRect r = CellViewportRect(row, col);
  if (r.isNull() || !target) return r;
  // Mapping through global coordinates works for any target, not only the view's parent.
  QPoint origin = target->mapFromGlobal(viewport()->mapToGlobal(r.topLeft()));
  return QRect(origin, r.size());
}

void SpreadsheetView::ScrollToCell(int row, int col) {
  if (!CurrentSheet()) return;
  Relayout();  // the range may have to grow first
  const SheetGeometry& g = Geometry();
  ScreenLayout layout = Layout();
  // Frozen rows are always on screen, so only unfrozen ones move the bar.
  if (row >= g.frozen_rows()) {
    int64_t top = g.rows().Position(row) - g.rows().Position(g.frozen_rows());
    int64_t bottom = top + g.rows().Size(row);
    int page = std::max(1, viewport()->height() - layout.frozen_bottom());
    QScrollBar* v = verticalScrollBar();
    if (top < v->value())
      v->setValue(static_cast<int>(top));
    else if (bottom > v->value() + page)
      v->setValue(static_cast<int>(std::min(top, bottom - page)));
  }
  if (col >= g.frozen_cols()) {
    int64_t left = g.cols().Position(col) - g.cols().Position(g.frozen_cols());
    int64_t right = left + g.cols().Size(col);
    int page = std::max(1, viewport()->width() - layout.frozen_right());
    if (left < h_bar_->value())
      h_bar_->setValue(static_cast<int>(left));
    else if (right > h_bar_->value() + page)
      h_bar_->setValue(static_cast<int>(std::min(left, right - page)));
  }
}

// ---------------------------------------------------------------- options

void SpreadsheetView::SetShowZeroValues(bool on) {
  show_zero_values_ = on;
  viewport()->update();
}

void SpreadsheetView::SetShowHeaders(bool on) {
  show_headers_ = on;
  // Header width and height change the layout, not just the painting.
  Relayout();
}

void SpreadsheetView::SetLockedOverlayColor(const QColor& color) {
  paint_options_.locked_overlay = color;
  viewport()->update();
}

void SpreadsheetView::SetFrozenLineColor(const QColor& color) {
  header_look_.frozen_line = color;
  viewport()->update();
}

QString SpreadsheetView::CellText(int row, int col) const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return {};
  // Zeros show only when both the view's option and the sheet's flag allow them.
  return ShownText(*s, row, col, show_zero_values_ && !ViewFlagOff(*s, "showZeros"));
}

size_t SpreadsheetView::ViewBytes() const {
  // Capacity, not size, counts the memory reserved for every sheet's state.
  return geometry_.Bytes() + looks_.Bytes() + states_.capacity() * sizeof(SheetState);
}

// ---------------------------------------------------------------- batches

void SpreadsheetView::BeginUpdate() {
  // Without a workbook nothing is counted, so update_depth_ only counts batches open on book_.
  if (!book_) return;
  ++update_depth_;
  book_->BeginBatch();
}

void SpreadsheetView::EndUpdate() {
  // An EndUpdate beyond those opened is ignored.
  if (!book_ || update_depth_ == 0) return;
  --update_depth_;
  book_->EndBatch();
}

void SpreadsheetView::AttachDataChanged() {
  // Extra attach calls are ignored, so the count never goes below zero.
  if (detached_ > 0) --detached_;
}

// ---------------------------------------------------------------- painting

void SpreadsheetView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const sheet::Sheet* s = CurrentSheet();
  if (!s) {
    // With no sheet the viewport shows only the window colour.
    p.fillRect(viewport()->rect(), palette().window());
    return;
  }
  ScreenLayout layout = Layout();
  PaintOptions options = paint_options_;
  options.show_zero_values = show_zero_values_ && !ViewFlagOff(*s, "showZeros");
  options.show_grid = !ViewFlagOff(*s, "showGridLines");
  options.overlay_locked = s->IsProtected();
  options.has_focus = hasFocus() || editing_;
  const SheetState& st = State();
  SelectionMarks marks{st.selection, st.row, st.col};
  SheetPainter painter(*s, Geometry(), looks_, options);
  // Panes first, then frozen lines and headers over them.
  for (const PaneLayout& pane : layout.panes()) painter.PaintPane(p, pane, marks);
  // Below the last pane (a viewport taller than the sheet's limit) stays blank.
  PaintFrozenLines(p, layout, Geometry(), header_look_);
  PaintHeaders(p, layout, Geometry(), st.selection, header_look_);
}

void SpreadsheetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  int bar_h = std::max(tabs_->sizeHint().height(), h_bar_->sizeHint().height());
  // Margins are set only when the strip height changed, since setting them lays the viewport out
  // again.
  if (viewportMargins().bottom() != bar_h) setViewportMargins(0, 0, 0, bar_h);
  PlaceBottomBar();
  Relayout();
}

void SpreadsheetView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  PlaceBottomBar();
  // Running again once shown lets a waiting scroll position apply and clear.
  Relayout();
}

// Deltas are ignored: the whole viewport is repainted from the bar values, and widgets laid over
// cells follow through Scrolled.
void SpreadsheetView::scrollContentsBy(int, int) {
  if (editing_) PlaceEditor();
  viewport()->update();
  emit Scrolled();
}

void SpreadsheetView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Focus changes how the selection is drawn.
  viewport()->update();
}

void SpreadsheetView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace mbtq::gui
