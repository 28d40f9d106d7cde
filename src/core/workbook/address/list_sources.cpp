/*
 * Tells, without running a query, where a list code's options come from on a template, so a
 * configuration can be checked ahead of use. The checks run in a fixed order: fixed SQL tables
 * first, then single options and sbyf, then the codes with their own rules, then picker codes. Any
 * code not named falls to valself.
 */
#include "core/workbook/address/list_sources.h"

#include <algorithm>

#include "core/base/text_utils.h"
#include "core/workbook/address/option_lists.h"

namespace mbtq::workbook {
namespace {

using K = TemplateKind;

bool OneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

ListSource SqlWhen(bool applies) { return applies ? ListSource::kSql : ListSource::kNone; }

}  // namespace

ListSource ListSourceOf(std::string_view pzdm, TemplateKind kind, std::string_view sheet,
                        std::string_view sbxmdm) {
  const bool entrusted = kind == K::kEntrusted;
  const bool vehicles_or_vessels = base::EqualsNoCase(sbxmdm, "ccssyxxcj");
  // zsxm is a fixed table but comes from the bureau on the entrusted template, matching the order
  // ListOf uses.
  if (FixedListSql(pzdm) != nullptr) {
    return pzdm == "zsxm" && entrusted ? ListSource::kBureau : ListSource::kSql;
  }
  if (SingleOption(pzdm) != nullptr || pzdm == "sbyf") return ListSource::kFixed;
  if (pzdm == "zspm") {
    if (entrusted) return ListSource::kBureau;
    return SqlWhen(kind == K::kVehicleTaxWithholding || vehicles_or_vessels ||
                   kind == K::kWithholdingReport || kind == K::kStamp);
  }
  if (pzdm == "zspm_sl")
    return entrusted ? ListSource::kBureau : SqlWhen(kind == K::kWithholdingReport);
  if (pzdm == "tddj") {
    return SqlWhen(kind == K::kLand && sheet == kLandSheet);
  }
  if (pzdm == "swlzl" || pzdm == "wlwmc") return SqlWhen(kind == K::kEnvSources);
  if (pzdm == "zszm_dm") return SqlWhen(kind == K::kEnvSources || kind == K::kStamp);
  if (pzdm == "jmxz") {
    if (entrusted) return ListSource::kBureau;
    return vehicles_or_vessels || kind == K::kStamp ? ListSource::kCodeDataset : ListSource::kNone;
  }
  if (pzdm == "jmxz2") return vehicles_or_vessels ? ListSource::kCodeDataset : ListSource::kNone;
  // Picker codes are answered by a picker window, not by an option list.
  if (OneOf(pzdm, {"dlwz", "hydm", "dlzb_jd", "dlzb_wd", "swjg", "sybh"})) {
    return ListSource::kPicker;
  }
  if (pzdm == "sjjsxx" || pzdm == "slrxx") {
    return sheet == kStampMainSheet ? ListSource::kPicker : ListSource::kNone;
  }
  // Any other code is looked for as an array in valself.json.
  return ListSource::kFallback;
}

}  // namespace mbtq::workbook
