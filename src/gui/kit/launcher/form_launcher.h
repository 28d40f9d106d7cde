// The form launcher: work windows are created by class name from a factory table, given
// their parameters through the published SetInfo, and shown modally or docked in a host.
// Windows answer each other with the WM_FORM_RESULT notice, sent synchronously.
#pragma once

#include <QColor>
#include <QEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "gui/kit/form_result_event.h"

namespace mbtq::gui {

// The published method of every work window: false refuses the parameters and the window
// is not shown. A window may publish further methods as Q_INVOKABLE members taking a QString
// and returning bool; CallPublished finds those by name.
class Published {
 public:
  virtual ~Published() = default;
  virtual bool SetInfo(const QString& sFilter) = 0;
};

// Modal results as the launcher reports them.
inline constexpr int kMrNone = 0;
inline constexpr int kMrOk = 1;
inline constexpr int kMrCancel = 2;

using FormFactory = std::function<QWidget*()>;

// The factory table; the program fills it at start. A registration under a name already
// present replaces it.
void RegisterFormClass(const QString& class_name, FormFactory factory);
void UnregisterFormClass(const QString& class_name);
bool IsFormClassRegistered(const QString& class_name);
QStringList RegisteredFormClasses();

// A new window of the class, owned by the application (parentless, kept in the launcher's
// list until freed), or null when the class is not registered (logged with its name) or its
// constructor fails.
QWidget* CreateFormByName(const QString& class_name);
// The application-owned window with this component name (the class name without its first
// letter, e.g. "frmBBMerge"), or null.
QWidget* FindOwnedForm(const QString& component_name);
QString ComponentNameOf(const QString& class_name);
// Deletes every application-owned window (the end sequence).
void FreeOwnedForms();

// Calls a published method; false when the window has none of that name.
bool CallPublished(QWidget* window, const QString& method, const QString& text);

// Returns the modal result (a QDialog's Accepted is kMrOk, Rejected kMrCancel; a plain window
// reports what SetModalResult stored, kMrCancel when closed otherwise), or -1 when the window
// was not shown.
int ShowFormModal(QWidget* owner, const QString& class_name, const QString& first_json,
                  bool free_after, const QString& second_json = {});
// Returns the window (also when SetInfo refused it and it was not shown), or null; `obtained`
// tells whether a window was found or made. `host` null shows it as a window of its own.
QWidget* ShowFormDocked(const QString& class_name, QWidget* host, bool* obtained,
                        const QString& after_show_json = {}, const QString& before_show_json = {});

// Ends the modal showing of a plain window with this result.
void SetModalResult(QWidget* window, int result);

// The program's form colour (white).
inline constexpr QRgb kFormColor = 0xFFFFFF;
// The client height of a window docked in a host.
inline constexpr int kDockedClientHeight = 605;

}  // namespace mbtq::gui
