/*
 * Finds a unit tax amount by walking the tax-authority chain of record->swjg_dm and taking the
 * first authority that has a matching rate row. With a zszmdm the lookup filters the shared
 * qryRates, which is opened once from kRateTemplate for the current year. Without one it filters
 * the caller's rates dataset. The amount goes into dwse and any failure reason into info.
 */
#include "core/bureau/unit_tax.h"

#include <ctime>
#include <exception>
#include <vector>

#include "core/base/decimal_text.h"
#include "core/base/log.h"
#include "core/base/text_macro.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/connection.h"
#include "core/db/database.h"
#include "core/db/operations.h"

namespace mbtq::bureau {

// FilterSjz is the year's last day and FilterSjq its first, so a row counts when its YXQQ–YXQZ
// span overlaps any part of the year. A row valid from 2023-06-01 to 2024-05-31 is kept for both
// 2023 and 2024.
const char kRateTemplate[] =
    "SELECT ZSPM_DM, ZSZM_DM, SWJG_DM, SL FROM CS_GY_GLB_ZSZM"
    " WHERE XYBZ='Y' AND YXBZ='Y' AND YXQQ<='<%FilterSjz%>' AND YXQZ>='<%FilterSjq%>'";

namespace {

std::string CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX thread-safe form and fills the zeroed local tm.
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

// Opened once; the year of the first opening stays for the rest of the process.
bool OpenRates(std::string* error) {
  db::Dataset* rates = db::qryRates();
  if (rates == nullptr) {
    *error = db::kDbNotReady;
    return false;
  }
  if (rates->Active()) return true;
  base::MacroEngine local;
  auto* shared = Session().Shared();
  // Without a shared MacroEngine, a local engine is used for this single expansion.
  base::MacroEngine& macros = shared && shared->MacroEngine ? *shared->MacroEngine : local;
  const std::string year = CurrentYear();
  macros.SetMacro("FilterSjq", year + "-01-01");
  macros.SetMacro("FilterSjz", year + "-12-31");
  base::ExpandedSql sql;
  if (!macros.Expand(kRateTemplate, &sql, error)) return false;
  if (!db::ReopenQuery(rates, sql.sql, sql.params)) {
    *error = "税率查询失败";
    return false;
  }
  return true;
}

std::string RoundedRate(const db::Dataset& rates) {
  double value = 0;
  const std::string text = rates.FieldText("SL");
  // An empty or unparsable SL gives "", which LookupUnitTax may then replace with ZSL.
  if (text.empty() || !base::ParseNumber(text, &value)) return {};
  return base::FormatRounded(6, value);
}

}  // namespace

bool LookupUnitTax(db::Dataset* authorities, db::Dataset* rates, Trd_ccsDwseCl* record) {
  record->info.clear();
  record->dwse.clear();
  // The chain query always runs against chain_set, whether that is the caller's dataset or the
  // shared one.
  db::Dataset* chain_set = authorities ? authorities : db::qryOrgChain();
  bool found = false;
  try {
    db::TArr_vals chain;
    std::string error;
    if (!db::QueryRows(chain_set, OrgChainSql(false), {base::SqlParam(record->swjg_dm)}, false,
                       &chain, &error))
      throw std::runtime_error(error);
    // The presence of zszmdm decides both which rate dataset is read and whether ZSZM_DM is part
    // of the filter.
    const bool by_detail = !record->zszmdm.empty();
    db::Dataset* source = rates;
    if (by_detail) {
      if (!OpenRates(&error)) throw std::runtime_error(error);
      source = db::qryRates();
    }
    if (source == nullptr) throw std::runtime_error(db::kDbNotReady);
    for (const auto& row : chain) {
      if (row.empty()) continue;
      db::Filter filter("ZSPM_DM", record->zspmdm);
      if (by_detail) filter.And("ZSZM_DM", record->zszmdm);
      filter.And("SWJG_DM", row[0]);
      source->SetFilter(filter);
      source->SetFiltered(true);
      // An authority without a matching row moves the walk on to the next, higher one; the first
      // match ends it.
      if (source->RecordCount() == 0) continue;
      source->First();
      record->dwse = RoundedRate(*source);
      // ZSL is read only from the caller's rates dataset, and only when that dataset has the field
      // and SL gave nothing.
      if (!by_detail && record->dwse.empty() && source->FieldIndex("ZSL") >= 0)
        record->dwse = source->FieldText("ZSL");
      found = true;
      break;
    }
  } catch (const std::exception& e) {
    record->info = std::string("获取单位税额失败！") + e.what();
    base::ReportError(record->info);
  }
  // The chain dataset is closed after every lookup, including the shared one. The rate dataset
  // stays open with its last filter applied.
  if (chain_set != nullptr) chain_set->Close();
  // info stays empty on success, and an exception's message is kept instead of the not-found text.
  if (!found && record->info.empty()) record->info = "未获取到对应税额！";
  return found;
}

}  // namespace mbtq::bureau
