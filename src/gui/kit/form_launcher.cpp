/*
 * Creates windows by registered class name and shows them either modally or docked in a host,
 * steering them with small launch JSON texts. A process-wide registry maps class names to
 * factories and tracks every window it made through QPointer entries. FindOwnedForm reuses a live
 * window whose object name is the class name without its first character. In a launch JSON,
 * funname and parm call a published one-string method through CallPublished, while WindowState,
 * formWidth, formHeight and formCaption shape the window. A plain modal window ends through the
 * property and close that SetModalResult uses, and a dialog through done.
 */
#include "gui/kit/form_launcher.h"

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
#include <nlohmann/json.hpp>
#include <optional>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "gui/kit/current_window.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

using Json = nlohmann::ordered_json;

// Dynamic property names set on windows. The first holds a plain window's modal result. The second
// is valid only while a window is docked and is true for a top strip. The third marks a host that
// already carries a DockKeeper.
constexpr char kModalResult[] = "mbtqModalResult";
constexpr char kDockTop[] = "mbtqDockTop";
constexpr char kDockKeeper[] = "mbtqDockKeeper";
// Size used for WindowState 3 when the first JSON lacks a number in formWidth or formHeight, and
// always used for a later JSON.
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 600;

// Holds the factories by class name and every window CreateFormByName made. The QPointer entries
// turn null when a window is deleted elsewhere.
struct Registry {
  QHash<QString, FormFactory> factories;
  QList<QPointer<QWidget>> owned;
};

// A function-local static, so the registry exists on first use whatever the order of static
// initialisation.
Registry& Reg() {
  static Registry registry;
  return registry;
}

void Report(const QString& text,
            const std::source_location& where = std::source_location::current()) {
  base::ReportError(text.toStdString(), where);
}

// A launch JSON: nullopt when the text is not JSON. Callers skip empty texts first.
std::optional<Json> ParseJson(const QString& text) {
  // Parses with no callback and with exceptions off, so bad text yields a discarded value instead
  // of throwing.
  Json doc = Json::parse(text.toStdString(), nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

// A key's value as text; missing keys and JSON null read as "".
QString Key(const Json& doc, const char* key) {
  if (!doc.is_object()) return {};
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  // Values that are not strings come back as their JSON text; for example, 1200 reads as "1200"
  // and true reads as "true".
  return QString::fromStdString(it->dump());
}

// Trims the text, then parses it: " 800 " gives 800, while "abc" or an empty text gives the
// fallback.
int IntOr(const QString& text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

// Accepts true, any non-zero number, and the strings "true" in any case or "1". Anything else,
// including "yes" or an array, is false.
bool BoolOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    return text.compare("true", Qt::CaseInsensitive) == 0 || text == "1";
  }
  return false;
}

// Reads istop from the parm text of a docked launch. Empty, non-JSON or non-object text means the
// window fills the whole host.
bool IsTop(const QString& parm) {
  if (parm.trimmed().isEmpty()) return false;
  auto doc = ParseJson(parm);
  if (!doc || !doc->is_object()) return false;
  auto it = doc->find("istop");
  return it != doc->end() && BoolOf(*it);
}

// Finds or makes the window, painted in the form colour.
QWidget* Obtain(const QString& class_name) {
  // A live registered window is reused before a new one is made, so repeated launches of one class
  // share one window.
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
  // An empty text is skipped and does not end the launch, but text that is not JSON does end it.
  if (text.trimmed().isEmpty()) return true;
  auto doc = ParseJson(text);
  if (!doc) return false;
  const QString funname = Key(*doc, "funname");
  const QString parm = Key(*doc, "parm");
  const QString state = Key(*doc, "WindowState");
  // WindowState "1" minimises, "2" maximises and "3" restores and resizes. Other values leave the
  // window state as it is.
  if (state == "1") {
    window->setWindowState(Qt::WindowMinimized);
  } else if (state == "2") {
    window->setWindowState(Qt::WindowMaximized);
  } else if (state == "3") {
    window->setWindowState(Qt::WindowNoState);
    if (first) {
      window->resize(IntOr(Key(*doc, "formWidth"), kDefaultWidth),
                     IntOr(Key(*doc, "formHeight"), kDefaultHeight));
    } else {
      window->resize(kDefaultWidth, kDefaultHeight);
    }
  }
  const QString caption = Key(*doc, "formCaption");
  // The first JSON always sets the caption, even to empty when formCaption is missing. A later
  // JSON sets it only when it gives one.
  if (first || !caption.isEmpty()) window->setWindowTitle(caption);
  // A named method that is not found, or that returns false, ends the launch.
  if (!funname.isEmpty() && !CallPublished(window, funname, parm)) return false;
  return true;
}

// Ends the modal loop of a plain window when it hides, closes or goes away.
class ModalWatch : public QObject {
 public:
  ModalWatch(QWidget* window, QEventLoop* loop) : loop_(loop) {
    window->installEventFilter(this);
    // Deleting the window also quits the loop.
    connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
  }

 protected:
  // Returns false, so the window still receives its Hide and Close events; the watch only stops
  // the loop.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) loop_->quit();
    return false;
  }

 private:
  QEventLoop* loop_;
};

