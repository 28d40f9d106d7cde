/*
 * Builds the quick-selection dialog by hand: cached copies, submitted copies, and tax sources with
 * check boxes, each on its own tab. A tab's list is refilled by PageInit only when logic_.PageInit
 * asks for it. User actions (checks, header clicks, cache deletion, select all) go to logic_
 * first, and the window then redraws from logic_'s lists. On confirm, logic_.Confirm turns the
 * tab, the selected row and the last-month box into an optional answer. A present answer is sent
 * to caller_ before the dialog accepts.
 */
#include "gui/pickers/quick_sel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

using pickers::QuickTab;

// The window is fixed at this size, and showEvent centres it on the primary screen.
constexpr int kWidth = 1124;
constexpr int kHeight = 534;
constexpr QRgb kWindowColor = 0xD7E4F2;  // the inactive caption's gradient colour
constexpr QRgb kPageColor = 0xEFFAE1;    // 14809839 as BGR
// The role under which each copy row's caption cell keeps the file path, besides the hidden column
// 2.
constexpr int kPathRole = Qt::UserRole + 1;

// A read-only cell: selectable and enabled, never editable. Only column 0 is left uncentred.
QTableWidgetItem* Item(const QString& text, bool centred) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (centred) item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

// logic_ is the first member, so it is built with this window's reference before any widget
// exists.
TfrmQuickSel::TfrmQuickSel(QWidget* parent) : QDialog(parent), logic_(RefOf(this)) {
  setObjectName("frmQuickSel");
  setWindowTitle(Q("快速选择"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(kWidth, kHeight);
  QFont look(Q("微软雅黑"));
  look.setPixelSize(13);
  setFont(look);

  pnl_all_ = MakePanel(this, "pnl_all");
  // The colour is formatted as six zero-padded hex digits, so 0x0000FF becomes "0000ff" and the
  // style sheet gets #0000ff.
  pnl_all_->setStyleSheet(QString("#pnl_all{background:#%1;border:1px solid #7A9CC6;}")
                              .arg(kWindowColor, 6, 16, QChar('0')));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(pnl_all_);
  auto* all = new QVBoxLayout(pnl_all_);
  all->setContentsMargins(10, 10, 10, 8);

  RzPageControl1_ = new QTabWidget(pnl_all_);
  RzPageControl1_->setObjectName("RzPageControl1");
  RzPageControl1_->setStyleSheet(QString("QTabBar::tab{min-height:30px;padding:0 18px;}"
                                         "QTabBar::tab:selected{font-weight:bold;}"
                                         "QTabWidget::pane{background:#%1;}")
                                     .arg(kPageColor, 6, 16, QChar('0')));
  // Each page's first layout item is a horizontal row holding the hint. Pages are added in this
  // order, so tabs 0, 1 and 2 line up with the QuickTab values the code casts to.
  const auto make_page = [this](const char* name, const char* caption, const char* hint,
                                const char* hint_name) {
    QWidget* page = MakePanel(RzPageControl1_, name);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(Q(hint), page);
    label->setObjectName(hint_name);
    auto* row = new QHBoxLayout;
    row->addWidget(label, 1);
    layout->addLayout(row);
    RzPageControl1_->addTab(page, Q(caption));
    return page;
  };
  QWidget* TabSheet1 =
      make_page("TabSheet1", "缓存数据",
                "选择已缓存历史数据进行填报，选择后点击“确认”或双击(右键可删除缓存数据)", "lbl_zb");
  QWidget* TabSheet2 = make_page("TabSheet2", "申报数据",
                                 "选择已申报历史数据进行填报，选择后点击“确认”或双击", "Label1");
  QWidget* TabSheet3 = make_page("TabSheet3", "税源选择",
                                 "选择需要申报的税源数据进行填报，选择后点击“确认”("
                                 "点击标题可排序，生成的数据按这里的顺序生成)",
                                 "Label2");
  LV_cache_ = MakeList(TabSheet1, "LV_cache", "缓存数据");
  LV_submit_ = MakeList(TabSheet2, "LV_submit", "申报数据");
  LV_choose_ = MakeList(TabSheet3, "LV_choose", "税源选择");
  bt_all_ = new QPushButton(Q("全选(全不选)"), TabSheet3);
  bt_all_->setObjectName("bt_all");
  // This relies on make_page putting the hint row at item 0. The select-all button then sits right
  // of the hint, on the sources tab only.
  static_cast<QHBoxLayout*>(TabSheet3->layout()->itemAt(0)->layout())->addWidget(bt_all_);
  // The lists go below the hint row and take the remaining height.
  for (auto [page, list] : {std::pair{TabSheet1, LV_cache_}, std::pair{TabSheet2, LV_submit_},
                            std::pair{TabSheet3, LV_choose_}})
    static_cast<QVBoxLayout*>(page->layout())->addWidget(list, 1);
  LV_cache_->setColumnCount(3);
  LV_cache_->setHorizontalHeaderLabels({"", Q("保存时间"), Q("文件路径")});
  LV_submit_->setColumnCount(3);
  LV_submit_->setHorizontalHeaderLabels({"", Q("所属时期"), Q("文件路径")});
  // The minimum section size is lowered first; otherwise the header's default minimum would keep
  // column 0 wider than 1 pixel.
  for (QTableWidget* list : {LV_cache_, LV_submit_}) {
    list->horizontalHeader()->setMinimumSectionSize(1);
    list->setColumnWidth(0, 1);
    list->setColumnWidth(1, 500);
    list->setColumnHidden(2, true);  // the path; each row also keeps it as item data
  }
  RzPageControl1_->tabBar()->setUsesScrollButtons(false);
  RzPageControl1_->tabBar()->setExpanding(false);
  all->addWidget(RzPageControl1_, 1);

  QWidget* pnl_bottom = MakePanel(pnl_all_, "pnl_bottom");
  auto* bottom = new QHBoxLayout(pnl_bottom);
  bottom->setContentsMargins(0, 6, 0, 0);
  pnl_last_ = MakePanel(pnl_bottom, "pnl_last");
  auto* last = new QHBoxLayout(pnl_last_);
  last->setContentsMargins(0, 0, 0, 0);
  ck_last_ = new QCheckBox(Q("按最后月生成"), pnl_last_);
  ck_last_->setObjectName("ck_last");
  auto* Label3 =
      new QLabel(Q("勾选“按最后月生成”，则按选择属期最后一个月数据生成本属期内的对应数据，"
                   "否则生成的数据与选择属期保持相对一致"),
                 pnl_last_);
  Label3->setObjectName("Label3");
  Label3->setWordWrap(true);
  last->addWidget(ck_last_);
  last->addWidget(Label3, 1);
  // autoDefault is off, so Enter reaches keyPressEvent instead of pressing a focused button.
  bt_save_ = new QPushButton(Q("确 定"), pnl_bottom);
  bt_save_->setObjectName("bt_save");
  bt_close_ = new QPushButton(Q("取 消"), pnl_bottom);
  bt_close_->setObjectName("bt_close");
  for (QPushButton* button : {bt_save_, bt_close_}) {
    button->setMinimumSize(100, 32);
    button->setAutoDefault(false);
  }
  bottom->addWidget(pnl_last_, 1);
  bottom->addSpacing(20);
  bottom->addWidget(bt_save_);
  bottom->addWidget(bt_close_);
  all->addWidget(pnl_bottom);

  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  N1_ = PopupMenu1_->addAction(Q("删除该缓存"));
  N1_->setObjectName("N1");
  N2_ = PopupMenu1_->addAction(Q("清空所有缓存"));
  N2_->setObjectName("N2");
  // Only the cache list has the delete menu. The click point is mapped from the viewport to screen
  // coordinates.
  LV_cache_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(LV_cache_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1_->popup(LV_cache_->viewport()->mapToGlobal(at)); });
  connect(N1_, &QAction::triggered, this, &TfrmQuickSel::N1Click);
  connect(N2_, &QAction::triggered, this, &TfrmQuickSel::N2Click);
  connect(bt_save_, &QPushButton::clicked, this, &TfrmQuickSel::bt_saveClick);
  connect(bt_close_, &QPushButton::clicked, this, &TfrmQuickSel::bt_closeClick);
  connect(bt_all_, &QPushButton::clicked, this, &TfrmQuickSel::bt_allClick);
  // A double click on a cached or submitted row confirms it, and the first click has already
  // selected that row.
  connect(LV_cache_, &QTableWidget::cellDoubleClicked, this, &TfrmQuickSel::bt_saveClick);
  connect(LV_submit_, &QTableWidget::cellDoubleClicked, this, &TfrmQuickSel::bt_saveClick);
  connect(RzPageControl1_, &QTabWidget::currentChanged, this, &TfrmQuickSel::RzPageControl1Change);
  connect(LV_choose_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TfrmQuickSel::LV_chooseColumnClick);
  // itemChanged also fires when code sets check states. The filling_ guard, the column 0 test and
  // the row bound pass only user toggles of known sources to logic_.
  connect(LV_choose_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() != 0 || item->row() >= static_cast<int>(logic_.SourceCount()))
      return;
    logic_.SetChecked(static_cast<size_t>(item->row()), item->checkState() == Qt::Checked);
  });
}

