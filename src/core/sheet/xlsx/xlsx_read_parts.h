// The parts of an .xlsx package as the reader takes them apart: styles, shared strings and
// worksheets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/sheet/workbook.h"

namespace mbtq::sheet::xlsx {

// No workbook we handle comes near; beyond it a file is refused rather than eat memory.
inline constexpr size_t kMaxCells = 5'000'000;

// The style table of styles.xml; `xf_map` maps the file's cellXfs index to ours.
bool ReadStyles(const std::string& data, Workbook& book, std::vector<uint32_t>* xf_map,
                std::string* error);

bool ReadSharedStrings(const std::string& data, std::vector<std::string>* strings,
                       std::string* error);

struct SheetInput {
  const std::vector<std::string>* strings = nullptr;
  const std::vector<uint32_t>* xf_map = nullptr;
  size_t* cells_left = nullptr;              // shared budget of all sheets
  std::vector<CellRef>* uncached = nullptr;  // formula cells read without a cached result
};

// `data` is parsed in place: its text is spent afterwards.
bool ReadWorksheet(std::string& data, const std::string& part, const SheetInput& input,
                   Sheet& sheet, std::string* error);

}  // namespace mbtq::sheet::xlsx
