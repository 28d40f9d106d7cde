/*
 * Dialog that exports and imports the enterprise's saved report folders through
 * pickers::BackupManager, which does the work while this window only builds the check trees and
 * forwards the clicks. Each showing builds a fresh manager from the session's saved directory, the
 * per-user directory and the enterprise's shxydm, then fills the left tree from the saved
 * directory. The buttons hand the checked folder names from one tree to the manager and refresh a
 * tree afterwards. GetSBXM uses manager_ without checking it, so it may only run after the first
 * showing; the click handlers return early while manager_ is still null.
 */
#include "gui/pickers/bak_manager.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/base/notice_code.h"
#include "core/bureau/session.h"
#include "core/platform/paths.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

// Fixed size of the dialog in pixels, applied by setFixedSize, so the window cannot be resized.
constexpr int kWidth = 755;
constexpr int kHeight = 502;
constexpr char kTitle[] = "电脑填报数据管理 ";
constexpr char kExportHint[] = "左侧选择需要导出的项，点击\"导出\"即可导出到指定目录 ";
constexpr char kImportHint[] =
    "右侧首先打开导入的文件，然后选择需要导入的项，点击\"导入\"即可导入系统";
constexpr char kAll[] = "全选";

// The object name is what the style sheet and any lookup by name match on.
QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  return button;
}

// The header is hidden, so the accessible name is the only caption the tree carries.
QTreeWidget* MakeTree(const char* name, const char* caption, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(name);
  tree->setAccessibleName(QString::fromUtf8(caption));
  tree->setHeaderHidden(true);
  return tree;
}

}  // namespace

TfrmBakManager::TfrmBakManager(QWidget* parent) : QDialog(parent) {
  setObjectName("frmBakManager");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QString::fromUtf8(kTitle));
  setFixedSize(kWidth, kHeight);
  // These rules select by the object names set below, so renaming "frmBakManager" or "img_title"
  // drops their look.
  setStyleSheet(
      "#frmBakManager{background:white;border:1px solid #2F6DB5;}"
      "#img_title{background:#2F6DB5;color:white;font-size:15px;font-weight:bold;"
      "padding-left:10px;}");

  auto* root = new QVBoxLayout(this);
  // The 1-pixel margins keep the children inside the 1-pixel border the style sheet draws around
  // the dialog.
  root->setContentsMargins(1, 1, 1, 8);
  img_title = new QLabel(QString::fromUtf8(kTitle), this);
  img_title->setObjectName("img_title");
  img_title->setFixedHeight(36);
  // drag_ already exists here, because its default member initializer runs before the constructor
  // body; the window has no frame, so dragging the title bar is how it is moved.
  drag_->Add(img_title);
  root->addWidget(img_title);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 4, 10, 0);
  auto* hint1 = new QLabel(QString::fromUtf8(kExportHint), this);
  hint1->setObjectName("Label1");
  auto* hint2 = new QLabel(QString::fromUtf8(kImportHint), this);
  hint2->setObjectName("Label2");
  body->addWidget(hint1);
  body->addWidget(hint2);

  auto* groups = new QHBoxLayout;
  auto* out_group = new QGroupBox(QString::fromUtf8("导出项选择"), this);
  out_group->setObjectName("GroupBox1");
  auto* out_layout = new QVBoxLayout(out_group);
  local_ = MakeTree("Tree_local", "导出项", out_group);
  // Stretch factor 1 lets the tree take all the group's height left over by the button row.
  out_layout->addWidget(local_, 1);
  bt_out = MakeButton("bt_out", "导  出", out_group);
  auto* out_buttons = new QHBoxLayout;
  out_buttons->addStretch(1);
  out_buttons->addWidget(bt_out);
  out_layout->addLayout(out_buttons);
  groups->addWidget(out_group);

  auto* in_group = new QGroupBox(QString::fromUtf8("导入项选择"), this);
  in_group->setObjectName("GroupBox2");
  auto* in_layout = new QVBoxLayout(in_group);
  import_ = MakeTree("Tree_import", "导入项", in_group);
  in_layout->addWidget(import_, 1);
  bt_open = MakeButton("bt_open", "打开文件", in_group);
  bt_import = MakeButton("bt_import", "导  入", in_group);
  auto* in_buttons = new QHBoxLayout;
  in_buttons->addStretch(1);
  in_buttons->addWidget(bt_open);
  in_buttons->addWidget(bt_import);
  in_layout->addLayout(in_buttons);
  groups->addWidget(in_group);
  body->addLayout(groups, 1);

  bt_cancel = MakeButton("bt_cancel", "返  回", this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(bt_cancel);
  body->addLayout(bottom);
  root->addLayout(body, 1);

  connect(bt_out, &QPushButton::clicked, this, &TfrmBakManager::bt_outClick);
  connect(bt_open, &QPushButton::clicked, this, &TfrmBakManager::bt_openClick);
  connect(bt_import, &QPushButton::clicked, this, &TfrmBakManager::bt_importClick);
  connect(bt_cancel, &QPushButton::clicked, this, &TfrmBakManager::bt_cancelClick);
  // Both trees share one handler, which reacts only to a root node's change.
  connect(local_, &QTreeWidget::itemChanged, this, &TfrmBakManager::OnItemChanged);
  connect(import_, &QTreeWidget::itemChanged, this, &TfrmBakManager::OnItemChanged);
}

