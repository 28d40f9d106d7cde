/*
 * Checks that registering the program's window classes makes each one creatable by its class name.
 * The table gives each class with the component name its window should get and a type check. For
 * every entry the loop checks that the class is both registered and listed, creates a window,
 * checks its type and object name, and checks that the owned-form lookup finds that window by its
 * component name. The table is read after RegisterFormClasses has run.
 */
#include "app/form_classes/form_classes.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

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
#include "qt_app.h"

namespace mbtq::gui {
namespace {

TEST(FormClassesTest, EveryLandedWindowClassIsCreatedByItsName) {
  test::App();
  app::RegisterFormClasses();  // a second call changes nothing
  // Each case pairs a class name with the object name its window gets, which is the class name
  // without its leading T, and with a qobject_cast test of its type.
  const struct {
    const char* class_name;
    const char* component;
    std::function<bool(QWidget*)> is_class;
  } cases[] = {
      {"TFrmLogin_check", "FrmLogin_check",
       [](QWidget* w) { return qobject_cast<TFrmLogin_check*>(w) != nullptr; }},
      {"TfrmNsrChoose", "frmNsrChoose",
       [](QWidget* w) { return qobject_cast<TfrmNsrChoose*>(w) != nullptr; }},
      {"TfrmQuickSel", "frmQuickSel",
       [](QWidget* w) { return qobject_cast<TfrmQuickSel*>(w) != nullptr; }},
      {"TfrmSwsjcj", "frmSwsjcj",
       [](QWidget* w) { return qobject_cast<TfrmSwsjcj*>(w) != nullptr; }},
      {"TfrmBBMerge", "frmBBMerge",
       [](QWidget* w) { return qobject_cast<TfrmBBMerge*>(w) != nullptr; }},
      {"TfrmBB_SSSQ", "frmBB_SSSQ",
       [](QWidget* w) { return qobject_cast<TfrmBB_SSSQ*>(w) != nullptr; }},
      {"TfrmDataExport", "frmDataExport",
       [](QWidget* w) { return qobject_cast<TfrmDataExport*>(w) != nullptr; }},
      {"TfrmGridInput", "frmGridInput",
       [](QWidget* w) { return qobject_cast<TfrmGridInput*>(w) != nullptr; }},
      {"TfrmBakManager", "frmBakManager",
       [](QWidget* w) { return qobject_cast<TfrmBakManager*>(w) != nullptr; }},
      {"TfrmSwjg", "frmSwjg", [](QWidget* w) { return qobject_cast<TfrmSwjg*>(w) != nullptr; }},
      {"TfrmHydm", "frmHydm", [](QWidget* w) { return qobject_cast<TfrmHydm*>(w) != nullptr; }},
      {"TfrmDlwz", "frmDlwz", [](QWidget* w) { return qobject_cast<TfrmDlwz*>(w) != nullptr; }},
      {"TfrmDlzb", "frmDlzb", [](QWidget* w) { return qobject_cast<TfrmDlzb*>(w) != nullptr; }},
      {"TfrmSyChoose", "frmSyChoose",
       [](QWidget* w) { return qobject_cast<TfrmSyChoose*>(w) != nullptr; }},
      {"TfrmTest", "frmTest", [](QWidget* w) { return qobject_cast<TfrmTest*>(w) != nullptr; }},
      {"TfrmYhsTz", "frmYhsTz", [](QWidget* w) { return qobject_cast<TfrmYhsTz*>(w) != nullptr; }},
  };
  // The unique_ptr deletes each window at the end of its iteration, so no case finds the previous
  // case's window.
  for (const auto& c : cases) {
    EXPECT_TRUE(IsFormClassRegistered(c.class_name)) << c.class_name;
    EXPECT_TRUE(RegisteredFormClasses().contains(c.class_name)) << c.class_name;
    std::unique_ptr<QWidget> window(CreateFormByName(c.class_name));
    ASSERT_NE(window, nullptr) << c.class_name;
    EXPECT_TRUE(c.is_class(window.get())) << c.class_name;
    EXPECT_EQ(window->objectName(), c.component) << c.class_name;
    // The owned-form lookup must find the newly created window under its component name.
    EXPECT_EQ(FindOwnedForm(c.component), window.get()) << c.class_name;
  }
}

}  // namespace
}  // namespace mbtq::gui
