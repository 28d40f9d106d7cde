// The client's program entry: the three start gates, the main window and the end sequence.
#pragma once

#include <QWidget>
#include <functional>

namespace mbtq::gui {

// Creates the main window after a successful login; the program installs it before the run.
using MainWindowFactory = std::function<QWidget*()>;
void SetMainWindowFactory(MainWindowFactory factory);

// Runs the client; returns the process exit code.
int RunClient(int argc, char** argv);

}  // namespace mbtq::gui
