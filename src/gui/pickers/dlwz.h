// The position picker: a division from the code tree, one of its streets and a detail
// address, answering the cell's three columns with code 11.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "gui/pickers/picker_frame.h"

namespace mbtq::gui {

class TfrmDlwz : public PickerFrame {
  Q_OBJECT

 public:
  explicit TfrmDlwz(QWidget* parent = nullptr);
  // The cell's configuration object (see position_picker.h).
  bool SetInfo(const QString& sFilter) override;
  void bt_saveClick() override;
  void done(int result) override;

  QLineEdit* edt_xzqh = nullptr;
  QLineEdit* edt_jdxz = nullptr;
  QLineEdit* edt_xxdz = nullptr;
  QLabel* lbl_xzqh = nullptr;
  QLabel* lbl_jdxz = nullptr;
  QLabel* lbl_xxdz = nullptr;
  QTreeWidget* Tree_xzqh = nullptr;
  QTreeWidget* Tree_jdxz = nullptr;

  // Chooses the node as a double-click does.
  void ChooseNode(QTreeWidget* tree, QTreeWidgetItem* item);
  // Drops the tree down below its edit box, as entering the box does.
  void DropDown(QTreeWidget* tree);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadStreets();
  void ClearChoices();

  QLabel* lbl_title = nullptr;
  QString division_;
  QString street_;
};

}  // namespace mbtq::gui
