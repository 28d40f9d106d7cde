// The period dialog of a new report: year and month spin edits; 确定 sends the period
// "YYYYMM" (code 2) to the current window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/base/date_text.h"
#include "gui/kit/launcher/form_launcher.h"

namespace mbtq::gui {

// A spin edit that takes any typed text and bounds it when read.
class BoundedSpinBox : public QSpinBox {
  Q_OBJECT
 public:
  using QSpinBox::QSpinBox;

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
};

class TfrmBB_SSSQ : public QDialog, public Published {
  Q_OBJECT

 public:
  // `clock` gives the day the proposed period is taken from.
  explicit TfrmBB_SSSQ(QWidget* parent = nullptr, const base::Clock& clock = {});
  bool SetInfo(const QString& sFilter) override;

  QSpinBox* edt_year() const { return year_; }
  QSpinBox* edt_mon() const { return month_; }
  void Button1Click();

 private:
  QLabel* Label1 = nullptr;
  BoundedSpinBox* year_ = nullptr;
  BoundedSpinBox* month_ = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

}  // namespace mbtq::gui
