// The spreadsheet view as an accessible table: the active sheet's used part as rows and
// columns of cells named by their address, read as displayed and written as if typed.
// Interfaces exist only while an assistive client asks for them.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

#include "core/sheet/cell_address.h"

namespace mbtq::gui {

class SpreadsheetView;

class SpreadsheetAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit SpreadsheetAccessible(SpreadsheetView* view);
  ~SpreadsheetAccessible() override;

  // Makes QAccessible create this interface for every SpreadsheetView.
  static void InstallFactory();

  SpreadsheetView* View() const;

  // QAccessibleInterface
  void* interface_cast(QAccessible::InterfaceType t) override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  sheet::Range Extent() const;
  // The cells handed out so far by row and column; dropped when the sheet's shape changes.
  void ClearCells();
  mutable QHash<qint64, QAccessible::Id> cells_;
  // The sheet's used part, found by a walk over its cells: kept while the view's content
  // serial stays, so a client's queries do not walk the sheet each time.
  mutable sheet::Range used_;
  mutable uint64_t used_serial_ = 0;
  mutable bool used_known_ = false;
};

}  // namespace mbtq::gui
