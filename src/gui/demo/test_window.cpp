/*
 * Builds the demonstration window: one centred 16-point label that fills a vertical layout, sized
 * to the docked client height. Shared notices go to HandleCommonNotice before the usual QWidget
 * handling.
 */
#include "gui/demo/test_window.h"

#include <QVBoxLayout>

namespace mbtq::gui {

TfrmTest::TfrmTest(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromUtf8("演示页面"));
  resize(800, kDockedClientHeight);
  label_ = new QLabel(QString::fromUtf8("这是一个演示页面"), this);
  label_->setObjectName("Label1");
  label_->setAlignment(Qt::AlignCenter);
  QFont font = label_->font();
  font.setPointSize(16);
  label_->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
}

bool TfrmTest::SetInfo(const QString&) { return true; }

bool TfrmTest::event(QEvent* event) {
  if (HandleCommonNotice(this, event)) return true;
  return QWidget::event(event);
}

}  // namespace mbtq::gui
