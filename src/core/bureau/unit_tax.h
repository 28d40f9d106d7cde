// Unit tax amounts looked up along the tax-authority hierarchy, nearest authority first.
#pragma once

#include <string>

#include "core/db/dataset.h"

namespace mbtq::bureau {

struct Trd_ccsDwseCl {
  std::string zsxmdm;
  std::string zspmdm;
  std::string zszmdm;  // may be empty
  std::string sssq_q;
  std::string sssq_z;
  std::string swjg_dm;
  std::string info;  // out: why nothing was found
  std::string dwse;  // out: the unit tax amount
};

// The rates of sub-item details (CS_GY_GLB_ZSZM) valid in the current year; qryRates is
// opened with it once per process.
extern const char kRateTemplate[];

// `authorities` null uses the shared qryOrgChain; `rates` is read only without a zszmdm
// (fields ZSPM_DM, SWJG_DM, SL and ZSL). True when a rate was found.
bool LookupUnitTax(db::Dataset* authorities, db::Dataset* rates, Trd_ccsDwseCl* record);

}  // namespace mbtq::bureau
