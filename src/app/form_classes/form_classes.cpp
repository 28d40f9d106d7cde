// The factory table's entries: each window class of the program, by its class name. A window
// unit adds its line here when it lands.
#include "app/form_classes/form_classes.h"

#include "gui/demo/test_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/ledger/ledger_window.h"
#include "gui/pickers/nsr_choose.h"
#include "gui/start/login_dialog.h"

namespace mbtq::app {

void RegisterFormClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  using gui::RegisterFormClass;
  RegisterFormClass("TFrmLogin_check", [] { return new gui::TFrmLogin_check; });
  RegisterFormClass("TfrmNsrChoose", [] { return new gui::TfrmNsrChoose; });
  RegisterFormClass("TfrmTest", [] { return new gui::TfrmTest; });
  RegisterFormClass("TfrmYhsTz", [] { return new gui::TfrmYhsTz; });
}

}  // namespace mbtq::app
