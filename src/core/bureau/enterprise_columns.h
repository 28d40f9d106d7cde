// The one map between a dj_qyxx row and an enterprise record: which column holds which field,
// and which columns each statement of the enterprise records reads or writes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/base/sql_param.h"
#include "core/bureau/enterprise_record.h"
#include "core/db/operations.h"

namespace mbtq::bureau {

// What a column takes part in besides the full row (the password, sbmm, is kept apart: it is
// sealed when written and opened when read).
enum EnterpriseColumnUse : unsigned {
  kRowOnly = 0,
  kVerifiedChange = 1,  // rewritten on a known registration when the profile differs
  kRekeyed = 2,         // rewritten when a stored registration gets a new djxh
};

struct EnterpriseColumn {
  const char* name;
  std::string TRNsrxx::*field;
  unsigned uses;
};

std::span<const EnterpriseColumn> EnterpriseColumns();

// "nsrsbh,nsrmc,…": every column of the map in its order.
std::string EnterpriseColumnList();
// The record of a row read with EnterpriseColumnList() first (further columns are ignored).
TRNsrxx EnterpriseOfRow(const db::Row_vals& row);
// The values of the columns with `use` (every column for kRowOnly), in map order, as
// parameters; qyid binds as its number.
std::vector<base::SqlParam> EnterpriseParams(const TRNsrxx& record, unsigned use);
// "a=?,b=?" of the columns with `use`.
std::string EnterpriseAssignments(unsigned use);

}  // namespace mbtq::bureau
