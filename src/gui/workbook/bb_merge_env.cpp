// The workbook window's part in loading tax-source rows: the quick selection's answers go to
// the core loads with the rules' data-changed handler detached; the sheet has the focus after.
#include <string>

#include "core/workbook/env/env_loads.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::gui {

bool TfrmBBMerge::LoadEnvNotice(base::NoticeCode code, const QString& text) {
  if (code != base::NoticeCode::kSourceRecords && code != base::NoticeCode::kChosenSourcesMapped &&
      code != base::NoticeCode::kChosenSourcesLastMonth)
    return false;
  editors_->HideAll();
  dxExcel_->DetachDataChanged();
  if (code == base::NoticeCode::kSourceRecords) {
    workbook::LoadSourcesByMonth(*book_, text.toStdString());
  } else if (code == base::NoticeCode::kChosenSourcesMapped) {
    workbook::LoadChosenRows(*book_);
  } else {
    workbook::LoadChosenRowsByMonth(*book_);
  }
  dxExcel_->AttachDataChanged();
  if (dxExcel_->isVisible() && dxExcel_->isEnabled()) dxExcel_->setFocus();
  return true;
}

}  // namespace mbtq::gui
