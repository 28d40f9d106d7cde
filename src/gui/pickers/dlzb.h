// The coordinate picker: degrees, minutes and seconds typed in three boxes, checked by the
// coordinate's type and answered as plain text with code 11.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <array>
#include <string>

#include "gui/pickers/picker_frame.h"

namespace mbtq::gui {

class TfrmDlzb : public PickerFrame {
  Q_OBJECT

 public:
  explicit TfrmDlzb(QWidget* parent = nullptr);
  // {"text", "type", "val"} (see coordinate_input.h).
  bool SetInfo(const QString& sFilter) override;
  void bt_saveClick() override;

  QLabel* lbl_zb = nullptr;
  QLineEdit* edt_1 = nullptr;
  QLineEdit* edt_2 = nullptr;
  QLineEdit* edt_3 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int BoxOf(QObject* watched) const;

  std::array<QLineEdit*, 3> boxes_{};
  std::string type_;
};

}  // namespace mbtq::gui
