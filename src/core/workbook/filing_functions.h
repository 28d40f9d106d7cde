// The filing functions of the report workbook window: which template, configuration rows and
// column map serve a function (sbxmdm, sbbddm).
#pragma once

#include <string_view>

namespace mbtq::workbook {

struct FilingFunction {
  std::string_view sbxmdm;
  std::string_view sbbddm;      // empty: any form of the function
  std::string_view title;       // template title, key of ExcelSet.json
  std::string_view file;        // under template/
  std::string_view cfg_sbxmdm;  // configuration rows (DM_SB_WJDRPZ_PFS); empty: none
  std::string_view cfg_sbbddm;  // empty: every form of cfg_sbxmdm
  const char* column_map;       // empty: addressed by letters and configuration rows
};

// The function's entry, codes compared case-insensitively; null when the window has no
// template for it ("该功能正在完善中...").
const FilingFunction* FindFilingFunction(std::string_view sbxmdm, std::string_view sbbddm);

// The entry of a template title; null for an unknown title.
const FilingFunction* FilingFunctionOfTitle(std::string_view title);

}  // namespace mbtq::workbook
