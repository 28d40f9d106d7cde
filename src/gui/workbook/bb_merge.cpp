/*
 * Builds the report workbook window: a one-page stack holding a button bar above the spreadsheet
 * view, a row-deletion popup menu and the floating cell editors. The ReportBook owns the workbook
 * and decides the captions, the period text and which editor a cell gets. The window only shows
 * those results and forwards clicks to it. The book brackets a workbook load with BeginOpen and
 * EndOpen, and in between the window ignores active-cell changes. Notices from other windows
 * arrive through event() and are routed to restores, tax-source loads or picker answers. While a
 * submission runs, SetInfo, reset, restore and close are refused.
 */
#include "gui/workbook/bb_merge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/workbook/book/book_context.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/request/filing_report.h"
#include "core/workbook/request/request_xml.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {

TfrmBBMerge::TfrmBBMerge(QWidget* parent) : QWidget(parent) {
  setObjectName("frmBBMerge");
  setWindowTitle(Q("财务报表"));
  resize(934, 594);
  QFont look(Q("微软雅黑"));
  look.setPixelSize(13);
  setFont(look);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(kFormColor));
  setPalette(pal);

  RzPageControl1_ = new QStackedWidget(this);
  RzPageControl1_->setObjectName("RzPageControl1");
  tsExcel_ = new QWidget(RzPageControl1_);
  tsExcel_->setObjectName("tsExcel");
  RzPageControl1_->addWidget(tsExcel_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(RzPageControl1_);

  RzPanel1_ = new QWidget(tsExcel_);
  RzPanel1_->setObjectName("RzPanel1");
  // The height of 86 is repeated in PlaceSelectionLabel, which puts the labels at the bottom of
  // this panel; change both together.
  RzPanel1_->setFixedHeight(86);
  auto make_button = [this](const char* name, const char* caption) {
    auto* button = new QPushButton(Q(caption), RzPanel1_);
    button->setObjectName(name);
    button->setMinimumHeight(30);
    return button;
  };
  bt_save_ = make_button("bt_save", "上传至电子税务局");
  bt_clear_ = make_button("bt_clear", "重 置");
  bt_del_ = make_button("bt_del", "删除行");
  bt_temp_ = make_button("bt_temp", "保 存");
  // Stays hidden until ApplyState shows it, which happens when the book reports QuickVisible.
  bt_quick_ = make_button("bt_quick", "");
  bt_quick_->hide();
  lblExcelTitle_ = new QLabel(Q("财务报表："), RzPanel1_);
  lblExcelTitle_->setObjectName("lblExcelTitle");
  lbl_nr_ = new QLabel(Q("选中内容："), RzPanel1_);
  lbl_nr_->setObjectName("lbl_nr");
  // Hidden here and hidden again by every SetInfo.
  lbl_ts_ = new QLabel(RzPanel1_);
  lbl_ts_->setObjectName("lbl_ts");
  lbl_ts_->setStyleSheet("color:red;");
  lbl_ts_->hide();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {bt_save_, bt_clear_, bt_del_, bt_temp_, bt_quick_}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* bar = new QVBoxLayout(RzPanel1_);
  bar->setContentsMargins(10, 8, 10, 6);
  bar->addLayout(buttons);
  bar->addStretch(1);
  bar->addSpacing(22);  // the labels are placed by hand below the buttons

  dxExcel_ = new SpreadsheetView(tsExcel_);
  dxExcel_->setObjectName("dxExcel");
  dxExcel_->setAccessibleName(Q("财务报表"));
  dxExcel_->setFrameShape(QFrame::NoFrame);
  dxExcel_->SetShowZeroValues(false);
  dxExcel_->SetFrozenLineColor(palette().color(QPalette::Active, QPalette::Highlight));
  dxExcel_->SetLockedOverlayColor(QColor(0, 0, 0, 28));
  auto* page = new QVBoxLayout(tsExcel_);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(RzPanel1_);
  page->addWidget(dxExcel_, 1);

  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  N1_ = PopupMenu1_->addAction(Q("删除行"));
  N1_->setObjectName("N1");
  // The popup entry clicks bt_del, so the menu and the button share one deletion path and its
  // checks.
  connect(N1_, &QAction::triggered, bt_del_, &QPushButton::click);
  dxExcel_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dxExcel_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1_->popup(dxExcel_->mapToGlobal(at)); });

  // The book must exist before editors_ and submission_, because both take it. The casts choose
  // the private interface this window implements for each.
  book_ =
      std::make_unique<workbook::ReportBook>(static_cast<workbook::ReportView*>(this), RefOf(this));
  // Owned by tsExcel_ as its QObject parent, not by a smart pointer.
  editors_ = new CellEditors(tsExcel_, dxExcel_, book_.get());
  submission_ =
      std::make_unique<workbook::Submission>(*book_, static_cast<workbook::SubmitView*>(this));
  connect(bt_save_, &QPushButton::clicked, this, &TfrmBBMerge::bt_saveClick);
  connect(dxExcel_, &SpreadsheetView::ActiveCellChanging, this,
          &TfrmBBMerge::dxExcelActiveCellChanging);
  connect(dxExcel_, &SpreadsheetView::ActiveSheetChanged, this,
          &TfrmBBMerge::dxExcelActiveSheetChanged);
  connect(bt_clear_, &QPushButton::clicked, this, &TfrmBBMerge::bt_clearClick);
  connect(bt_del_, &QPushButton::clicked, this, &TfrmBBMerge::bt_delClick);
  connect(bt_quick_, &QPushButton::clicked, this, &TfrmBBMerge::bt_quickClick);
  // This must come after the ActiveCellChanging connection above. The rules connect their own slot
  // to that signal and rely on it running after this window's handler, since Qt calls the slots in
  // connection order.
  SetUpRules();
  connect(bt_temp_, &QPushButton::clicked, this, [this] {
    editors_->HideAll();  // a pending edit belongs in the copy
    book_->SaveCached(true);
  });
}