TfrmBakManager::~TfrmBakManager() {
  // The temporary directory is removed at each closing in done and again here, for a dialog
  // destroyed while a manager still exists.
  if (manager_) manager_->RemoveTemp();
}

// The filter text is ignored; the dialog needs no setup from the cell.
bool TfrmBakManager::SetInfo(const QString&) { return true; }

void TfrmBakManager::GetSBXM(const QString& Path, QTreeWidget* chktr) {
  // setCheckState emits itemChanged, so signals are blocked while building, or OnItemChanged would
  // run for each new node.
  const QSignalBlocker blocker(chktr);
  chktr->setUpdatesEnabled(false);
  chktr->clear();
  const std::vector<std::string> items = manager_->ListItems(PathOf(Path));
  // With no folders the tree stays empty, and no "全选" root is created.
  if (!items.empty()) {
    auto* top = new QTreeWidgetItem(chktr, {QString::fromUtf8(kAll)});
    top->setFlags(top->flags() | Qt::ItemIsUserCheckable);
    top->setCheckState(0, Qt::Unchecked);
    for (const std::string& name : items) {
      auto* node = new QTreeWidgetItem(top, {Q(name)});
      node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
      node->setCheckState(0, Qt::Unchecked);
    }
  }
  // Expanded so every folder is visible without opening the root first.
  chktr->expandAll();
  chktr->setUpdatesEnabled(true);
}

bool TfrmBakManager::CheckTree(QTreeWidget* chktr) {
  // Walks every node, the "全选" root included, so a checked root alone makes this true.
  for (QTreeWidgetItemIterator it(chktr); *it; ++it) {
    if ((*it)->checkState(0) == Qt::Checked) return true;
  }
  return false;
}

// Only the children of top-level nodes are read, so the "全选" root's own text is never returned.
// Example: root with folders A and B and only B checked gives {"B"}.
std::vector<std::string> TfrmBakManager::CheckedNames(QTreeWidget* chktr) {
  std::vector<std::string> names;
  for (int i = 0; i < chktr->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = chktr->topLevelItem(i);
    for (int j = 0; j < top->childCount(); ++j) {
      if (top->child(j)->checkState(0) == Qt::Checked) {
        names.push_back(top->child(j)->text(0).toStdString());
      }
    }
  }
  return names;
}

void TfrmBakManager::OnItemChanged(QTreeWidgetItem* item) {
  // Child nodes and a root without children are ignored, so checking a single folder never changes
  // the root's state.
  if (item->parent() || item->childCount() == 0) return;
  // "全选" checks or clears every folder below it.
  const QSignalBlocker blocker(item->treeWidget());
  // Blocking the tree's signals stops each child's setCheckState from calling this handler again.
  for (int i = 0; i < item->childCount(); ++i)
    item->child(i)->setCheckState(0, item->checkState(0));
}

void TfrmBakManager::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const bureau::ClientSession& session = bureau::Session();
  // Replaces any manager from an earlier showing, so an opened backup does not carry over between
  // showings.
  manager_ = std::make_unique<pickers::BackupManager>(session.SavedDir(), platform::PerUserDir(),
                                                      session.Enterprise().shxydm, RefOf(this));
  local_->clear();
  // The new manager has no opened backup yet, so the import tree must start empty.
  import_->clear();
  GetSBXM(QPath(session.SavedDir()), local_);
}

void TfrmBakManager::bt_outClick() {
  if (!manager_) return;
  // The list may be empty; what that means is left to the manager.
  manager_->Export(CheckedNames(local_));
}

void TfrmBakManager::bt_openClick() {
  if (!manager_) return;
  // On success the import tree shows the folders found in the manager's temporary directory.
  if (manager_->Open()) {
    GetSBXM(QPath(manager_->TempDir()), import_);
  } else {
    // A failed open clears the tree so folders of a backup opened earlier cannot still be
    // imported.
    import_->clear();
  }
}

void TfrmBakManager::bt_importClick() {
  if (!manager_) return;
  // After a successful import the left tree is rebuilt from the saved directory so it lists the
  // imported folders too.
  if (manager_->Import(CheckedNames(import_))) GetSBXM(QPath(manager_->SavedDir()), local_);
}

void TfrmBakManager::bt_cancelClick() {
  // The host is the parent's parent when there is one, otherwise the current window.
  QWidget* host = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget()
                                                                   : CurrentWindow();
  // The dialog never notifies itself when it is the current window.
  if (host != this) NotifyWindow(host, QString(), base::NoticeCode::kHostReturn);
  // reject goes through done, which removes the temporary directory.
  reject();
}

void TfrmBakManager::done(int result) {
  if (manager_) manager_->RemoveTemp();
  QDialog::done(result);
}

}  // namespace mbtq::gui
