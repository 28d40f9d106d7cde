// The program's window classes: the client registers them with the form launcher at start, so
// every class can be created by name; the GUI tests register the same table.
#pragma once

namespace mbtq::app {

// Registers each window class under its class name (once; later calls do nothing).
void RegisterFormClasses();

}  // namespace mbtq::app
