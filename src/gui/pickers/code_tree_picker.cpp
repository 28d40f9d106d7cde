/*
 * Picker dialog that shows one kind of code tree and answers with the chosen node's code and name.
 * Each showing refills or collapses the tree through ShowCodeTree; a choice made with the save
 * button or a double-click on a leaf goes through pickers::MayChooseNode, and a refusal shows its
 * message and keeps the dialog open. done drops the selection, so the next showing starts with
 * nothing chosen.
 */
#include "gui/pickers/code_tree_picker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/base/json.h"
#include "core/base/messages.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"
#include "gui/pickers/code_tree_view.h"

namespace mbtq::gui {

CodeTreePicker::CodeTreePicker(pickers::CodeTreeKind kind, const char* tree_name, const char* title,
                               QWidget* parent)
    : PickerFrame(parent), kind_(kind) {
  resize(420, 560);
  auto* root = new QVBoxLayout(this);
  auto* pnl_top = new QFrame(this);
  pnl_top->setObjectName("pnl_top");
  auto* top = new QHBoxLayout(pnl_top);
  lbl_title = new QLabel(QString::fromUtf8(title), pnl_top);
  lbl_title->setObjectName("lbl_title");
  QFont bold = lbl_title->font();
  bold.setBold(true);
  lbl_title->setFont(bold);
  top->addWidget(lbl_title);
  root->addWidget(pnl_top);
  // The top panel is the handle for dragging the window.
  DragBy(pnl_top);
  setWindowTitle(lbl_title->text());

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(tree_name);
  tree_->setHeaderHidden(true);
  tree_->setAccessibleName(lbl_title->text());
  root->addWidget(tree_, 1);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A double-click on a leaf chooses it; on a parent it only opens or closes the branch.
    if (item && item->childCount() == 0) bt_saveClick();
  });

  AddButtonBar(root);
}

bool CodeTreePicker::SetInfo(const QString&) { return true; }

void CodeTreePicker::showEvent(QShowEvent* event) {
  PickerFrame::showEvent(event);
  ShowCodeTree(tree_, kind_);
  tree_->setFocus();
}

void CodeTreePicker::done(int result) {
  // The choice belongs to one showing.
  tree_->clearSelection();
  tree_->setCurrentItem(nullptr);
  PickerFrame::done(result);
}

void CodeTreePicker::bt_saveClick() {
  const pickers::CodeTreeShape& shape = pickers::ShapeOf(kind_);
  QTreeWidgetItem* item = tree_->currentItem();
  // The current item can stay set after its selection is cleared; only a selected item counts as
  // chosen, otherwise both code and name are empty.
  if (item && !item->isSelected()) item = nullptr;
  std::string message;
  const std::string code = ItemCode(item).toStdString();
  // The rule gets the code and whether the node has children; the message it fills is shown on
  // refusal.
  if (!pickers::MayChooseNode(shape, code, item && item->childCount() > 0, &message)) {
    base::ShowMsg(RefOf(this), message);
    return;
  }
  base::Json node = base::Json::object();
  // The shape's first two member names key the answer: the first holds the code, the second the
  // name.
  node[std::string(shape.members[0])] = code;
  node[std::string(shape.members[1])] = ItemName(item).toStdString();
  Answer(base::NoticeCode::kPickerAnswer, pickers::CodeTreeAnswer(kind_, node));
}

// The two pickers differ only in tree kind, tree object name and title.
TfrmSwjg::TfrmSwjg(QWidget* parent)
    : CodeTreePicker(pickers::CodeTreeKind::kAuthority, "Tree_val", "税务机关", parent) {}

TfrmHydm::TfrmHydm(QWidget* parent)
    : CodeTreePicker(pickers::CodeTreeKind::kIndustry, "Tree_hy", "行业", parent) {}

}  // namespace mbtq::gui
