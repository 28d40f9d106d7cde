// The workbook window's side of the cell-change rules: the spreadsheet's data-changed event
// forwarded to workbook::CellRules, which detaches it, selects cells and shows messages through
// this window.
#include "core/base/log.h"
#include "gui/kit/window_ref.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::gui {

void TfrmBBMerge::SetUpRules() {
  rules_ = std::make_unique<workbook::CellRules>(*book_, static_cast<workbook::RulesHost*>(this),
                                                 RefOf(this));
  connect(dxExcel_, &SpreadsheetView::DataChanged, this, &TfrmBBMerge::dxExcelDataChanged);
  // Connected after the window's own handler: an editor closing there has already written
  // the cell it belonged to, so the text noted here is the new cell's text before any change.
  connect(dxExcel_, &SpreadsheetView::ActiveCellChanging, this, [this](int row, int col) {
    if (const sheet::Sheet* sheet = dxExcel_->CurrentSheet())
      rules_->SetPreviousText(dxExcel_->ActiveSheet(), row, col, sheet->DisplayText(row, col));
  });
}

void TfrmBBMerge::DetachDataChanged() { dxExcel_->DetachDataChanged(); }

void TfrmBBMerge::AttachDataChanged() { dxExcel_->AttachDataChanged(); }

void TfrmBBMerge::SelectCell(int row, int col) { dxExcel_->SetActiveCell(row, col); }

void TfrmBBMerge::dxExcelDataChanged(int sheet, const sheet::Range& rect) {
  if (!events_attached_ || !isVisible() || book_->sTemplateTitle().empty()) return;
  if (sheet != dxExcel_->ActiveSheet()) return;
  try {
    rules_->RunRect(rules_->CellsToRun(sheet, dxExcel_->Selection(), rect));
  } catch (const std::exception& e) {
    base::ReportError(std::string("系统异常：") + e.what());
  }
}

}  // namespace mbtq::gui
