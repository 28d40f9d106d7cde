// The demonstration window TfrmTest: a docked work window whose only content is a label.
#pragma once

#include <QLabel>
#include <QWidget>

#include "gui/kit/launcher/form_launcher.h"

namespace mbtq::gui {

class TfrmTest : public QWidget, public Published {
  Q_OBJECT
 public:
  explicit TfrmTest(QWidget* parent = nullptr);

  // Takes no parameters: always true.
  bool SetInfo(const QString& sFilter) override;
  QLabel* Label1() const { return label_; }

 protected:
  bool event(QEvent* event) override;

 private:
  QLabel* label_;
};

}  // namespace mbtq::gui
