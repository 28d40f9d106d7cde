// The stamp-duty ledger's state: recognised items, the default quarter, the schema document,
// the code lists of the entry form and the filing's working values. The ledger book owns it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace mbtq::ledger {

// One item of a code list: the stored code and the text shown for it.
struct CodeOption {
  std::string code;
  std::string text;
};

// A 子目 of query B with the 税目 it belongs to.
struct SubItem {
  std::string zszm_dm;
  std::string zszmmc;
  std::string zspm_dm;
};

// A relief of query C.
struct Relief {
  std::string jmxzdm;
  std::string jmxzmc;
  std::string swsxmc;
};

// The last generated collection workbook and its period.
struct TRsbinfo {
  std::string aFile;
  std::string aSssq_q;
  std::string aSssq_z;
};

struct LedgerState {
  // The 税目 codes the enterprise holds a periodic stamp-duty recognition for.
  std::vector<std::string> RecognizedItems;
  std::string QuarterStart;  // "yyyy-mm-dd"
  std::string QuarterEnd;
  // DS/SchemaManager.json; empty until a load succeeds.
  std::optional<base::Json> LedgerSchema;
  TRsbinfo CurrentFiling;
  bool FilingByPeriod = false;
  base::Json FilingDetails = base::Json::array();
  // The ledger uuids that went into FilingDetails: the rows an accepted upload marks filed.
  std::vector<std::string> FilingUuids;
  int SubItemRow = 0;
  bool SelectAllState = false;
  std::vector<std::string> RateCache;
  std::vector<std::string> RecognizedPairs;

  // The code lists as the last successful LoadCodeTables read them (A, B, C).
  std::vector<CodeOption> StampItems;
  std::vector<SubItem> SubItems;
  std::vector<Relief> Reliefs;

  // Exact code-set test of a 税目 against RecognizedItems.
  bool IsRecognized(std::string_view zspm_dm) const;
  void Reset();
};

}  // namespace mbtq::ledger
