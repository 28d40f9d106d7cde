/*
 * Finds the tax rates of a filing sheet. UnitTaxRate fills a unit-tax record with the 税目, 子目 and
 * authority code and returns the rate LookupUnitTax puts into it. SessionRateLookup binds the
 * current enterprise's authority, and CachedRate checks state->RateCache before calling any
 * lookup.
 */
#include "core/ledger/filing_rate.h"

#include "core/bureau/session.h"
#include "core/bureau/unit_tax.h"
#include "core/db/database.h"

namespace mbtq::ledger {

std::string UnitTaxRate(const std::string& zspm, const std::string& zszm,
                        const std::string& swjg_dm) {
  bureau::Trd_ccsDwseCl record;
  record.zspmdm = zspm;
  record.zszmdm = zszm;
  record.swjg_dm = swjg_dm;
  if (!bureau::LookupUnitTax(db::qryMain(), db::qryCodeC(), &record)) return {};
  return record.dwse;
}

RateLookup SessionRateLookup() {
  return [](const std::string& zspm, const std::string& zszm) {
    return UnitTaxRate(zspm, zszm, bureau::Session().Enterprise().swjgdm);
  };
}

std::string CachedRate(LedgerState* state, const std::string& zspm, const std::string& zszm,
                       const RateLookup& lookup) {
  // The trailing '=' keeps pair "01_02" from matching a line of pair "01_023".
  const std::string prefix = zspm + "_" + zszm + "=";
  for (const std::string& line : state->RateCache)
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  std::string rate = lookup(zspm, zszm);
  // Empty results are not cached, so a pair without a rate is looked up again on each call.
  if (!rate.empty()) state->RateCache.push_back(prefix + rate);
  return rate;
}

}  // namespace mbtq::ledger
