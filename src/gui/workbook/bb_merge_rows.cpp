// TfrmBBMerge's row deletion (bt_del and the popup's N1): the rule is workbook::DeleteSelectedRows;
// the window gives it the selection and its data-changed and selection handling.
#include "core/workbook/book/row_deletion.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::gui {
namespace {

class RowsView : public workbook::RowDeletionView {
 public:
  explicit RowsView(SpreadsheetView* view) : view_(view) {}
  void DetachDataChanged() override { view_->DetachDataChanged(); }
  void AttachDataChanged() override { view_->AttachDataChanged(); }
  void ClearSelection(int sheet) override {
    if (sheet == view_->ActiveSheet()) view_->SetActiveCell(view_->ActiveRow(), view_->ActiveCol());
  }

 private:
  SpreadsheetView* view_;
};

}  // namespace

void TfrmBBMerge::bt_delClick() {
  if (book_->Book() == nullptr) return;
  editors_->HideAll();
  const sheet::Range selection = dxExcel_->Selection();
  RowsView view(dxExcel_);
  workbook::DeleteSelectedRows(*book_, {dxExcel_->ActiveSheet(), selection.top, selection.bottom},
                               &view);
}

}  // namespace mbtq::gui
