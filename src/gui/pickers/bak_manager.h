// The backup manager of the enterprise's saved data: check trees of the report folders to
// export and of an opened backup's folders to import. The backup logic decides; this window
// shows the trees and forwards the clicks.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/pickers/backup.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/window_drag.h"

namespace mbtq::gui {

class TfrmBakManager : public QDialog, public Published {
  Q_OBJECT

 public:
  explicit TfrmBakManager(QWidget* parent = nullptr);
  ~TfrmBakManager() override;
  bool SetInfo(const QString& sFilter) override;

  // Fills the check tree with the subfolders of Path under a "全选" node.
  void GetSBXM(const QString& Path, QTreeWidget* chktr);
  // True when any node of the tree is checked.
  static bool CheckTree(QTreeWidget* chktr);
  // The names of the checked folder nodes.
  static std::vector<std::string> CheckedNames(QTreeWidget* chktr);

  QTreeWidget* Tree_local() const { return local_; }
  QTreeWidget* Tree_import() const { return import_; }
  pickers::BackupManager* Logic() const { return manager_.get(); }

  void bt_outClick();
  void bt_openClick();
  void bt_importClick();
  void bt_cancelClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void OnItemChanged(QTreeWidgetItem* item);

  std::unique_ptr<pickers::BackupManager> manager_;
  QLabel* img_title = nullptr;
  QTreeWidget* local_ = nullptr;
  QTreeWidget* import_ = nullptr;
  QPushButton* bt_out = nullptr;
  QPushButton* bt_open = nullptr;
  QPushButton* bt_import = nullptr;
  QPushButton* bt_cancel = nullptr;
  WindowDrag* drag_ = new WindowDrag(this);
};

}  // namespace mbtq::gui
