// The export dialog of the collection window: the folder the data XML goes to; 保存 sends it
// (code 3) to the current window.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "gui/kit/launcher/form_launcher.h"

namespace mbtq::gui {

class TfrmDataExport : public QDialog, public Published {
  Q_OBJECT

 public:
  explicit TfrmDataExport(QWidget* parent = nullptr);
  bool SetInfo(const QString& sFilter) override;

  QLineEdit* edt_path() const { return path_; }
  void BitBtn1Click();
  void BitBtn2Click();

 private:
  QLineEdit* path_ = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;
};

}  // namespace mbtq::gui
