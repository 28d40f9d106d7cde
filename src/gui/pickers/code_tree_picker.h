// The tax-authority and industry pickers: a code tree of which only a leaf may be chosen,
// answering the cell with code 11.
#pragma once

#include <QLabel>
#include <QTreeWidget>

#include "core/pickers/code_tree.h"
#include "gui/pickers/picker_frame.h"

namespace mbtq::gui {

class CodeTreePicker : public PickerFrame {
  Q_OBJECT

 public:
  CodeTreePicker(pickers::CodeTreeKind kind, const char* tree_name, const char* title,
                 QWidget* parent);
  // The cell's current code is not used.
  bool SetInfo(const QString& sFilter) override;
  void bt_saveClick() override;

  void done(int result) override;

  QTreeWidget* Tree() const { return tree_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  pickers::CodeTreeKind kind_;
  QLabel* lbl_title = nullptr;
  QTreeWidget* tree_ = nullptr;
};

class TfrmSwjg : public CodeTreePicker {
  Q_OBJECT

 public:
  explicit TfrmSwjg(QWidget* parent = nullptr);
};

class TfrmHydm : public CodeTreePicker {
  Q_OBJECT

 public:
  explicit TfrmHydm(QWidget* parent = nullptr);
};

}  // namespace mbtq::gui
