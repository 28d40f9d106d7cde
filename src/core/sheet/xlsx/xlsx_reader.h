// Reading .xlsx workbooks (from Excel, LibreOffice, openpyxl, libxlsxwriter and ourselves)
// into the model; parts we don't model are kept for the writer. Formula cells the file gives
// no result for are calculated on loading; cached results stay as read.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_package.h"

namespace mbtq::sheet {

// nullptr with a clear error text for a file that is missing, not an .xlsx package,
// encrypted, damaged or hostile (zip bombs, entries outside the package, cells beyond the
// sheet limits, absurd sizes).
std::unique_ptr<Workbook> LoadXlsx(const std::filesystem::path& path, std::string* error);
std::unique_ptr<Workbook> LoadXlsxMemory(const void* data, size_t size, std::string* error);
// The workbook from package entries already unpacked (their texts are spent).
std::unique_ptr<Workbook> LoadXlsxEntries(std::vector<PackageEntry> entries, std::string* error);

}  // namespace mbtq::sheet
