/*
 * Implements the core's UiPort over Qt widgets. Each dialog method builds a Qt dialog on the
 * stack, parented to the widget behind a WindowRef, and runs it modally with exec. It then turns
 * the outcome into core values: an empty path or false when the user cancels. Text passes between
 * core UTF-8 and QString through Q, QPath and PathOf. Main-thread jobs and the main-thread check
 * go through the application object qApp, and IsMainThread is the only method that checks whether
 * that object exists.
 */
#include "gui/kit/qt_ui_port.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "gui/kit/form_result_event.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/wait_window.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

// A file dialog of the port: the system's own where the platform has one.
std::filesystem::path RunFileDialog(base::WindowRef owner, const base::FileDialogRequest& request,
                                    QFileDialog::AcceptMode mode) {
  QFileDialog dialog(WidgetOf(owner), Q(request.title));
  dialog.setAcceptMode(mode);
  // Open mode accepts only an existing file, and save mode accepts any name, so a save dialog can
  // name a new file.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  const QStringList filters = NameFiltersOf(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // An initial path that is a folder only sets where the dialog starts browsing. Any other path is
  // preselected as the file, so a save dialog opens with that name ready to confirm.
  if (!request.initial.empty()) {
    const QString initial = QPath(request.initial);
    if (QFileInfo(initial).isDir()) {
      dialog.setDirectory(initial);
    } else {
      dialog.selectFile(initial);
    }
  }
  // A cancel, or an accept with nothing selected, gives an empty path, and callers take that as no
  // choice made.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return PathOf(dialog.selectedFiles().constFirst());
}

// kNone, and any value the switch does not list, fall through to NoIcon.
QMessageBox::Icon IconOf(base::MsgIcon icon) {
  switch (icon) {
    case base::MsgIcon::kInformation:
      return QMessageBox::Information;
    case base::MsgIcon::kWarning:
      return QMessageBox::Warning;
    case base::MsgIcon::kError:
      return QMessageBox::Critical;
    case base::MsgIcon::kQuestion:
      return QMessageBox::Question;
    case base::MsgIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

base::MsgAnswer QtUiPort::ShowMessage(base::WindowRef owner, const base::MsgBox& box) {
  // The box is created with no buttons; the switch below sets them from box.buttons.
  QMessageBox dialog(IconOf(box.icon), Q(box.caption), Q(box.text), QMessageBox::NoButton,
                     WidgetOf(owner));
  switch (box.buttons) {
    case base::MsgButtons::kOk:
      dialog.setStandardButtons(QMessageBox::Ok);
      break;
    case base::MsgButtons::kOkCancel:
      dialog.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case base::MsgButtons::kYesNo:
      dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case base::MsgButtons::kAbortRetryIgnore:
      dialog.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
      break;
  }
  if (box.topmost) dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  // exec returns the standard button that was pressed. Cancel, closing the box and any unlisted
  // button all map to kCancel.
  switch (dialog.exec()) {
    case QMessageBox::Ok:
      return base::MsgAnswer::kOk;
    case QMessageBox::Yes:
      return base::MsgAnswer::kYes;
    case QMessageBox::No:
      return base::MsgAnswer::kNo;
    case QMessageBox::Abort:
      return base::MsgAnswer::kAbort;
    case QMessageBox::Retry:
      return base::MsgAnswer::kRetry;
    case QMessageBox::Ignore:
      return base::MsgAnswer::kIgnore;
    default:
      return base::MsgAnswer::kCancel;
  }
}

void QtUiPort::ShowWaitMsg(std::string_view text) { TFrmWait_show::ShowWaitMsg(Q(text)); }

void QtUiPort::PumpEvents() { QCoreApplication::processEvents(); }

// done is checked once first, so a condition that already holds returns at once with no loop.
// Otherwise a 5 ms timer polls done inside a nested event loop, and other events keep being
// handled meanwhile. For example, with limit 100 ms and done never true, the loop quits after
// about 20 polls and returns false. The result is the value from the last poll.
bool QtUiPort::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer poll;
  bool held = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    held = done();
    if (held || elapsed.elapsed() >= limit.count()) loop.quit();
  });
  poll.start(5);
  loop.exec();
  return held;
}

// The job is queued on qApp, so it runs later in the main thread's event loop, even when the
// caller is already on the main thread.
void QtUiPort::PostToMain(std::function<void()> job) {
  QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
}

// Returns false when no application object exists yet.
bool QtUiPort::IsMainThread() const { return qApp && QThread::currentThread() == qApp->thread(); }

void QtUiPort::Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) {
  NotifyWindow(ObjectOf(window), Q(text), code);
}

// Each parsed entry becomes "caption (patterns)", with the patterns joined by spaces. For example,
// caption Excel with *.xlsx and *.xls gives "Excel (*.xlsx *.xls)".
QStringList NameFiltersOf(std::string_view filter) {
  QStringList filters;
  for (const base::FileFilter& entry : base::ParseFileFilters(filter)) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << Q(pattern);
    filters << Q(entry.caption) + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

// Only folders can be picked. A cancelled dialog, or one with nothing selected, gives an empty
// path.
std::filesystem::path QtUiPort::BrowseForFolder(base::WindowRef owner, std::string_view title,
                                                const std::filesystem::path& initial) {
  QFileDialog dialog(WidgetOf(owner), Q(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (!initial.empty()) dialog.setDirectory(QPath(initial));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return PathOf(dialog.selectedFiles().constFirst());
}

std::filesystem::path QtUiPort::ChooseOpenFile(base::WindowRef owner,
                                               const base::FileDialogRequest& request) {
  return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
}

std::filesystem::path QtUiPort::ChooseSaveFile(base::WindowRef owner,
                                               const base::FileDialogRequest& request) {
  return RunFileDialog(owner, request, QFileDialog::AcceptSave);
}

// Works on the top-level window that holds the widget. A minimized window has only that flag
// cleared before it is shown, raised and activated. A null widget is ignored.
void QtUiPort::ForceForeground(base::WindowRef window) {
  QWidget* widget = WidgetOf(window);
  if (!widget) return;
  widget = widget->window();
  if (widget->isMinimized()) {
    widget->setWindowState((widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  }
  widget->show();
  widget->raise();
  widget->activateWindow();
}

}  // namespace mbtq::gui

namespace mbtq::gui {

// answer is written only on accept, converted to UTF-8. On cancel it keeps its old value and the
// call returns false. hidden masks the typed text.
bool QtUiPort::AskText(base::WindowRef owner, const base::TextQuestion& question,
                       std::string* answer) {
  QInputDialog dialog(WidgetOf(owner));
  dialog.setWindowTitle(Q(question.caption));
  dialog.setLabelText(Q(question.prompt));
  dialog.setTextEchoMode(question.hidden ? QLineEdit::Password : QLineEdit::Normal);
  if (dialog.exec() != QDialog::Accepted) return false;
  *answer = dialog.textValue().toStdString();
  return true;
}

}  // namespace mbtq::gui
