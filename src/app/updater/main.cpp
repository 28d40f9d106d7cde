// Kestup: the updater program, started on its own from its folder below the installation.
#include <QApplication>

#include "core/base/log.h"
#include "core/base/ui_port.h"
#include "core/platform/file_version.h"
#include "core/platform/paths.h"
#include "core/update/exit_steps.h"
#include "core/update/updater_flow.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/qt_ui_port.h"
#include "gui/updater/single_instance.h"
#include "gui/updater/update_window.h"

MBTQ_EMBED_FILE_VERSION(MBTQ_VERSION);

int main(int argc, char** argv) {
  using namespace mbtq;
  // The kill option is read before QApplication sees argv, which Qt may rewrite when it removes
  // its own options.
  const bool kill = update::KillOptionOf(argc, argv);
  // The log is kept in the updater's own folder under the name Update.
  base::StartProcessLogger(platform::ExecutableDir(), "Update");
  if (base::Logger* logger = base::ProcessLogger()) logger->RequireLevelForErrors(true);
  int exit_code = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(gui::Q(update::kUpdaterTitle));
    gui::QtUiPort ui;
    base::UiPort* previous = base::SetUi(&ui);
    gui::SingleInstance instance(gui::UpdaterInstanceName());
    // When another updater already runs, this one shows nothing and exits with 0.
    if (!instance.AnotherRuns()) {
      auto* window = new gui::TF_update(platform::ExecutableDir(), kill);
      // Qt deletes the window when it closes; nothing else here deletes it.
      window->setAttribute(Qt::WA_DeleteOnClose);
      instance.SetWindow(window);
      window->show();
      exit_code = QApplication::exec();
    }
    // The previous UI port is restored while QApplication still exists, before the block ends and
    // destroys it.
    base::SetUi(previous);
  }
  base::StopProcessLogger();
  return exit_code;
}
