// The workbook window's part in the submission: bt_save forwards to workbook::Submission, and
// the window keeps its workbook while one runs.
#include <QCloseEvent>

#include "core/base/log.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::gui {

bool TfrmBBMerge::bt_saveClick() { return submission_->Submit(); }

bool TfrmBBMerge::RefusedWhileSubmitting(const char* what) const {
  if (!Submitting()) return false;
  base::LogInfo(std::string("TfrmBBMerge: ") + what + " refused while the submission runs");
  return true;
}

void TfrmBBMerge::closeEvent(QCloseEvent* event) {
  if (RefusedWhileSubmitting("close")) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmBBMerge::EnablePanel(bool enabled) { tsExcel_->setEnabled(enabled); }

int TfrmBBMerge::ActiveSheet() const { return dxExcel_->ActiveSheet(); }

void TfrmBBMerge::ActivateSheet(int sheet) {
  if (sheet != dxExcel_->ActiveSheet()) dxExcel_->SetActiveSheet(sheet);
}

void TfrmBBMerge::ShowCell(int sheet, int row, int col) {
  dxExcel_->setFocus();
  dxExcel_->SetActiveSheet(sheet);
  dxExcel_->ResetSelections();
  if (row >= 0 && col >= 0) dxExcel_->SetActiveCell(row, col);
}

void TfrmBBMerge::SelectActiveCell() {
  // The panel is still off here; the cell's editor opens when the clerk comes back to it.
  dxExcelActiveCellChanging(dxExcel_->ActiveRow(), dxExcel_->ActiveCol());
}

}  // namespace mbtq::gui
