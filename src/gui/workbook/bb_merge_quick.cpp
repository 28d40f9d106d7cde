// TfrmBBMerge's quick-selection button: the picker opens modally with the workbook's function
// and saved folder; its answer comes back as a window notice.
#include "core/workbook/rules/quick_launch.h"
#include "gui/kit/qt_text.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::gui {

void TfrmBBMerge::bt_quickClick() {
  editors_->HideAll();
  ShowFormModal(this, workbook::kQuickSelClass, Q(workbook::QuickSelectionLaunch(*book_)), false);
}

}  // namespace mbtq::gui
