// The factory table's entries: each window class of the program, by its class name. A window
// unit adds its line here when it lands.
#include "gui/kit/form_launcher.h"
#include "gui/kit/test_window.h"
#include "gui/pickers/nsr_choose.h"

namespace mbtq::gui {

void RegisterFormClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterFormClass("TfrmTest", [] { return new TfrmTest; });
  RegisterFormClass("TfrmNsrChoose", [] { return new TfrmNsrChoose; });
}

}  // namespace mbtq::gui
