// The workbook window's pickers: a picker cell opens its picker window modally, and the
// answers (codes 11 and 12) are written back through the core.
#include <QMetaObject>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/workbook/book/detail_rows.h"
#include "core/workbook/rules/picker_launch.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::gui {

void TfrmBBMerge::OpenPicker(const workbook::EditorRequest& request) {
  const int sheet = dxExcel_->ActiveSheet();
  // The picker opens once the click that chose the cell has been handled, and only while that
  // cell is still the active one.
  QMetaObject::invokeMethod(
      this,
      [this, request, sheet] {
        if (dxExcel_->ActiveSheet() != sheet || dxExcel_->ActiveRow() != request.row ||
            dxExcel_->ActiveCol() != request.col)
          return;
        LaunchPicker(request, sheet);
      },
      Qt::QueuedConnection);
}

void TfrmBBMerge::LaunchPicker(const workbook::EditorRequest& request, int sheet) {
  try {
    const workbook::PickerStart start =
        workbook::PickerLaunch(*book_, request, &workbook::SharedDetailCache());
    if (!start.message.empty()) base::ShowMsg(RefOf(this), start.message);
    if (start.select_row >= 0 && start.select_col >= 0) {
      dxExcel_->SetActiveCell(start.select_row, start.select_col);
      return;
    }
    if (start.clear_selection) {
      dxExcel_->SelectRange(sheet::Range{request.row, request.col, request.row, request.col});
      return;
    }
    if (start.form_class.empty()) return;
    picker_target_ = {request.entry, request.pzdm, sheet, request.row, request.col};
    ShowFormModal(this, Q(start.form_class), Q(start.launch_json), false);
  } catch (const std::exception& e) {
    base::ReportError(std::string("系统异常：") + e.what());
  }
}

void TfrmBBMerge::HandlePickerNotice(base::NoticeCode code, const QString& text) {
  if (picker_target_.row < 0 || book_->Book() == nullptr) {
    base::LogError("error^没有打开的选择窗口，忽略结果：" + text.toStdString());
    return;
  }
  editors_->HideAll();
  // Detail rows rewrite their sheets and the main row's sums; those writes run no rules.
  const bool detail = code == base::NoticeCode::kDetailRows;
  if (detail) dxExcel_->DetachDataChanged();
  try {
    workbook::ApplyPickerAnswer(*book_, picker_target_, code, text.toStdString(),
                                &workbook::SharedDetailCache());
  } catch (const std::exception& e) {
    base::ReportError(std::string("系统异常：") + e.what());
  }
  if (detail) dxExcel_->AttachDataChanged();
  if (dxExcel_->ActiveSheet() == picker_target_.sheet)
    ShowSelection(dxExcel_->ActiveRow(), dxExcel_->ActiveCol());
}

}  // namespace mbtq::gui
