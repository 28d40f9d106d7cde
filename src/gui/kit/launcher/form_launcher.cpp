/*
 * Creates forms by class name from a registry of factories, keeps the windows it made, and shows
 * them modally or docked into a host widget. Both show paths go through Obtain, which reuses an
 * owned window whose object name is the class name without its first character before creating a
 * new one. Launch JSON texts read by ReadLaunchRequest set window state, size and caption, and may
 * name a method that CallPublished invokes by name. The caller and current window handles are set
 * around a modal run, and SetModalResult ends a run by finishing its dialog or closing the window.
 */
#include "gui/kit/launcher/form_launcher.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QPointer>
#include <QScreen>
#include <exception>

#include "core/base/launch_request.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

// Dynamic property names: kModalResult carries a plain window's result, kDockTop marks docked
// windows (true for a top strip, false for filling), kDockKeeper marks hosts that already have a
// DockKeeper.
constexpr char kModalResult[] = "mbtqModalResult";
constexpr char kDockTop[] = "mbtqDockTop";
constexpr char kDockKeeper[] = "mbtqDockKeeper";

struct Registry {
  QHash<QString, FormFactory> factories;
  // QPointers turn null when their window is destroyed; FindOwnedForm prunes those.
  QList<QPointer<QWidget>> owned;
};

Registry& Reg() {
  // Function-local static, built on first use.
  static Registry registry;
  return registry;
}

void Report(const QString& text,
            const std::source_location& where = std::source_location::current()) {
  base::ReportError(text.toStdString(), where);
}

// Finds or makes the window, painted in the form colour.
QWidget* Obtain(const QString& class_name) {
  // Reuse relies on the object name CreateFormByName gives each window.
  QWidget* window = FindOwnedForm(ComponentNameOf(class_name));
  if (!window) window = CreateFormByName(class_name);
  if (window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(kFormColor));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
  }
  return window;
}

// Reads one JSON of a modal launch; false ends the launch.
bool ApplyModalJson(QWidget* window, const QString& text, bool first) {
  base::LaunchRequest request;
  switch (base::ReadLaunchRequest(text.toStdString(), &request)) {
    // A blank text changes nothing and lets the launch go on; only text that is not JSON stops it.
    case base::LaunchRead::kBlank:
      return true;
    case base::LaunchRead::kNotJson:
      return false;
    case base::LaunchRead::kRead:
      break;
  }
  switch (request.window_state) {
    case base::LaunchWindowState::kMinimized:
      window->setWindowState(Qt::WindowMinimized);
      break;
    case base::LaunchWindowState::kMaximized:
      window->setWindowState(Qt::WindowMaximized);
      break;
    case base::LaunchWindowState::kSized:
      window->setWindowState(Qt::WindowNoState);
      // Only the first JSON chooses the size; a second one restores the default.
      if (first) {
        window->resize(request.form_width, request.form_height);
      } else {
        window->resize(base::kDefaultFormWidth, base::kDefaultFormHeight);
      }
      break;
    case base::LaunchWindowState::kUnchanged:
      break;
  }
  const QString caption = Q(request.form_caption);
  // The first JSON always sets the caption, even an empty one; a later one only a non-empty
  // caption.
  if (first || !caption.isEmpty()) window->setWindowTitle(caption);
  // No method named counts as success; otherwise the launch goes on only if the method returns
  // true.
  return request.funname.empty() || CallPublished(window, Q(request.funname), Q(request.parm));
}

// Ends the modal loop of a plain window once it has really closed or gone away. A close
// event only asks (the window may refuse it), and minimising sends a hide event while the
// window stays visible, so neither ends the loop by itself.
class ModalWatch : public QObject {
 public:
  ModalWatch(QWidget* window, QEventLoop* loop) : window_(window), loop_(loop) {
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a hide after which the window is not visible ends the loop, so minimising keeps it
    // running.
    if (watched == window_ && event->type() == QEvent::Hide && !window_->isVisible()) {
      loop_->quit();
    }
    return false;
  }

 private:
  QWidget* window_;
  QEventLoop* loop_;
};