// Returns a dialog's exec result with Rejected mapped to kMrCancel. For a plain window it returns
// the value SetModalResult stored, or kMrCancel when nothing was stored or the window was deleted
// during the run.
int RunModal(QWidget* window) {
  // A window docked earlier leaves its host to be shown on its own.
  if (!window->isWindow()) {
    // Clearing kDockTop makes the old host's DockKeeper skip this window from now on.
    window->setProperty(kDockTop, QVariant());
    window->setParent(nullptr, qobject_cast<QDialog*>(window) ? Qt::Dialog : Qt::Window);
  }
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    const int result = dialog->exec();
    return result == QDialog::Rejected ? kMrCancel : result;
  }
  // Cleared first, so a result left by an earlier run is not read again.
  window->setProperty(kModalResult, QVariant());
  // The old modality is restored after the run, so a later docked show is not application-modal.
  const Qt::WindowModality before = window->windowModality();
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QPointer<QWidget> alive(window);
  {
    ModalWatch watch(window, &loop);
    window->show();
    // If the window is not visible after show, no Hide or Close would ever quit the loop, so the
    // loop is not entered.
    if (window->isVisible()) loop.exec();
    // The filter is removed only from a window that still exists; the watch itself is destroyed at
    // the closing brace.
    if (alive) window->removeEventFilter(&watch);
  }
  if (!alive) return kMrCancel;
  window->setWindowModality(before);
  const QVariant result = window->property(kModalResult);
  return result.isValid() ? result.toInt() : kMrCancel;
}

// Keeps docked windows at the top of their host or filling it as the host resizes.
class DockKeeper : public QObject {
 public:
  using QObject::QObject;
  // A top dock is a strip kDockedClientHeight high across the host's width; any other dock fills
  // the host.
  static void Place(QWidget* window, QWidget* host) {
    if (window->property(kDockTop).toBool()) {
      window->setGeometry(0, 0, host->width(), kDockedClientHeight);
    } else {
      window->setGeometry(host->rect());
    }
  }

 protected:
  // Each host resize re-places every direct child that has a valid kDockTop. Returns false, so the
  // host still handles its resize.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* host = static_cast<QWidget*>(watched);
      for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property(kDockTop).isValid()) Place(child, host);
      }
    }
    return false;
  }
};

// A keeper is installed once per host, as kDockKeeper records, and is a child of the host, so it
// is freed with it.
void Dock(QWidget* window, QWidget* host, bool top) {
  if (!host->property(kDockKeeper).toBool()) {
    host->installEventFilter(new DockKeeper(host));
    host->setProperty(kDockKeeper, true);
  }
  const int width = std::max(window->width(), host->width());
  window->setParent(host);
  window->setGeometry(0, 0, width, host->height());
  // kDockTop must be set before Place, because Place reads it to choose the final geometry.
  window->setProperty(kDockTop, top);
  DockKeeper::Place(window, host);
}

}  // namespace

// RegisterFormClasses runs before the insert, and the insert replaces any factory already stored
// under the same name.
void RegisterFormClass(const QString& class_name, FormFactory factory) {
  RegisterFormClasses();
  Reg().factories.insert(class_name, std::move(factory));
}