TfrmBBMerge::~TfrmBBMerge() {
  // The view lets go of the workbook before the book that owns its formula engine.
  dxExcel_->SetWorkbook(nullptr);
}

// Returns false without touching the book while a submission runs. Otherwise ApplyState runs
// whether or not the book accepted the filter, so the captions follow whatever state the book is
// left in.
bool TfrmBBMerge::SetInfo(const QString& sFilter) {
  if (RefusedWhileSubmitting("SetInfo")) return false;
  lbl_ts_->hide();
  const bool ok = book_->SetInfo(sFilter.toStdString());
  ApplyState();
  return ok;
}

void TfrmBBMerge::ApplyState() {
  bt_save_->setText(Q(book_->SaveCaption()));
  bt_quick_->setVisible(book_->QuickVisible());
  bt_quick_->setText(Q(book_->QuickCaption()));
  // The save-copy button is tied to the same flag as the quick button.
  bt_temp_->setVisible(book_->QuickVisible());
  lblExcelTitle_->setText(Q(book_->PeriodText()));
  PlaceSelectionLabel();
}

// For example, a title 20 px high is placed at y = 86 - 20 - 8 = 58. If the title ends at x = 150
// on a 934 px panel, lbl_nr starts at 170 and is 754 px wide. With an empty title it starts at 10.
// Its width is never below 100.
void TfrmBBMerge::PlaceSelectionLabel() {
  lblExcelTitle_->adjustSize();
  lblExcelTitle_->move(10, 86 - lblExcelTitle_->height() - 8);
  const int x = lblExcelTitle_->text().isEmpty() ? 10 : lblExcelTitle_->geometry().right() + 20;
  lbl_nr_->move(x, lblExcelTitle_->y());
  lbl_nr_->resize(std::max(100, RzPanel1_->width() - x - 10), lblExcelTitle_->height());
}

void TfrmBBMerge::HideEditors() { editors_->HideAll(); }

// Clearing events_attached_ makes dxExcelActiveCellChanging and the data-changed handler ignore
// the view while the workbook is swapped.
void TfrmBBMerge::BeginOpen() {
  RzPageControl1_->setCurrentWidget(tsExcel_);
  editors_->HideAll();
  events_attached_ = false;
  dxExcel_->DetachDataChanged();
}

// A null book keeps the current workbook, but the events are reattached either way, so every
// BeginOpen needs a matching EndOpen.
void TfrmBBMerge::EndOpen(const std::shared_ptr<sheet::Workbook>& book) {
  if (book) {
    dxExcel_->SetWorkbook(book);
    dxExcel_->ResetSelections();
  }
  dxExcel_->AttachDataChanged();
  events_attached_ = true;
}

void TfrmBBMerge::ShowSelection(int row, int col) {
  const sheet::Sheet* sheet = dxExcel_->CurrentSheet();
  QString text;
  if (sheet != nullptr) {
    const sheet::Cell* cell = sheet->Find(row, col);
    // A formula cell shows its formula with a leading "=" instead of its computed text. With no
    // current sheet, only the caption is shown.
    text = cell && cell->HasFormula() ? Q("=" + cell->formula) : dxExcel_->CellText(row, col);
  }
  lbl_nr_->setText(Q("选中内容：") + text);
  lbl_nr_->setToolTip(lbl_nr_->text());
}