int RunModal(QWidget* window) {
  // A window docked earlier leaves its host to be shown on its own.
  if (!window->isWindow()) {
    // Clearing the mark and reparenting to null makes the window top level again, as a dialog or a
    // plain window.
    window->setProperty(kDockTop, QVariant());
    window->setParent(nullptr, qobject_cast<QDialog*>(window) ? Qt::Dialog : Qt::Window);
  }
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    const int result = dialog->exec();
    // Rejected becomes kMrCancel; other exec results pass through, so kMrOk set via SetModalResult
    // comes back from Accepted as it is.
    return result == QDialog::Rejected ? kMrCancel : result;
  }
  // Cleared so a result left from an earlier run is not read.
  window->setProperty(kModalResult, QVariant());
  const Qt::WindowModality before = window->windowModality();
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QPointer<QWidget> alive(window);
  {
    ModalWatch watch(window, &loop);
    window->show();
    // If showing left the window hidden, no loop runs.
    if (window->isVisible()) loop.exec();
    // The filter is removed only while the window exists; the watch itself is destroyed at the end
    // of this block.
    if (alive) window->removeEventFilter(&watch);
  }
  // A window destroyed during the run counts as cancel.
  if (!alive) return kMrCancel;
  window->setWindowModality(before);
  const QVariant result = window->property(kModalResult);
  // Closing without SetModalResult leaves no result, which reads as kMrCancel.
  return result.isValid() ? result.toInt() : kMrCancel;
}

// Keeps docked windows at the top of their host or filling it as the host resizes.
class DockKeeper : public QObject {
 public:
  using QObject::QObject;
  static void Place(QWidget* window, QWidget* host) {
    if (window->property(kDockTop).toBool()) {
      // A top-docked window spans the host's width at kDockedClientHeight; any other docked window
      // fills the host.
      window->setGeometry(0, 0, host->width(), kDockedClientHeight);
    } else {
      window->setGeometry(host->rect());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* host = static_cast<QWidget*>(watched);
      for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Every direct child with the mark, true or false, is placed again on each host resize.
        if (child->property(kDockTop).isValid()) Place(child, host);
      }
    }
    return false;
  }
};

void Dock(QWidget* window, QWidget* host, bool top) {
  if (!host->property(kDockKeeper).toBool()) {
    // The keeper is a child of the host and the property keeps it to one per host.
    host->installEventFilter(new DockKeeper(host));
    host->setProperty(kDockKeeper, true);
  }
  // The first geometry is at least as wide as the host; Place then sets the final one.
  const int width = std::max(window->width(), host->width());
  window->setParent(host);
  window->setGeometry(0, 0, width, host->height());
  window->setProperty(kDockTop, top);
  DockKeeper::Place(window, host);
}

}  // namespace

void RegisterFormClass(const QString& class_name, FormFactory factory) {
  Reg().factories.insert(class_name, std::move(factory));
}

void UnregisterFormClass(const QString& class_name) { Reg().factories.remove(class_name); }

bool IsFormClassRegistered(const QString& class_name) {
  return Reg().factories.contains(class_name);
}

QStringList RegisteredFormClasses() {
  QStringList names = Reg().factories.keys();
  names.sort();
  return names;
}

// Drops the first character; e.g. "XAbc" gives "Abc".
QString ComponentNameOf(const QString& class_name) { return class_name.mid(1); }

QWidget* CreateFormByName(const QString& class_name) {
  auto it = Reg().factories.constFind(class_name);
  // A registered but empty factory is refused like a missing one.
  if (it == Reg().factories.constEnd() || !*it) {
    Report(class_name + QString::fromUtf8(" 窗口类未注册"));
    return nullptr;
  }
  QWidget* window = nullptr;
  try {
    // A factory that throws is reported and gives null.
    window = (*it)();
  } catch (const std::exception& e) {
    Report(class_name + " " + Q(e.what()));
    return nullptr;
  }
  if (!window) {
    Report(class_name + QString::fromUtf8(" 窗口创建失败"));
    return nullptr;
  }
  // The object name lets FindOwnedForm find this window again.
  window->setObjectName(ComponentNameOf(class_name));
  Reg().owned.append(window);
  return window;
}

QWidget* FindOwnedForm(const QString& component_name) {
  QList<QPointer<QWidget>>& owned = Reg().owned;
  // Destroyed windows are pruned before the search.
  owned.removeAll(QPointer<QWidget>());
  for (const QPointer<QWidget>& window : owned) {
    if (window && window->objectName() == component_name) return window;
  }
  return nullptr;
}

void FreeOwnedForms() {
  QList<QPointer<QWidget>> owned;
  // Swapped out first, so the registry list is already empty while the windows are deleted.
  owned.swap(Reg().owned);
  for (const QPointer<QWidget>& window : owned) delete window.data();
}

bool CallPublished(QWidget* window, const QString& method, const QString& text) {
  if (!window) return false;
  // SetInfo, in any letter case, goes to the Published interface when the window has it; otherwise
  // the meta-method search below runs.
  if (method.compare("SetInfo", Qt::CaseInsensitive) == 0) {
    if (auto* published = dynamic_cast<Published*>(window)) return published->SetInfo(text);
  }
  const QMetaObject* meta = window->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    QMetaMethod candidate = meta->method(i);
    // A method matches when its name equals the asked one ignoring case, it takes one QString and
    // returns bool; the first match in meta-object order is invoked, and with none the call
    // returns false.
    if (QString::fromLatin1(candidate.name()).compare(method, Qt::CaseInsensitive) != 0 ||
        candidate.parameterCount() != 1 || candidate.parameterType(0) != QMetaType::QString ||
        candidate.returnType() != QMetaType::Bool) {
      continue;
    }
    bool result = false;
    candidate.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                     Q_ARG(QString, text));
    return result;
  }
  return false;
}