void TfrmQuickSel::keyPressEvent(QKeyEvent* event) {
  // The lists leave Enter and Esc to the window.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // click() runs the same slots a mouse click would.
      bt_save_->click();
      return;
    case Qt::Key_Escape:
      bt_close_->click();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

QWidget* TfrmQuickSel::MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  drag_->Add(panel);  // the borderless window is dragged by its panels
  return panel;
}

QTableWidget* TfrmQuickSel::MakeList(QWidget* parent, const char* name, const char* accessible) {
  auto* list = new QTableWidget(parent);
  list->setObjectName(name);
  list->setAccessibleName(Q(accessible));
  list->setShowGrid(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->verticalHeader()->hide();
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setStretchLastSection(false);
  list->setWordWrap(false);
  return list;
}

bool TfrmQuickSel::SetInfo(const QString& sFilter) {
  // The caller is kept as a QPointer, which becomes null if that window is destroyed before
  // confirmation.
  caller_ = CallerWindow();
  logic_.SetInfo(sFilter.toStdString());
  // The submitted tab is always shown; logic_ decides whether the sources tab is.
  RzPageControl1_->setTabVisible(static_cast<int>(QuickTab::kSubmitted), true);
  RzPageControl1_->setTabVisible(static_cast<int>(QuickTab::kSources), logic_.SourcesTabVisible());
  return true;
}

void TfrmQuickSel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window is centred each time it is shown. Without a primary screen it keeps its position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  logic_.Shown();
  {
    // The blocker keeps setCurrentIndex from running RzPageControl1Change. The cached page is
    // initialised explicitly below and the last-month panel is hidden.
    const QSignalBlocker quiet(RzPageControl1_);
    RzPageControl1_->setCurrentIndex(static_cast<int>(QuickTab::kCached));
  }
  PageInit(static_cast<int>(QuickTab::kCached));
  pnl_last_->hide();
}

