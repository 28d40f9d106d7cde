/*
 * Builds the export dialog: a path edit prefilled with the default export folder, a browse button
 * that replaces its text with a chosen folder, and Save and Cancel. Save first lets
 * PrepareExportFolder check the typed folder. Only then is the path posted to the current window
 * with the folder-chosen code and the dialog accepted.
 */
#include "gui/collect/data_export.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/notice_code.h"
#include "core/base/ui_port.h"
#include "core/collect/collection.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {

TfrmDataExport::TfrmDataExport(QWidget* parent) : QDialog(parent) {
  setObjectName("frmDataExport");
  setWindowTitle(QString::fromUtf8("数据导出"));
  resize(460, 120);
  auto* root = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QString::fromUtf8("指定路径："), this);
  row->addWidget(label);
  path_ = new QLineEdit(Q(collect::DefaultExportFolder()), this);
  path_->setObjectName("edt_path");
  label->setBuddy(path_);
  row->addWidget(path_, 1);
  BitBtn1 = new QPushButton(QString::fromUtf8("浏览"), this);
  BitBtn1->setObjectName("BitBtn1");
  row->addWidget(BitBtn1);
  root->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtn2 = new QPushButton(QString::fromUtf8("保存"), this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  BitBtn3 = new QPushButton(QString::fromUtf8("取消"), this);
  BitBtn3->setObjectName("BitBtn3");
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  root->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmDataExport::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmDataExport::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

// The filter text is ignored.
bool TfrmDataExport::SetInfo(const QString&) { return true; }

void TfrmDataExport::BitBtn1Click() {
  const auto folder =
      base::Ui().BrowseForFolder(RefOf(this), QString::fromUtf8("请选择路径").toStdString(), {});
  // The chosen folder replaces whatever was typed, with no check until Save.
  path_->setText(QPath(folder));
}

void TfrmDataExport::BitBtn2Click() {
  const QString typed = path_->text();
  // On false the dialog stays open and nothing is posted. The text is posted exactly as typed.
  if (!collect::PrepareExportFolder(typed.toStdString(), RefOf(this))) return;
  NotifyWindow(CurrentWindow(), typed, base::NoticeCode::kFolderChosen);
  accept();
}

}  // namespace mbtq::gui