// First the open editor is committed and the new position is stored in the book. Then the book's
// ChooseEditor decides what this cell gets: a message, a move to another cell, an in-cell editor
// or a picker.
void TfrmBBMerge::dxExcelActiveCellChanging(int row, int col) {
  if (!events_attached_) return;
  try {
    editors_->HideAll();
    book_->iActiveRow = row;
    book_->iActiveCol = col;
    ShowSelection(row, col);
    const workbook::EditorRequest request =
        workbook::ChooseEditor(*book_, dxExcel_->ActiveSheet(), row, col);
    if (!request.message.empty()) base::ShowMsg(RefOf(this), request.message);
    // A redirect only moves the active cell; no editor is opened for the requested cell.
    if (request.select_row >= 0 && request.select_col >= 0) {
      dxExcel_->SetActiveCell(request.select_row, request.select_col);
      return;
    }
    editors_->Open(request);
    // editors_->Open shows nothing for a picker, so the picker is started separately and after the
    // click has been handled.
    if (request.kind == workbook::EditorKind::kPicker) OpenPicker(request);
  } catch (const std::exception& e) {
    base::ReportError(std::string("系统异常：") + e.what());
  }
}

void TfrmBBMerge::dxExcelActiveSheetChanged(int) { editors_->HideAll(); }

void TfrmBBMerge::bt_clearClick() {
  if (RefusedWhileSubmitting("bt_clear")) return;
  editors_->HideAll();
  book_->Reset();
}

// The labels are placed again here because the panel only has its real width once it is shown.
void TfrmBBMerge::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlaceSelectionLabel();
  // After the showing ends: the quick selection runs modally.
  if (base::EqualsNoCase(book_->sbxmdm(), "hbssycj"))
    QMetaObject::invokeMethod(bt_quick_, &QPushButton::click, Qt::QueuedConnection);
}

// Common notices go first. Every FormResultEvent is consumed, including codes nothing handles,
// which are only logged and never reach QWidget::event.
bool TfrmBBMerge::event(QEvent* event) {
  if (HandleCommonNotice(this, event)) return true;
  if (event->type() == FormResultEvent::EventType()) {
    // Picker answers, detail rows, tax-source loads and restores arrive here.
    const auto* notice = static_cast<FormResultEvent*>(event);
    if (notice->code() == base::NoticeCode::kRestoreWorkbook) {
      if (RefusedWhileSubmitting("restore")) return true;
      editors_->HideAll();
      book_->Restore(PathOf(notice->text()));
      return true;
    }
    if (LoadEnvNotice(notice->code(), notice->text())) return true;
    if (notice->code() == base::NoticeCode::kPickerAnswer ||
        notice->code() == base::NoticeCode::kDetailRows) {
      HandlePickerNotice(notice->code(), notice->text());
      return true;
    }
    base::LogDebug("TfrmBBMerge notice " + std::to_string(static_cast<int>(notice->code())));
    return true;
  }
  // A resize re-places the labels and is still passed on to QWidget.
  if (event->type() == QEvent::Resize) PlaceSelectionLabel();
  return QWidget::event(event);
}

bool TfrmBBMerge::CheckWorkbook(std::string* message) {
  sheet::Workbook* book = book_->Book();
  // With no workbook open the check fails with a fill-in message.
  if (book == nullptr) {
    *message = "请至少填写一行数据！";
    return false;
  }
  const workbook::CheckResult result =
      workbook::CheckWorkbook(*book, workbook::BookFilingContext(*book_));
  *message = result.message;
  // A failure with sheet < 0 is not tied to a sheet and moves nothing. A row or column below zero
  // selects the sheet without picking a cell.
  if (!result.ok && result.sheet >= 0) {
    dxExcel_->setFocus();
    dxExcel_->SetActiveSheet(result.sheet);
    dxExcel_->ResetSelections();
    if (result.row >= 0 && result.col >= 0) dxExcel_->SetActiveCell(result.row, result.col);
  }
  return result.ok;
}

bool TfrmBBMerge::BuildRequest(workbook::RequestResult* request) {
  sheet::Workbook* book = book_->Book();
  // With no workbook this returns false, shows nothing and leaves *request as it was.
  if (book == nullptr) return false;
  const int active = dxExcel_->ActiveSheet();
  const workbook::FilingContext context = workbook::BookFilingContext(*book_);
  *request = workbook::BuildsXml(context) ? workbook::BuildXmlRequest(*book, context)
                                          : workbook::BuildJsonRequest(*book, context);
  // Whatever the builder did to the active sheet, the sheet active before is set back.
  dxExcel_->SetActiveSheet(active);
  if (!request->ok) base::ShowMsg(RefOf(this), request->message);
  return request->ok;
}

}  // namespace mbtq::gui