// accept and reject both end here, so logic_.Closed runs after a confirm, a cancel or Esc.
void TfrmQuickSel::done(int result) {
  logic_.Closed();
  QDialog::done(result);
}

void TfrmQuickSel::RzPageControl1Change(int index) {
  PageInit(index);
  // The last-month panel is visible only on the submitted tab, though bt_saveClick reads the box
  // on every tab.
  pnl_last_->setVisible(index == static_cast<int>(QuickTab::kSubmitted));
}

void TfrmQuickSel::PageInit(int index) {
  // Indexes outside the tab range, such as -1 when there is no current tab, are ignored.
  if (index < 0 || index > static_cast<int>(QuickTab::kSources)) return;
  const auto tab = static_cast<QuickTab>(index);
  // When logic_ reports nothing to refill, the list keeps its current rows.
  if (!logic_.PageInit(tab)) return;
  switch (tab) {
    case QuickTab::kCached:
      ShowCopies(LV_cache_, logic_.Cached());
      break;
    case QuickTab::kSubmitted:
      ShowCopies(LV_submit_, logic_.Submitted());
      break;
    case QuickTab::kSources:
      ShowSources();
      break;
  }
}

// Updates are paused during the refill. clearContents keeps the header labels, and setRowCount
// trims rows left over from a longer earlier list.
void TfrmQuickSel::ShowCopies(QTableWidget* list, const std::vector<pickers::HistoryCopy>& copies) {
  list->setUpdatesEnabled(false);
  list->clearContents();
  list->setRowCount(static_cast<int>(copies.size()));
  for (int row = 0; row < static_cast<int>(copies.size()); ++row) {
    const pickers::HistoryCopy& copy = copies[row];
    list->setItem(row, 0, Item({}, false));
    list->setItem(row, 1, Item(Q(copy.caption), true));
    list->setItem(row, 2, Item(QPath(copy.path), true));
    list->item(row, 1)->setData(kPathRole, QPath(copy.path));
  }
  list->setUpdatesEnabled(true);
}

