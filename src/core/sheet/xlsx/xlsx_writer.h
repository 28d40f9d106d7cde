// Writing the model as an .xlsx workbook that Excel, LibreOffice and openpyxl open without
// repair; parts read from a file and not modelled are written back unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_package.h"

namespace mbtq::sheet {

// Saves atomically (temporary file beside `path`, flushed, renamed over it); false with an
// error text, `path` unchanged.
bool SaveXlsx(const Workbook& book, const std::filesystem::path& path, std::string* error);

// The package entries SaveXlsx writes, in order.
std::vector<PackageEntry> XlsxEntries(const Workbook& book);

}  // namespace mbtq::sheet
