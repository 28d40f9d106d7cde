#include "gui/start/program_entry.h"

int main(int argc, char** argv) { return mbtq::gui::RunClient(argc, argv); }
