/*
 * Position picker: a division chosen from the division code tree, a street chosen from that
 * division's list, and a free detail address. The two code boxes are read-only; the event filter
 * drops a tree widget under a box when the box is clicked or tabbed into, and hides it when it
 * loses focus. Choosing a node stores its code in division_ or street_ and shows name and code in
 * the box; the answer is built from those codes and the detail text. SetInfo and done clear both
 * codes, so each showing starts empty.
 */
#include "gui/pickers/dlwz.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/pickers/position_picker.h"
#include "core/pickers/street_list.h"
#include "gui/kit/qt_text.h"
#include "gui/pickers/code_tree_view.h"

namespace mbtq::gui {
namespace {

constexpr int kStreetCodeRole = Qt::UserRole;
constexpr int kTreeHeight = 260;

// The tree is a plain child of the dialog, hidden until DropDown places it over the rows below its
// box.
QTreeWidget* MakeDropDown(QWidget* parent, const char* name, const char* accessible) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(name);
  tree->setHeaderHidden(true);
  tree->setAccessibleName(QString::fromUtf8(accessible));
  tree->setFrameShape(QFrame::Box);
  tree->hide();
  return tree;
}

}  // namespace

TfrmDlwz::TfrmDlwz(QWidget* parent) : PickerFrame(parent) {
  resize(560, 420);
  auto* root = new QVBoxLayout(this);
  auto* pnl_top = new QFrame(this);
  pnl_top->setObjectName("pnl_top");
  auto* top = new QHBoxLayout(pnl_top);
  lbl_title = new QLabel(pnl_top);
  lbl_title->setObjectName("lbl_title");
  QFont bold = lbl_title->font();
  bold.setBold(true);
  lbl_title->setFont(bold);
  top->addWidget(lbl_title);
  root->addWidget(pnl_top);
  DragBy(pnl_top);

  auto* pnl_main = new QFrame(this);
  pnl_main->setObjectName("pnl_main");
  auto* grid = new QGridLayout(pnl_main);
  lbl_xzqh = new QLabel(QString::fromUtf8("行政区划："), pnl_main);
  lbl_jdxz = new QLabel(QString::fromUtf8("街道乡镇："), pnl_main);
  lbl_xxdz = new QLabel(QString::fromUtf8("详细地址："), pnl_main);
  edt_xzqh = new QLineEdit(pnl_main);
  edt_jdxz = new QLineEdit(pnl_main);
  edt_xxdz = new QLineEdit(pnl_main);
  // Labels, boxes and object names are paired by index so row i of the grid holds label i and box
  // i.
  const std::pair<QLabel*, const char*> labels[] = {
      {lbl_xzqh, "lbl_xzqh"}, {lbl_jdxz, "lbl_jdxz"}, {lbl_xxdz, "lbl_xxdz"}};
  const std::pair<QLineEdit*, const char*> edits[] = {
      {edt_xzqh, "edt_xzqh"}, {edt_jdxz, "edt_jdxz"}, {edt_xxdz, "edt_xxdz"}};
  for (int i = 0; i < 3; ++i) {
    labels[i].first->setObjectName(labels[i].second);
    edits[i].first->setObjectName(edits[i].second);
    labels[i].first->setBuddy(edits[i].first);
    grid->addWidget(labels[i].first, i, 0);
    grid->addWidget(edits[i].first, i, 1);
  }
  // The two code boxes are filled from their trees only.
  edt_xzqh->setReadOnly(true);
  edt_jdxz->setReadOnly(true);
  // The filter turns clicks and tab entry on these boxes into a drop-down.
  edt_xzqh->installEventFilter(this);
  edt_jdxz->installEventFilter(this);
  grid->setRowStretch(3, 1);
  root->addWidget(pnl_main, 1);
  DragBy(pnl_main);

  AddButtonBar(root);

  Tree_xzqh = MakeDropDown(this, "Tree_xzqh", "行政区划");
  Tree_jdxz = MakeDropDown(this, "Tree_jdxz", "街道乡镇");
  for (QTreeWidget* tree : {Tree_xzqh, Tree_jdxz}) {
    // Watching the trees lets a tree close itself once it loses focus.
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this, tree](QTreeWidgetItem* item) { ChooseNode(tree, item); });
  }
}

bool TfrmDlwz::SetInfo(const QString& sFilter) {
  edt_xzqh->clear();
  edt_jdxz->clear();
  edt_xxdz->clear();
  ClearChoices();
  // Every row but the division label starts hidden; only rows the setup marks as shown come back.
  for (QWidget* widget : {static_cast<QWidget*>(edt_xzqh), static_cast<QWidget*>(lbl_jdxz),
                          static_cast<QWidget*>(edt_jdxz), static_cast<QWidget*>(lbl_xxdz),
                          static_cast<QWidget*>(edt_xxdz)}) {
    widget->setVisible(false);
  }
  const pickers::PositionSetup setup = pickers::ReadPositionSetup(sFilter.toStdString());
  setWindowTitle(Q(setup.caption));
  lbl_title->setText(Q(setup.caption));
  const std::tuple<const pickers::PositionRow&, QLabel*, QLineEdit*> rows[] = {
      {setup.division, lbl_xzqh, edt_xzqh},
      {setup.street, lbl_jdxz, edt_jdxz},
      {setup.detail, lbl_xxdz, edt_xxdz}};
  for (const auto& [row, label, edit] : rows) {
    if (!row.shown) continue;
    // An empty label in the setup keeps the caption set in the constructor.
    if (!row.label.empty()) label->setText(Q(row.label));
    label->setVisible(true);
    edit->setVisible(true);
    edit->setEnabled(true);
  }
  if (!setup.fixed_division.empty()) {
    division_ = Q(setup.fixed_division);
    edt_xzqh->setText(division_);
    edt_xzqh->setVisible(true);
    // A fixed division is shown but disabled, so it cannot be clicked or tabbed into, and its
    // streets are loaded at once.
    edt_xzqh->setEnabled(false);
    LoadStreets();
  }
  return true;
}