int ShowFormModal(QWidget* owner, const QString& class_name, const QString& first_json,
                  bool free_after, const QString& second_json) {
  // The owner becomes the caller before the window is obtained, so the window can see who called
  // it.
  SetCallerWindow(owner);
  QPointer<QWidget> window = Obtain(class_name);
  // Each exit deletes the window when free_after is set, makes the caller window current again and
  // restores the owner as caller.
  auto finish = [&](int result) {
    if (free_after && window) delete window.data();
    SetCurrentWindow(CallerWindow());
    SetCallerWindow(owner);
    return result;
  };
  // -1 reports a window that could not be made or a JSON that stopped the launch, apart from the
  // modal results.
  if (!window) return finish(-1);
  try {
    if (!ApplyModalJson(window, first_json, true)) return finish(-1);
    if (!ApplyModalJson(window, second_json, false)) return finish(-1);
  } catch (const std::exception& e) {
    Report(class_name + " " + Q(e.what()));
    return finish(-1);
  }
  // The modal window is the current window while it runs.
  SetCurrentWindow(window);
  return finish(RunModal(window));
}

QWidget* ShowFormDocked(const QString& class_name, QWidget* host, bool* obtained,
                        const QString& after_show_json, const QString& before_show_json) {
  // obtained tells callers whether a window exists even when the launch stops early and it is
  // returned unshown.
  if (obtained) *obtained = false;
  QPointer<QWidget> window = Obtain(class_name);
  if (!window) return nullptr;
  if (obtained) *obtained = true;
  try {
    if (host) window->setWindowFlag(Qt::FramelessWindowHint, true);
    // Only the first widget child is looked at: its frame is removed if it is a QFrame, and the
    // loop ends either way.
    for (QObject* child : window->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget) continue;
      if (auto* panel = qobject_cast<QFrame*>(widget)) {
        panel->setFrameShape(QFrame::NoFrame);
        panel->setLineWidth(0);
      }
      break;
    }

    base::LaunchRequest before;
    const base::LaunchRead before_read =
        base::ReadLaunchRequest(before_show_json.toStdString(), &before);
    // Text that is not JSON returns the window without docking or showing it.
    if (before_read == base::LaunchRead::kNotJson) return window;
    if (!before.funname.empty()) {
      bool accepted = false;
      try {
        accepted = CallPublished(window, Q(before.funname), Q(before.parm));
      } catch (const std::exception& e) {
        Report(class_name + " " + Q(e.what()));
      }
      // A refusing or throwing method also stops before showing.
      if (!accepted) return window;
    }

    const bool was_showing = window->isVisible();
    if (host) {
      window->resize(window->width(), kDockedClientHeight);
      // The before-show parameter chooses between a top strip and filling the host.
      Dock(window, host, base::LaunchParmIsTop(before.parm));
    }
    if (window->isVisible()) window->hide();
    // The caption changes only when the before-show JSON was read; a blank text keeps the title.
    if (before_read == base::LaunchRead::kRead) window->setWindowTitle(Q(before.form_caption));

    if (host) {
      window->move(0, 0);
    } else if (!was_showing) {
      QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
      if (screen) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
      }
    }
    window->show();
    window->raise();
    window->activateWindow();

    // An after-show JSON that is not JSON is ignored.
    base::LaunchRequest after;
    // The after-show method's result is ignored; the window is returned either way.
    if (base::ReadLaunchRequest(after_show_json.toStdString(), &after) == base::LaunchRead::kRead &&
        !after.funname.empty()) {
      try {
        CallPublished(window, Q(after.funname), Q(after.parm));
      } catch (const std::exception& e) {
        Report(class_name + " " + Q(e.what()));
      }
    }
  } catch (const std::exception& e) {
    Report(class_name + " " + Q(e.what()));
  }
  return window;
}

void SetModalResult(QWidget* window, int result) {
  if (!window) return;
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    // kMrOk becomes Accepted and kMrCancel Rejected; any other value is passed to done as it is.
    dialog->done(result == kMrOk       ? QDialog::Accepted
                 : result == kMrCancel ? QDialog::Rejected
                                       : result);
    return;
  }
  // RunModal reads this property once the close hides the window and ends its loop.
  window->setProperty(kModalResult, result);
  window->close();
}

}  // namespace mbtq::gui
