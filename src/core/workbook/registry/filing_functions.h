// The filing functions of the report workbook window: which template, configuration rows,
// column map, code datasets and buttons serve a function (sbxmdm, sbbddm).
#pragma once

#include <array>
#include <string_view>

#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {

// The SQL a code dataset (qryCodeA, qryCodeB, qryCodeC) is opened with (code_queries.h).
enum class CodeQuery {
  kNone,
  kLandUnitTax,
  kItemRates,
  kPollutionEquivalentsN,  // FilterCycs 'N'
  kPollutionEquivalentsY,  // FilterCycs 'Y'
  kItemsWithUnits,
  kVehicleItemsWithUnits,
  kVehicleReliefs,
  kLocalVehicleReliefs,
  kStampReliefs,
  kUnitTax
};

// What a function fetches or loads before its template opens.
enum class FunctionExtra {
  kNone,
  kEnvSources,      // the bureau's environmental tax sources
  kEntrustedItems,  // the bureau's collectable items
  kRelatedParty,    // valself.json and 关联业务往来.json
  kStampItems       // the enterprise's stamp-duty items
};

// The rows a template reaches when its function names no other limit.
inline constexpr int kDefaultRowLimit = 5000;

struct FilingFunction {
  std::string_view sbxmdm;
  std::string_view sbbddm;             // empty: any form of the function
  TemplateKind kind;                   // kNone: no template
  std::string_view cfg_sbxmdm;         // configuration rows (DM_SB_WJDRPZ_PFS); empty: none
  std::string_view cfg_sbbddm;         // empty: every form of cfg_sbxmdm
  std::array<CodeQuery, 3> queries{};  // A, B, C
  FunctionExtra extra = FunctionExtra::kNone;
  int row_limit = kDefaultRowLimit;  // the last template row the editors and checks reach
  std::string_view quick_caption;    // bt_quick's caption; empty: bt_quick and bt_temp hidden

  std::string_view title() const { return TemplateOf(kind).title; }  // empty: no template
  std::string_view file() const { return TemplateOf(kind).file; }
  const char* column_map() const { return TemplateOf(kind).column_map; }
};

// The first entry of the function, codes compared case-insensitively; null for a function
// the window does not know. An entry with an empty title still fetches and sets what it names
// before the window reports "该功能正在完善中...".
const FilingFunction* FindFilingFunction(std::string_view sbxmdm, std::string_view sbbddm);

// The entry of a template title; null for an unknown or empty title.
const FilingFunction* FilingFunctionOfTitle(std::string_view title);

// bt_save's caption: "保 存" for the house listing (saved locally), else the upload.
std::string_view SaveCaption(std::string_view title);

}  // namespace mbtq::workbook