void UnregisterFormClass(const QString& class_name) { Reg().factories.remove(class_name); }

bool IsFormClassRegistered(const QString& class_name) {
  RegisterFormClasses();
  return Reg().factories.contains(class_name);
}

// Sorted, so the order of the list does not depend on hash order.
QStringList RegisteredFormClasses() {
  RegisterFormClasses();
  QStringList names = Reg().factories.keys();
  names.sort();
  return names;
}

// Drops the first character, so TfrmTest gives frmTest. An empty name gives an empty string.
QString ComponentNameOf(const QString& class_name) { return class_name.mid(1); }

// Returns null and reports the class name when the factory is missing or empty, when it throws a
// std::exception, or when it returns null.
QWidget* CreateFormByName(const QString& class_name) {
  RegisterFormClasses();
  auto it = Reg().factories.constFind(class_name);
  if (it == Reg().factories.constEnd() || !*it) {
    Report(class_name + QString::fromUtf8(" 窗口类未注册"));
    return nullptr;
  }
  QWidget* window = nullptr;
  try {
    window = (*it)();
  } catch (const std::exception& e) {
    Report(class_name + " " + QString::fromUtf8(e.what()));
    return nullptr;
  }
  if (!window) {
    Report(class_name + QString::fromUtf8(" 窗口创建失败"));
    return nullptr;
  }
  // FindOwnedForm matches on this object name. The registry entry lets later launches reuse the
  // window and lets FreeOwnedForms delete it.
  window->setObjectName(ComponentNameOf(class_name));
  Reg().owned.append(window);
  return window;
}

QWidget* FindOwnedForm(const QString& component_name) {
  QList<QPointer<QWidget>>& owned = Reg().owned;
  // Entries of deleted windows are dropped first, so the list does not keep growing with null
  // pointers.
  owned.removeAll(QPointer<QWidget>());
  for (const QPointer<QWidget>& window : owned) {
    if (window && window->objectName() == component_name) return window;
  }
  return nullptr;
}

// The list is swapped out before the deletes, so they cannot disturb the list being walked.
// Entries already null delete nothing.
void FreeOwnedForms() {
  QList<QPointer<QWidget>> owned;
  owned.swap(Reg().owned);
  for (const QPointer<QWidget>& window : owned) delete window.data();
}