void TfrmDlwz::showEvent(QShowEvent* event) {
  PickerFrame::showEvent(event);
  // The division tree is refilled or collapsed at each showing.
  ShowCodeTree(Tree_xzqh, pickers::CodeTreeKind::kDivision);
  (edt_xxdz->isVisible() ? static_cast<QWidget*>(edt_xxdz) : bt_save)->setFocus();
}

void TfrmDlwz::LoadStreets() {
  edt_jdxz->clear();
  // A new division voids the street chosen before, and its text in the box.
  street_.clear();
  Tree_jdxz->clear();
  for (const pickers::Street& street : pickers::StreetsOf(division_.toStdString())) {
    auto* item = new QTreeWidgetItem(Tree_jdxz);
    item->setText(0, Q(street.name));
    // The street code is kept as item data, and the caption is the street's name alone.
    item->setData(0, kStreetCodeRole, Q(street.code));
  }
}

void TfrmDlwz::ClearChoices() {
  division_.clear();
  street_.clear();
}

void TfrmDlwz::DropDown(QTreeWidget* tree) {
  QLineEdit* edit = tree == Tree_xzqh ? edt_xzqh : edt_jdxz;
  // The tree is a child of the dialog, so the box's lower-left corner is mapped into dialog
  // coordinates. Example: a box at (100, 40) in the dialog and 24 high puts the tree at (100, 64),
  // as wide as the box and 260 high.
  const QPoint below = edit->mapTo(this, QPoint(0, edit->height()));
  tree->setGeometry(below.x(), below.y(), edit->width(), kTreeHeight);
  tree->show();
  tree->raise();
  // The focus reason is not Tab or Backtab, so the event filter drops nothing on it.
  tree->setFocus(Qt::OtherFocusReason);
}

void TfrmDlwz::ChooseNode(QTreeWidget* tree, QTreeWidgetItem* item) {
  if (!item) return;
  if (tree == Tree_xzqh) {
    const QString code = ItemCode(item);
    // A node without a code is not chosen, and the tree stays open.
    if (code.isEmpty()) return;
    division_ = code;
    // The box shows name then code; the code alone goes into the answer.
    edt_xzqh->setText(ItemName(item) + " " + code);
    LoadStreets();
  } else {
    const QString code = item->data(0, kStreetCodeRole).toString();
    if (code.isEmpty()) return;
    street_ = code;
    edt_jdxz->setText(item->text(0) + " " + code);
  }
  tree->hide();
  // Back to the box without dropping the tree again.
  (tree == Tree_xzqh ? edt_xzqh : edt_jdxz)->setFocus(Qt::OtherFocusReason);
}

bool TfrmDlwz::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == edt_xzqh || watched == edt_jdxz)) {
    // Only the clerk's own move into the box drops the tree, not focus given back.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus given with any other reason, such as OtherFocusReason after a choice, leaves the tree
    // closed.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      DropDown(watched == edt_xzqh ? Tree_xzqh : Tree_jdxz);
    }
  } else if (event->type() == QEvent::MouseButtonPress &&
             (watched == edt_xzqh || watched == edt_jdxz)) {
    // A click drops the tree even when the box already has focus.
    DropDown(watched == edt_xzqh ? Tree_xzqh : Tree_jdxz);
  } else if (event->type() == QEvent::FocusOut && (watched == Tree_xzqh || watched == Tree_jdxz)) {
    // Clicking or tabbing away from an open tree closes it without a choice.
    static_cast<QWidget*>(watched)->hide();
  }
  // The events are passed on to the base filter, never swallowed here.
  return PickerFrame::eventFilter(watched, event);
}

void TfrmDlwz::bt_saveClick() {
  // The stored codes, not the box texts, are answered; a row with nothing chosen gives an empty
  // string.
  Answer(base::NoticeCode::kPickerAnswer,
         pickers::PositionAnswer(division_.toStdString(), street_.toStdString(),
                                 edt_xxdz->text().toStdString()));
}

void TfrmDlwz::done(int result) {
  Tree_xzqh->hide();
  Tree_jdxz->hide();
  // The street list is rebuilt when a division is next chosen; the division tree stays filled for
  // ShowCodeTree to collapse.
  Tree_jdxz->clear();
  ClearChoices();
  PickerFrame::done(result);
}

}  // namespace mbtq::gui
