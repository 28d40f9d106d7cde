/*
 * Maps a filing function's codes (sbxmdm, sbbddm) to everything the window needs for it: template
 * kind, configuration rows, the three code queries, an extra fetch, a row limit and the quick
 * button's caption. All of this lives in one ordered table that is searched linearly.
 * FindFilingFunction returns the first entry whose sbxmdm matches and whose sbbddm is empty or
 * matches, so specific forms must come before the catch-all entry of the same function.
 * FilingFunctionOfTitle goes the other way, from a template title to its kind and then to the
 * first entry of that kind.
 */
#include "core/workbook/registry/filing_functions.h"

#include "core/base/text_utils.h"

namespace mbtq::workbook {
namespace {

using Q = CodeQuery;
using X = FunctionExtra;
using K = TemplateKind;

// All three slots are value-initialized to kNone, the first enumerator.
constexpr std::array<CodeQuery, 3> kNoQueries{};
// Only qryCodeA is opened, with the item rates; B and C stay unused.
constexpr std::array<CodeQuery, 3> kRatesOnly{Q::kItemRates, Q::kNone, Q::kNone};
// bt_quick's caption, shared by the five environmental calculation entries.
constexpr std::string_view kQuickSources = "快速选择税源";

// In the order the window tests them.
const FilingFunction kFunctions[] = {
    {"cztdsyssycj",
     "",
     K::kLand,
     "cztdsysfcs",
     "cztdsys_syxxcj",
     {Q::kLandUnitTax, Q::kNone, Q::kNone}},
    {"hbssyxxcj", "", K::kEnvSources, "", "", kNoQueries, X::kEnvSources},
    {"hbssycj",
     "hbsdqsjsb",
     K::kAirWater,
     "",
     "",
     {Q::kItemRates, Q::kPollutionEquivalentsN, Q::kNone},
     X::kEnvSources,
     5000,
     kQuickSources},
    {"hbssycj", "hbsgfjsb", K::kSolidWaste, "", "", kRatesOnly, X::kEnvSources, 5000,
     kQuickSources},
    {"hbssycj", "hbszcjsb", K::kNoise, "", "", kRatesOnly, X::kEnvSources, 5000, kQuickSources},
    {"hbssycj",
     "hbscycsjsb",
     K::kSampling,
     "",
     "",
     {Q::kItemRates, Q::kPollutionEquivalentsY, Q::kNone},
     X::kEnvSources,
     5000,
     kQuickSources},
    // Any other environmental form: the sources are fetched, then the function is refused.
    {"hbssycj", "", K::kNone, "", "", kNoQueries, X::kEnvSources, 5000, kQuickSources},
    {"fcssycj", "", K::kProperty, "cztdsysfcs", "fcs_syxxcj"},
    {"WSBS168",
     "",
     K::kVehicleTaxWithholding,
     "",
     "",
     {Q::kVehicleItemsWithUnits, Q::kNone, Q::kNone}},
    {"sb_dkdj", "", K::kWithholdingReport, "", "", {Q::kItemsWithUnits, Q::kNone, Q::kNone}},
    {"wtdz",
     "",
     K::kEntrusted,
     "",
     "",
     {Q::kItemsWithUnits, Q::kNone, Q::kNone},
     X::kEntrustedItems},
    {"sb_qysdsfpb", "", K::kIncomeTaxAllocation, "", ""},
    {"jypfxfs", "", K::kCigaretteWholesale, "jypfyfxs", "sb_jypfyfxs"},
    {"ylxfs", "", K::kCigaretteCooperation, "", ""},
    {"jlxfs", "", K::kLiquorPrices, "", ""},
    {"ccssyxxcj",
     "ccssyxxcj_clxxcj",
     K::kVehicles,
     "ccssyxxcj",
     "ccssyxxcj_clxxcj",
     {Q::kVehicleReliefs, Q::kLocalVehicleReliefs, Q::kUnitTax}},
    {"ccssyxxcj",
     "ccssyxxcj_cbxxcj",
     K::kVessels,
     "ccssyxxcj",
     "ccssyxxcj_cbxxcj",
     {Q::kVehicleReliefs, Q::kNone, Q::kUnitTax}},
    {"ccssyxxcj", "", K::kNone, "ccssyxxcj", "", {Q::kVehicleReliefs, Q::kNone, Q::kUnitTax}},
    {"tdzzsfyxx", "", K::kHouseListing, "", ""},
    {"ndywwl", "", K::kRelatedParty, "ndywwl", "", kNoQueries, X::kRelatedParty, 5000,
     "选择缓存数据"},
    {"yhslfsycj",
     "",
     K::kStamp,
     "yhslfsycj",
     "",
     {Q::kStampReliefs, Q::kNone, Q::kUnitTax},
     X::kStampItems,
     20000,
     "历史数据查看"},
};

}  // namespace

// A linear scan in table order. For "hbssycj" with "hbsgfjsb" the solid-waste entry wins;
// "HBSSYCJ" with an unlisted form falls through to the kNone catch-all, because codes are compared
// without case.
const FilingFunction* FindFilingFunction(std::string_view sbxmdm, std::string_view sbbddm) {
  for (const FilingFunction& function : kFunctions) {
    // An entry with an empty sbbddm accepts any form, including an empty one.
    if (base::EqualsNoCase(function.sbxmdm, sbxmdm) &&
        (function.sbbddm.empty() || base::EqualsNoCase(function.sbbddm, sbbddm))) {
      return &function;
    }
  }
  // Unknown sbxmdm, or a listed sbxmdm whose form matches no entry and which has no catch-all.
  return nullptr;
}

const FilingFunction* FilingFunctionOfTitle(std::string_view title) {
  // Titles are matched exactly; only function codes are compared without case.
  const TemplateKind kind = TemplateKindOf(title);
  // Returning here means the catch-all entries, whose kind is kNone, are never found by title.
  if (kind == TemplateKind::kNone) return nullptr;
  for (const FilingFunction& function : kFunctions)
    if (function.kind == kind) return &function;
  return nullptr;
}

std::string_view SaveCaption(std::string_view title) {
  // The choice goes through the kind, so a title differing only in case gets the upload caption.
  return TemplateKindOf(title) == TemplateKind::kHouseListing ? "保 存" : "上传至电子税务局";
}

}  // namespace mbtq::workbook
