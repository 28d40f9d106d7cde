// Tax rates of the filing sheet: the unit-tax lookup along the enterprise's authorities, and
// the generation's cache of found rates ("税目_子目=rate" lines of RateCache).
#pragma once

#include <functional>
#include <string>

#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

// Looks a rate up for (税目, 子目); empty when none is found.
using RateLookup = std::function<std::string(const std::string& zspm, const std::string& zszm)>;

// LookupUnitTax with qryMain for the authorities and qryCodeC (query D) for the rates.
std::string UnitTaxRate(const std::string& zspm, const std::string& zszm,
                        const std::string& swjg_dm);
// The lookup of the current enterprise's authority.
RateLookup SessionRateLookup();

// The cached rate of the pair, else `lookup`; a found rate is cached.
std::string CachedRate(LedgerState* state, const std::string& zspm, const std::string& zszm,
                       const RateLookup& lookup);

}  // namespace mbtq::ledger
