// The shipped templates as the code addresses them: files, sheets, heading rows, column maps.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/sheet/workbook.h"

namespace test {

struct TemplateSheet {
  std::string title;       // template title (key of the configuration entry)
  std::string file;        // under template/
  std::string sheet;       // caption
  int head_row = 0;        // row of the column headings (1-based)
  int first_data_row = 0;  // 1-based
  std::string column_map;  // "n=title;..." or "" when addressed by letters
  int row_limit = 5000;
  std::vector<std::string> hidden_columns;  // letters
};

const std::vector<TemplateSheet>& TemplateSheets();

// Template title -> file, for every configured title.
std::string TemplateFileOf(const std::string& title);

std::filesystem::path DistDir();
std::unique_ptr<mbtq::sheet::Workbook> LoadTemplate(const std::string& file);

// Splits a column map into (1-based column, trimmed title) in map order.
std::vector<std::pair<int, std::string>> SplitColumnMap(const std::string& map);
std::string Trim(std::string s);

}  // namespace test