// Rebuilds the whole sources table from logic_. Column 0 holds the check box with the first text,
// and logic_'s columns follow from column 1. filling_ stays true so setting check states is not
// forwarded back.
void TfrmQuickSel::ShowSources() {
  filling_ = true;
  LV_choose_->setUpdatesEnabled(false);
  LV_choose_->clear();
  const auto& columns = logic_.Columns();
  LV_choose_->setColumnCount(static_cast<int>(columns.size()) + 1);
  QStringList captions{QString()};
  for (const auto& column : columns) captions << Q(column.caption);
  LV_choose_->setHorizontalHeaderLabels(captions);
  LV_choose_->setColumnWidth(0, 5);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    LV_choose_->setColumnWidth(c + 1, columns[c].width);
  const int rows = static_cast<int>(logic_.SourceCount());
  LV_choose_->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    // texts[0] shares the check cell, and later texts fill columns 1 onward, centred.
    const auto& texts = logic_.SourceTexts(static_cast<size_t>(row));
    QTableWidgetItem* check = Item(Q(texts[0]), false);
    check->setFlags(check->flags() | Qt::ItemIsUserCheckable);
    check->setCheckState(logic_.Checked(static_cast<size_t>(row)) ? Qt::Checked : Qt::Unchecked);
    LV_choose_->setItem(row, 0, check);
    for (size_t c = 1; c < texts.size(); ++c)
      LV_choose_->setItem(row, static_cast<int>(c), Item(Q(texts[c]), true));
  }
  LV_choose_->setColumnWidth(0, 20);
  LV_choose_->setUpdatesEnabled(true);
  filling_ = false;
}

// logic_ handles the header click. Redrawing then takes both order and checks from logic_, so each
// check stays with its source.
void TfrmQuickSel::LV_chooseColumnClick(int column) {
  logic_.HeaderClicked(column);
  ShowSources();
}

// Single selection allows at most one row. The first range's top row is returned, or -1 when
// nothing is selected.
int TfrmQuickSel::SelectedRow(QTableWidget* list) const {
  const QList<QTableWidgetSelectionRange> ranges = list->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void TfrmQuickSel::bt_saveClick() {
  const int index = RzPageControl1_->currentIndex();
  if (index < 0 || index > static_cast<int>(QuickTab::kSources)) return;
  const auto tab = static_cast<QuickTab>(index);
  // The sources tab passes -1, so its answer rests on logic_'s checks.
  const int selected = tab == QuickTab::kCached      ? SelectedRow(LV_cache_)
                       : tab == QuickTab::kSubmitted ? SelectedRow(LV_submit_)
                                                     : -1;
  const auto answer = logic_.Confirm(tab, selected, ck_last_->isChecked());
  // With no answer the dialog simply stays open.
  if (!answer) return;
  hide();
  NotifyWindow(caller_, Q(answer->text), answer->code);
  accept();
}

void TfrmQuickSel::bt_closeClick() { reject(); }

void TfrmQuickSel::bt_allClick() {
  // logic_ decides the new state of every row. The list then copies it under filling_, so these
  // changes are not echoed back.
  logic_.CheckAll();
  filling_ = true;
  for (int row = 0; row < LV_choose_->rowCount(); ++row)
    if (QTableWidgetItem* item = LV_choose_->item(row, 0))
      item->setCheckState(logic_.Checked(static_cast<size_t>(row)) ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
}

void TfrmQuickSel::N1Click() {
  // The list is redrawn only when logic_ reports a deletion. With no selection, -1 is passed.
  if (logic_.DeleteCached(SelectedRow(LV_cache_))) ShowCopies(LV_cache_, logic_.Cached());
}

void TfrmQuickSel::N2Click() {
  // All cached copies go, and the cache list is redrawn from what logic_ still holds.
  logic_.ClearCached();
  ShowCopies(LV_cache_, logic_.Cached());
}

}  // namespace mbtq::gui
