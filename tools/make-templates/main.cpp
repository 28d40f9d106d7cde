// make-templates: writes each template description (JSON) as <out dir>/<file>.
//   make-templates <out dir> <description.json>...
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/sheet/xlsx/xlsx_writer.h"
#include "template_builder.h"

namespace fs = std::filesystem;

// Writes one workbook per description in argument order, stopping at the first bad description or
// failed build or save; earlier outputs stay written. The error from create_directories is
// ignored, so an unusable directory shows up at save.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make-templates <out dir> <description.json>...\n";
    return 2;
  }
  const fs::path out_dir = fs::u8path(argv[1]);
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(fs::u8path(argv[i]), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto d = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!in || d.is_discarded() || !d.contains("file")) {
      std::cerr << argv[i] << ": not a template description\n";
      return 1;
    }
    mbtq::sheet::Workbook book;
    std::string error;
    const fs::path target = out_dir / fs::u8path(d["file"].get<std::string>());
    if (!mbtq::tools::BuildTemplate(d, &book, &error) ||
        !mbtq::sheet::SaveXlsx(book, target, &error)) {
      std::cerr << argv[i] << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}
