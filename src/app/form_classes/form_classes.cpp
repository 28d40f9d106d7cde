// The factory table's entries: each window class of the program, by its class name. A window
// unit adds its line here when it lands.
#include "app/form_classes/form_classes.h"

#include "gui/collect/bb_sssq.h"
#include "gui/collect/data_export.h"
#include "gui/collect/swsjcj.h"
#include "gui/demo/test_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/ledger/grid_input.h"
#include "gui/ledger/ledger_window.h"
#include "gui/pickers/bak_manager.h"
#include "gui/pickers/code_tree_picker.h"
#include "gui/pickers/dlwz.h"
#include "gui/pickers/dlzb.h"
#include "gui/pickers/nsr_choose.h"
#include "gui/pickers/quick_sel.h"
#include "gui/pickers/sy_choose.h"
#include "gui/start/login_dialog.h"
#include "gui/workbook/bb_merge.h"

namespace mbtq::app {

// Each entry pairs a class name with a lambda that builds a new window with new, so the form
// launcher can create any listed class from its name string alone.
void RegisterFormClasses() {
  // The flag is set before any RegisterFormClass call, so the table is written at most once per
  // process whatever those calls do.
  static bool registered = false;
  if (registered) return;
  registered = true;
  using gui::RegisterFormClass;
  // The string key and the type built are written side by side; a key that differs from its type
  // would make that name open a different window.
  RegisterFormClass("TFrmLogin_check", [] { return new gui::TFrmLogin_check; });
  RegisterFormClass("TfrmBB_SSSQ", [] { return new gui::TfrmBB_SSSQ; });
  RegisterFormClass("TfrmBakManager", [] { return new gui::TfrmBakManager; });
  RegisterFormClass("TfrmDataExport", [] { return new gui::TfrmDataExport; });
  RegisterFormClass("TfrmGridInput", [] { return new gui::TfrmGridInput; });
  RegisterFormClass("TfrmBBMerge", [] { return new gui::TfrmBBMerge; });
  RegisterFormClass("TfrmNsrChoose", [] { return new gui::TfrmNsrChoose; });
  RegisterFormClass("TfrmQuickSel", [] { return new gui::TfrmQuickSel; });
  RegisterFormClass("TfrmSwjg", [] { return new gui::TfrmSwjg; });
  RegisterFormClass("TfrmHydm", [] { return new gui::TfrmHydm; });
  RegisterFormClass("TfrmDlwz", [] { return new gui::TfrmDlwz; });
  RegisterFormClass("TfrmDlzb", [] { return new gui::TfrmDlzb; });
  RegisterFormClass("TfrmSyChoose", [] { return new gui::TfrmSyChoose; });
  RegisterFormClass("TfrmSwsjcj", [] { return new gui::TfrmSwsjcj; });
  // The test window is registered like the others, so it too can be opened by name.
  RegisterFormClass("TfrmTest", [] { return new gui::TfrmTest; });
  RegisterFormClass("TfrmYhsTz", [] { return new gui::TfrmYhsTz; });
}

}  // namespace mbtq::app
