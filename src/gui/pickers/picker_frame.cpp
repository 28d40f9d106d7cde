#include "gui/pickers/picker_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
  connect(bt_save, &QPushButton::clicked, this, [this] { bt_saveClick(); });
  connect(bt_close, &QPushButton::clicked, this, &QDialog::reject);
  DragBy(this);
}

namespace {
constexpr char kDragPanel[] = "mbtqDragPanel";
}

void PickerFrame::DragBy(QWidget* panel) {
  panel->setProperty(kDragPanel, true);
  panel->installEventFilter(this);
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
      bt_saveClick();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool PickerFrame::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->property(kDragPanel).toBool()) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      dragging_ = mouse->button() == Qt::LeftButton;
      drag_from_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
      break;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - drag_from_);
      }
      break;
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace mbtq::gui
