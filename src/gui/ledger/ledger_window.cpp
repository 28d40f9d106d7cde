/*
 * Lays out the ledger window: a toolbar panel above a tab widget holding the entry, management and
 * sheet pages. Tab changes all pass through PageChanged, which sets the info label and, on the
 * management page, rebuilds the grid from the book's table. The book owns the ledger data. The
 * window only turns its checkboxes and pickers into criteria, forwards button clicks to the book
 * and sets button states. Work that opens dialogs or queries the book is queued through Post, so
 * it runs after the current event and is dropped once the window is gone.
 */
#include "gui/ledger/ledger_window.h"

#include <QPalette>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/base/ui_port.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"
#include "gui/ledger/ledger_widgets.h"

namespace mbtq::gui {
namespace {

// Earliest date either management date picker accepts; it is set on first show.
const QDate kEarliestDate(2022, 7, 1);
// QColor(QRgb) ignores the alpha byte, so these 24-bit values give opaque colours.
constexpr QRgb kOnColor = 0x0080FF;   // RGB(0,128,255)
constexpr QRgb kOffColor = 0xC8C8C8;  // RGB(200,200,200)
// Highlight for grid rows whose bzhave field reads "1".
constexpr QRgb kPresentColor = 0xFFFF00;

}  // namespace

using ledger_ui::DateOf;
using ledger_ui::DateText;

TfrmYhsTz::TfrmYhsTz(QWidget* parent) : QWidget(parent), book_(RefOf(this)) {
  setObjectName("frmYhsTz");
  setWindowTitle(QString::fromUtf8("印花税台账"));
  resize(1100, kDockedClientHeight);
  auto* root = new QVBoxLayout(this);
  BuildToolbar();
  // BuildToolbar must run first, because the toolbar panel is looked up by its object name.
  root->addWidget(findChild<QWidget*>("pnl_top"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pc_main");
  root->addWidget(pages_, 1);
  BuildEntryPage();
  BuildManagementPage();
  BuildSheetPage();
  // The pages exist only after the Build calls above, so the tabs are added last.
  pages_->addTab(page_new, QString::fromUtf8("新增台账"));
  pages_->addTab(page_mng, QString::fromUtf8("台账管理"));
  pages_->addTab(page_show, QString::fromUtf8("采集表"));
  connect(pages_, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
}

// Runs before book_ is destroyed and well before the child grid is, so the grid never keeps a
// pointer to the book's table once the table is gone.
TfrmYhsTz::~TfrmYhsTz() { grid_->SetTable(nullptr); }

// The filter argument is ignored.
bool TfrmYhsTz::SetInfo(const QString&) { return true; }

bool TfrmYhsTz::event(QEvent* event) {
  if (HandleCommonNotice(this, event)) return true;
  return QWidget::event(event);
}

// Runs on every show. The book reports whether this show is the first, and opening the management
// page refreshes the grid and the quarter dates each time.
void TfrmYhsTz::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const ledger::ShowResult shown = book_.Show();
  if (shown.first) SetUpFirstShow(shown.fill_lists);
  OpenPage(page_mng);
}

void TfrmYhsTz::SetUpFirstShow(bool fill_lists) {
  lbl_ts->hide();
  lbl_fsts->hide();
  grid_->SetReadOnly(false);
  grid_->SetInPlaceEditing(false);
  grid_->SetTitleBold(true);
  grid_->SetNavigator(true);
  grid_->SetRecordNumbers(true, 5);
  grid_->SetRowHeight(30);
  grid_->SetFooterVisible(true);
  grid_->SetFooterColors(palette().color(QPalette::Button), Qt::blue, true);
  // A missing bzhave field or an out-of-range row gives no colour, and so does a value other than
  // "1" (e.g. "0"). Those rows keep the grid's normal colour.
  grid_->SetRowColorHook([](const db::MemTable& table, int row) -> std::optional<QColor> {
    const int field = table.FieldIndex("bzhave");
    if (field < 0 || row < 0 || row >= table.RecordCount()) return std::nullopt;
    if (db::ValueText(table.RecordAt(row)[field]) != "1") return std::nullopt;
    return QColor(kPresentColor);
  });
  Control<QDateEdit>("ynspzsllsrq")->setDate(QDate::currentDate());
  Control<QDateEdit>("sjjsrq")->setDate(QDate::currentDate());
  sjjsrq_box->setChecked(false);
  // Without a tab bar, pages change only through the toolbar buttons via OpenPage.
  pages_->tabBar()->hide();
  dt_mng_1->setMinimumDate(kEarliestDate);
  dt_mng_2->setMinimumDate(kEarliestDate);
  if (!fill_lists) return;
  const ledger::EntryLists lists = book_.Lists();
  // Cleared first so that a repeated fill does not add duplicates.
  cbb_list->clear();
  for (const std::string& item : lists.transfer_sub_items) cbb_list->addItem(Q(item));
  FillCombo(Control<QComboBox>("zspm_dm"), lists.stamp_items);
  FillCombo(Control<QComboBox>("ssjmxz_dm"), lists.reliefs);
}

// setCurrentWidget emits currentChanged only when the page actually changes. Calling PageChanged
// directly makes the refresh happen in both cases.
void TfrmYhsTz::OpenPage(QWidget* page) {
  if (pages_->currentWidget() == page) {
    PageChanged();
  } else {
    pages_->setCurrentWidget(page);
  }
}

void TfrmYhsTz::PageChanged() {
  if (pages_->currentWidget() == page_new) {
    lbl_info->setText(QString::fromUtf8("新增印花税台账 "));
    // The flag is set only by btn_newClick and reset here. The form is cleared once per New click,
    // and coming back by other routes keeps what was typed.
    if (clear_on_entry_) bt_closeClick();
    clear_on_entry_ = false;
  } else if (pages_->currentWidget() == page_mng) {
    lbl_info->setText(QString::fromUtf8("印花税台账数据管理 "));
    BuildGrid();
    // Import and export stay off until an import or a search turns them on.
    SetButtonState(bt_import, false);
    SetButtonState(bt_out, false);
    // The book's quarter bounds are text in kDateFormat; text that does not parse gives an invalid
    // date.
    dt_mng_1->setDate(DateOf(book_.State().QuarterStart));
    dt_mng_2->setDate(DateOf(book_.State().QuarterEnd));
  }
}

void TfrmYhsTz::BuildGrid() {
  // Detached while the book rebuilds its table, so the grid never reads a table being rebuilt.
  grid_->SetTable(nullptr);
  book_.RebuildGrid();
  grid_->SetTable(&book_.table);
  std::vector<GridColumn> columns;
  for (const ledger::LedgerColumn& from : book_.grid.columns) {
    GridColumn column;
    column.field = Q(from.schema.field);
    column.caption = Q(from.schema.caption);
    // Width is set only when the schema gives one, and footer text only for text footers. Every
    // column is centred.
    if (from.schema.width) column.width = *from.schema.width;
    column.footer = from.schema.footer;
    column.footer_format = Q(from.schema.footer_format);
    if (from.schema.footer == db::FooterKind::kText)
      column.footer_text = Q(from.schema.footer_value);
    for (const std::string& key : from.schema.key_list) column.key_list << Q(key);
    for (const std::string& pick : from.schema.pick_list) column.pick_list << Q(pick);
    column.display_format = Q(from.display_format);
    column.alignment = Qt::AlignCenter;
    columns.push_back(std::move(column));
  }
  grid_->SetColumns(std::move(columns));
  grid_->SetFrozenColumns(book_.grid.frozen_columns);
}

void TfrmYhsTz::SetButtonState(QPushButton* button, bool on) {
  button->setEnabled(on);
  // The style sheet gets the colour name, e.g. "#0080ff" when on and "#c8c8c8" when off.
  const QColor color(on ? kOnColor : kOffColor);
  button->setStyleSheet(QString("background-color:%1;").arg(color.name()));
}

void TfrmYhsTz::btn_newClick() {
  // The flag must be set before OpenPage, because PageChanged reads it.
  clear_on_entry_ = true;
  OpenPage(page_new);
}

void TfrmYhsTz::btn_mngClick() { OpenPage(page_mng); }

void TfrmYhsTz::lbl_infoClick() { grid_->ClearFilters(); }

// Each date bound is set only when its checkbox is ticked. Otherwise it keeps LedgerCriteria's
// default.
ledger::LedgerCriteria TfrmYhsTz::Criteria() const {
  ledger::LedgerCriteria c;
  c.wsb = rcb_wsb->isChecked();
  c.ysb = rcb_ysb->isChecked();
  c.yrd = rcb_yrd->isChecked();
  c.wrd = rcb_wrd->isChecked();
  if (dt_mng_1_box->isChecked()) c.date_from = DateText(dt_mng_1->date());
  if (dt_mng_2_box->isChecked()) c.date_to = DateText(dt_mng_2->date());
  return c;
}

void TfrmYhsTz::Post(std::function<void()> job) {
  // QPointer becomes null if the window is destroyed before the job runs, so a job that uses this
  // runs only while the window exists.
  QPointer<TfrmYhsTz> self(this);
  base::Ui().PostToMain([self, job = std::move(job)] {
    if (self) job();
  });
}

void TfrmYhsTz::bt_searchClick() {
  // Select-all is unticked and import turned off before the query. Export is enabled only after
  // it.
  Post([this] {
    rcb_checkall->setChecked(false);
    SetButtonState(bt_import, false);
    book_.Query(Criteria());
    SetButtonState(bt_out, true);
  });
}

// Sends the current criteria to the book's selection step; no new query is run.
void TfrmYhsTz::rcb_wsbClick() { book_.ApplySelection(Criteria()); }

void TfrmYhsTz::rcb_checkallClick() { book_.SelectAll(rcb_checkall->isChecked()); }

void TfrmYhsTz::DBGridEh1TitleBtnClick(int column) {
  // Only a title click on the column whose field is "bz" acts, compared without case, so "BZ" also
  // counts. Indexes out of range are ignored.
  if (column < 0 || column >= grid_->ColumnCount() ||
      grid_->Columns()[column].field.compare("bz", Qt::CaseInsensitive) != 0)
    return;
  // The checkbox shows the state the book returns after toggling.
  rcb_checkall->setChecked(book_.ToggleSelectAll());
}

void TfrmYhsTz::bt_delClick() { book_.DeleteTicked(); }

void TfrmYhsTz::bt_mbClick() {
  const std::filesystem::path folder = base::Ui().BrowseForFolder(RefOf(this), "请选择路径", {});
  // When no folder comes back, nothing is downloaded.
  if (!folder.empty()) book_.DownloadTemplate(folder);
}

void TfrmYhsTz::bt_outClick() {
  Post([this] {
    const std::filesystem::path folder = base::Ui().BrowseForFolder(RefOf(this), "请选择路径", {});
    if (!folder.empty()) book_.Export(folder);
  });
}

void TfrmYhsTz::bt_inClick() {
  Post([this] {
    base::FileDialogRequest request;
    request.filter = "印花税台账|*.xlsx";
    const std::filesystem::path file = base::Ui().ChooseOpenFile(RefOf(this), request);
    if (file.empty()) return;
    // The chosen path is trimmed of surrounding whitespace first.
    const bool read = book_.Import(PathOf(QPath(file).trimmed()));
    // Import is enabled and export disabled whether or not the read succeeded.
    SetButtonState(bt_import, true);
    SetButtonState(bt_out, false);
    // After a successful read, a programmatic click continues as a manual click on the import
    // button would.
    if (read) bt_import->click();
  });
}

void TfrmYhsTz::bt_importClick() {
  Post([this] {
    book_.SaveImported();
    // Import is turned off after saving, so saving again needs another import.
    SetButtonState(bt_import, false);
  });
}

}  // namespace mbtq::gui
