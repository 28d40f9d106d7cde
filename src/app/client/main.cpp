/*
 * Starts the client: registers every window class by name, installs the main window, then runs
 * RunClient.
 */
#include "app/form_classes/form_classes.h"
#include "core/platform/file_version.h"
#include "gui/mainwin/main_window.h"
#include "gui/start/program_entry.h"

MBTQ_EMBED_FILE_VERSION(MBTQ_VERSION);

int main(int argc, char** argv) {
  mbtq::app::RegisterFormClasses();
  mbtq::gui::InstallMainWindow();
  return mbtq::gui::RunClient(argc, argv);
}
