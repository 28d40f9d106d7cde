// The option lists of the in-cell editors by list code: code tables through SQL, the bureau's
// answer for 委托代征, the rows of the function's code datasets, fixed options, and the
// valself.json fallback. Every value from the row or the bureau is bound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"
#include "core/db/dataset.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {

// What a list may draw on, as the window holds it.
struct ListContext {
  TemplateKind kind = TemplateKind::kNone;
  std::string_view sbxmdm;  // the function
  const sheet::Sheet* sheet = nullptr;
  int row = -1;                          // the active row (0-based)
  std::string_view qualifier;            // zspm on the stamp-duty sheet: "aq" or "ac"
  std::vector<std::string> authorities;  // the enterprise's tax-authority chain
  std::vector<std::string> stamp_items;  // the enterprise's recognised stamp items
  const base::Json* bureau_answer = nullptr;
  const db::Dataset* code_a = nullptr;
  const db::Dataset* code_b = nullptr;
  const base::Json* valself = nullptr;  // valself.json
  db::Dataset* lookup = nullptr;        // runs the SQL lists
};

struct ListResult {
  bool prepared = false;             // false: no list here, no editor opens
  std::vector<std::string> options;  // "code=name" or plain texts
  std::string error;                 // "获取选择项异常！" + CRLF + why (logged)
};

ListResult CodeTableList(std::string_view pzdm, const ListContext& context);

// sbyf: the month numbers from the month of `sssq_q` to that of `sssq_z`, without a leading
// zero; nothing when either is no date.
std::vector<std::string> MonthOptions(std::string_view sssq_q, std::string_view sssq_z);

}  // namespace mbtq::workbook
