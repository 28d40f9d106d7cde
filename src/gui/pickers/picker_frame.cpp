/*
 * Gives every picker window the same frame: OK and Cancel buttons that subclasses place themselves
 * or through AddButtonBar. OK, double clicks and Enter run the subclass's bt_saveClick, while
 * Cancel and Esc reject. Answer hides the window, notifies the caller and accepts, in that order.
 */
#include "gui/pickers/picker_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"

namespace mbtq::gui {

PickerFrame::PickerFrame(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  bt_save = new QPushButton(QString::fromUtf8("确 定"), this);
  bt_save->setObjectName("bt_save");
  bt_close = new QPushButton(QString::fromUtf8("取 消"), this);
  bt_close->setObjectName("bt_close");
  // Enter is the window's own key, whatever has the focus.
  bt_save->setAutoDefault(false);
  bt_close->setAutoDefault(false);
  // The lambda makes the virtual call at click time, when the subclass override exists. The
  // constructor itself runs before the derived part is built.
  connect(bt_save, &QPushButton::clicked, this, [this] { bt_saveClick(); });
  connect(bt_close, &QPushButton::clicked, this, &QDialog::reject);
  DragBy(this);
}

void PickerFrame::AddButtonBar(QBoxLayout* root) {
  auto* pnl_bottom = new QFrame(this);
  pnl_bottom->setObjectName("pnl_bottom");
  auto* buttons = new QHBoxLayout(pnl_bottom);
  buttons->addStretch(1);
  buttons->addWidget(bt_save);
  buttons->addWidget(bt_close);
  root->addWidget(pnl_bottom);
  DragBy(pnl_bottom);
}

void PickerFrame::Answer(base::NoticeCode code, const std::string& text) {
  const QString answer = Q(text);
  hide();
  // While a modal picker runs it is the current window; its launcher is the caller.
  NotifyWindow(CallerWindow(), answer, code);
  accept();
}

void PickerFrame::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The confirm method is called directly, not through the button, so the button's own state
      // plays no part.
      bt_saveClick();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      // All other keys keep QDialog's default handling.
      QDialog::keyPressEvent(event);
  }
}

}  // namespace mbtq::gui