// SetInfo, in any case, goes straight to the Published interface. Any other name, and SetInfo on a
// window without that interface, is looked up among the meta-object methods. The first method with
// that name in any case, one QString parameter and a bool return is invoked directly, and its
// result is returned. The result is false when no method matches or the window is null.
bool CallPublished(QWidget* window, const QString& method, const QString& text) {
  if (!window) return false;
  if (method.compare("SetInfo", Qt::CaseInsensitive) == 0) {
    if (auto* published = dynamic_cast<Published*>(window)) return published->SetInfo(text);
  }
  const QMetaObject* meta = window->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    QMetaMethod candidate = meta->method(i);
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

// The owner becomes the caller window for the run. finish makes the caller window current again,
// sets the caller back to owner and deletes the window when free_after is set. The result is -1
// when no window was obtained, when a JSON ended the launch, or when a std::exception was thrown.
int ShowFormModal(QWidget* owner, const QString& class_name, const QString& first_json,
                  bool free_after, const QString& second_json) {
  SetCallerWindow(owner);
  QPointer<QWidget> window = Obtain(class_name);
  auto finish = [&](int result) {
    if (free_after && window) delete window.data();
    SetCurrentWindow(CallerWindow());
    SetCallerWindow(owner);
    return result;
  };
  if (!window) return finish(-1);
  try {
    if (!ApplyModalJson(window, first_json, true)) return finish(-1);
    if (!ApplyModalJson(window, second_json, false)) return finish(-1);
  } catch (const std::exception& e) {
    Report(class_name + " " + QString::fromUtf8(e.what()));
    return finish(-1);
  }
  // The launched window is the current window only while it runs modally.
  SetCurrentWindow(window);
  return finish(RunModal(window));
}

// *obtained is true once a window was found or made. That window is returned even when a bad
// before JSON, or a refused method, stops it from being shown.
QWidget* ShowFormDocked(const QString& class_name, QWidget* host, bool* obtained,
                        const QString& after_show_json, const QString& before_show_json) {
  if (obtained) *obtained = false;
  QPointer<QWidget> window = Obtain(class_name);
  if (!window) return nullptr;
  if (obtained) *obtained = true;
  try {
    if (host) window->setWindowFlag(Qt::FramelessWindowHint, true);
    // Only the first widget child is examined: when it is a frame, its border is removed, and the
    // loop stops at that first widget in either case.
    for (QObject* child : window->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget) continue;
      if (auto* panel = qobject_cast<QFrame*>(widget)) {
        panel->setFrameShape(QFrame::NoFrame);
        panel->setLineWidth(0);
      }
      break;
    }

    std::optional<Json> before;
    QString parm;
    if (!before_show_json.trimmed().isEmpty()) {
      before = ParseJson(before_show_json);
      if (!before) return window;
      parm = Key(*before, "parm");
      const QString funname = Key(*before, "funname");
      if (!funname.isEmpty()) {
        bool accepted = false;
        try {
          accepted = CallPublished(window, funname, parm);
        } catch (const std::exception& e) {
          Report(class_name + " " + QString::fromUtf8(e.what()));
        }
        if (!accepted) return window;
      }
    }

    // Visibility is taken before docking and hiding, so a free window that was already showing
    // keeps its place.
    const bool was_showing = window->isVisible();
    if (host) {
      window->resize(window->width(), kDockedClientHeight);
      Dock(window, host, IsTop(parm));
    }
    // Hiding first makes the show below a fresh show, even for a window that was already visible.
    if (window->isVisible()) window->hide();
    // Only a before JSON sets the caption, and one without formCaption clears it.
    if (before) window->setWindowTitle(Key(*before, "formCaption"));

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

    // The after JSON's method result is ignored, and text that is not JSON is skipped without a
    // report.
    if (!after_show_json.trimmed().isEmpty()) {
      if (auto after = ParseJson(after_show_json)) {
        const QString funname = Key(*after, "funname");
        if (!funname.isEmpty()) {
          try {
            CallPublished(window, funname, Key(*after, "parm"));
          } catch (const std::exception& e) {
            Report(class_name + " " + QString::fromUtf8(e.what()));
          }
        }
      }
    }
  } catch (const std::exception& e) {
    Report(class_name + " " + QString::fromUtf8(e.what()));
  }
  return window;
}

// For a dialog, kMrOk becomes Accepted, kMrCancel becomes Rejected, and other codes go to done
// unchanged. A plain window stores the code for RunModal and closes, and that Close event ends the
// modal loop.
void SetModalResult(QWidget* window, int result) {
  if (!window) return;
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    dialog->done(result == kMrOk       ? QDialog::Accepted
                 : result == kMrCancel ? QDialog::Rejected
                                       : result);
    return;
  }
  window->setProperty(kModalResult, result);
  window->close();
}

// sendEvent delivers synchronously, so the stack event is used up before this returns.
void NotifyWindow(QObject* window, const QString& text, base::NoticeCode code) {
  if (!window) return;
  FormResultEvent event(code, text);
  QCoreApplication::sendEvent(window, &event);
}

void NotifyWindow(QObject* window, const char16_t* text, base::NoticeCode code) {
  NotifyWindow(window, text ? QString::fromUtf16(text) : QString(), code);
}

// kClose closes through a queued call, so the window is not closed inside its own event handler.
// Other codes are left for the window to handle.
bool HandleCommonNotice(QWidget* window, QEvent* event) {
  if (!window || event->type() != FormResultEvent::EventType()) return false;
  const auto* notice = static_cast<const FormResultEvent*>(event);
  switch (notice->code()) {
    case base::NoticeCode::kShowText:
      base::ShowMsg(RefOf(window), notice->text().toStdString());
      return true;
    case base::NoticeCode::kClose:
      QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
      return true;
    default:
      return false;
  }
}

}  // namespace mbtq::gui
