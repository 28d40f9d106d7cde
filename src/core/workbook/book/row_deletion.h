// Deleting the selected data rows of the workbook window ("删除行"): only rows from the
// sheet's first data row on, after the clerk confirms, in one batch with the sheet's
// protection lifted for the deletion; on the stamp-duty main sheet the rows' linked detail
// rows go with them.
#pragma once

namespace mbtq::workbook {

class ReportBook;

// What the window does around a deletion.
class RowDeletionView {
 public:
  virtual ~RowDeletionView() = default;
  // Cell-change handling is off while linked details are removed.
  virtual void DetachDataChanged() = 0;
  virtual void AttachDataChanged() = 0;
  // The sheet's selection shrinks to its active cell.
  virtual void ClearSelection(int sheet) = 0;
};

// The selected rows of a sheet, 0-based (top and bottom in either order).
struct RowSelection {
  int sheet = 0;
  int top = 0;
  int bottom = 0;
};

enum class RowDeletion {
  kRefused,   // no data rows selected, or the sheet has none ("当前选择行不可删除！")
  kDeclined,  // the clerk answered No
  kDeleted,
  kFailed,  // shown with the hotline and the error
};

RowDeletion DeleteSelectedRows(ReportBook& book, const RowSelection& selection,
                               RowDeletionView* view);

}  // namespace mbtq::workbook
