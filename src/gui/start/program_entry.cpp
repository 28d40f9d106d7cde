/*
 * Starts the logger and the Qt application with its UI port, then runs the gates in order: the
 * environment check window, data initialisation and the login gate. Under a debugger, the check
 * window is skipped and marked passed. The main window is built and the event loop run only when
 * every gate passes and a factory is installed; otherwise the exit code stays 0. The forms, data
 * and UI port are released inside the application's scope. The logger stops only after the
 * application is gone.
 */
#include "gui/start/program_entry.h"

#include <QApplication>
#include <QPalette>

#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/platform/paths.h"
#include "core/start/env_check.h"
#include "core/start/startup.h"
#include "gui/kit/grid/grid_view_schema.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/qt_ui_port.h"
#include "gui/kit/wait_window.h"
#include "gui/start/env_check_window.h"
#include "gui/start/login_dialog.h"

namespace mbtq::gui {
namespace {
MainWindowFactory g_main_window_factory;
}

void SetMainWindowFactory(MainWindowFactory factory) { g_main_window_factory = std::move(factory); }

int RunClient(int argc, char** argv) {
  base::StartProcessLogger(platform::ExecutableDir(), platform::ExecutableName());
  bureau::SetAppDir(platform::ExecutableDir());
  SetGridRecordChecks(&bureau::Session().RecordChecks());
  int exit_code = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("Ferovan-数据采集(申报)"));
    QtUiPort ui;
    // The previous port is put back before ui leaves scope, so the global never points at a
    // destroyed port.
    base::UiPort* previous = base::SetUi(&ui);
    LoginDialogGate login_gate;

    bool passed = false;
    const bool debug_run = start::DebuggerAttached();
    TFrmWait_show::SetDebugRun(debug_run);
    if (debug_run) {
      bureau::Session().Flags().EnvCheckPassed = true;
    } else {
      TF_ts window(bureau::AppDir(), start::UpdaterDirAtGate1(bureau::AppDir()));
      QPalette pal = window.palette();
      pal.setColor(QPalette::Window, Qt::white);
      window.setPalette(pal);
      window.exec();
    }
    // terminating is set when an update notice asks to close, so it fails the gate even after a
    // passed check.
    passed = bureau::Session().Flags().EnvCheckPassed && !bureau::Session().Flags().terminating;
    passed = passed && start::InitData();
    if (passed) {
      bureau::Session().Flags().bDataReady = true;
      passed = start::RunLoginGate(&login_gate);
    }
    // Without a main window the loop would have nothing to end it, so the start ends here.
    QWidget* main_window = passed && g_main_window_factory ? g_main_window_factory() : nullptr;
    if (main_window) {
      main_window->show();
      exit_code = QApplication::exec();
      delete main_window;
    }
    FreeOwnedForms();
    start::FreeData();
    base::SetUi(previous);
  }
  base::StopProcessLogger();
  return exit_code;
}

}  // namespace mbtq::gui
