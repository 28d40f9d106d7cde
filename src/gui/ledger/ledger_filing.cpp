// The ledger window's filing: the two filing buttons, the sheet page with the 子目 drop-down
// and the upload. Every rule is in core/ledger; this file shows and forwards.
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ledger/filing_sheet.h"
#include "core/ledger/filing_subitem.h"
#include "gui/kit/qt_text.h"
#include "gui/ledger/ledger_window.h"

namespace mbtq::gui {

// Builds the sheet page and connects the filing buttons. It reparents cbb_list, made in
// BuildEntryPage, and connects bt_aqsb and bt_acsb, made in BuildManagementPage. So it must run
// after both, or those pointers are not yet set.
void TfrmYhsTz::BuildSheetPage() {
  page_show = new QWidget(pages_);
  page_show->setObjectName("page_show");
  auto* column = new QVBoxLayout(page_show);
  auto* top = new QHBoxLayout;
  lbl_nr = new QLabel(QString::fromUtf8("选中内容："), page_show);
  lbl_nr->setObjectName("lbl_nr");
  bt_upload = new QPushButton(QString::fromUtf8("上传至电子税务局"), page_show);
  bt_upload->setObjectName("bt_upload");
  top->addWidget(lbl_nr, 1);
  top->addWidget(bt_upload);
  column->addLayout(top);
  dxExcel_ = new SpreadsheetView(page_show);
  dxExcel_->setObjectName("dxExcel");
  dxExcel_->setAccessibleName(QString::fromUtf8("印花税税源信息采集表"));
  // The sheet offers no context menu of its own here.
  dxExcel_->setContextMenuPolicy(Qt::PreventContextMenu);
  column->addWidget(dxExcel_, 1);
  // The hidden 子目 list becomes the drop-down laid over the sheet.
  cbb_list->setParent(page_show);
  cbb_list->setAccessibleName(QString::fromUtf8("子目"));
  cbb_list->hide();
  connect(dxExcel_, &SpreadsheetView::ActiveCellChanging, this,
          &TfrmYhsTz::dxExcelActiveCellChanging);
  connect(dxExcel_, &SpreadsheetView::Scrolled, this, [this] { PlaceSubItemList(); });
  connect(dxExcel_, &SpreadsheetView::ActiveSheetChanged, this, [this] { cbb_list->hide(); });
  // activated fires only on a user's choice, not when the code sets the index.
  connect(cbb_list, &QComboBox::activated, this, [this] { cbb_listChange(); });
  connect(bt_upload, &QPushButton::clicked, this, &TfrmYhsTz::bt_uploadClick);
  connect(bt_aqsb, &QPushButton::clicked, this, [this] { bt_sbClick(bt_aqsb); });
  connect(bt_acsb, &QPushButton::clicked, this, [this] { bt_sbClick(bt_acsb); });
}

void TfrmYhsTz::bt_sbClick(QPushButton* sender) {
  // Which button was pressed decides between filing by period and filing per instance.
  const bool by_period = sender == bt_aqsb;
  Post([this, by_period] {
    // A failed check returns before any button is touched.
    if (!book_.CheckFiling(by_period)) return;
    QPushButton* const actions[] = {bt_search, bt_out, bt_in, bt_aqsb, bt_acsb};
    for (QPushButton* b : actions) SetButtonState(b, false);
    const bool generated = book_.GenerateFiling(by_period);
    // The buttons come back whatever GenerateFiling returns; the sheet loads only when it
    // succeeds.
    for (QPushButton* b : actions) SetButtonState(b, true);
    if (generated) LoadFilingSheet();
  });
}

void TfrmYhsTz::LoadFilingSheet() {
  std::unique_ptr<sheet::Workbook> book = book_.OpenFilingSheet();
  // A null workbook leaves the current sheet on show.
  if (!book) return;
  cbb_list->hide();
  // The unique workbook becomes the shared filing_book_ that the view and upload use.
  filing_book_ = std::move(book);
  dxExcel_->SetWorkbook(filing_book_);
  dxExcel_->ResetSelections();
  pages_->setCurrentWidget(page_show);
  // Runs the cell handler once for the starting cell, so the drop-down and the label match it.
  dxExcelActiveCellChanging(dxExcel_->ActiveRow(), dxExcel_->ActiveCol());
}

void TfrmYhsTz::PlaceSubItemList() {
  if (cbb_list->isHidden()) return;
  const QRect cell = dxExcel_->CellRectIn(page_show, dxExcel_->ActiveRow(), dxExcel_->ActiveCol());
  // An empty rectangle, such as for a cell scrolled out of view, hides the list.
  if (cell.isEmpty()) {
    cbb_list->hide();
    return;
  }
  // The list is at least as tall as its own size hint, even over a short cell.
  const int height = std::max(cell.height(), cbb_list->sizeHint().height());
  cbb_list->setGeometry(ledger::DropDownLeft(cell.left(), page_show->width()), cell.top(),
                        ledger::kDropDownWidth, height);
}

void TfrmYhsTz::dxExcelActiveCellChanging(int row, int col) {
  const sheet::Sheet* sheet = dxExcel_->CurrentSheet();
  if (sheet == nullptr) return;
  // The drop-down appears only on the first sheet, and only where the core rule marks the cell as
  // a 子目 cell for the current SubItemRow.
  const bool drop_down = dxExcel_->ActiveSheet() == 0 &&
                         ledger::SubItemDropDownAt(*sheet, book_.State().SubItemRow, row, col);
  if (drop_down) {
    const QSignalBlocker quiet(cbb_list);
    // A cell text not in the list gives index −1, so nothing is selected.
    cbb_list->setCurrentIndex(cbb_list->findText(Q(sheet->DisplayText(row, col))));
    cbb_list->show();
    cbb_list->raise();
    PlaceSubItemList();
  } else {
    cbb_list->hide();
  }
  const ledger::SelectionLabel label = ledger::SelectionText(*sheet, row, col);
  lbl_nr->setText(Q(label.text));
  lbl_nr->setToolTip(Q(label.hint));
}

void TfrmYhsTz::cbb_listChange() {
  // Without a loaded workbook or a selected item there is nothing to change.
  if (!filing_book_ || cbb_list->currentIndex() < 0) return;
  book_.ChooseSubItem(filing_book_.get(), cbb_list->currentText().toStdString());
  // The label is rebuilt from the first sheet, so it shows the value just chosen.
  const ledger::SelectionLabel label = ledger::SelectionText(
      filing_book_->GetSheet(0), dxExcel_->ActiveRow(), dxExcel_->ActiveCol());
  lbl_nr->setText(Q(label.text));
  lbl_nr->setToolTip(Q(label.hint));
}

void TfrmYhsTz::bt_uploadClick() {
  // Upload lets events run, so this flag stops a second upload started from within the first.
  if (uploading_) return;
  uploading_ = true;
  bt_upload->setEnabled(false);  // a second click while the bureau answers files nothing twice
  cbb_list->hide();
  const std::shared_ptr<sheet::Workbook> keep = filing_book_;  // alive while events run
  QPointer<TfrmYhsTz> self(this);
  book_.Upload(filing_book_.get());
  // If the window was destroyed during the upload, no member is touched.
  if (!self) return;
  bt_upload->setEnabled(true);
  uploading_ = false;
}

}  // namespace mbtq::gui
