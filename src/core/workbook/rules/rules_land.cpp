// 城镇土地使用税采集模板: the start of the tax obligation and the unit tax of a land grade.
#include "core/base/date_text.h"
#include "core/base/log.h"
#include "core/db/database.h"
#include "core/db/filter.h"
#include "core/workbook/checks/check_support.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/rules/template_rules.h"

namespace mbtq::workbook {

// Two rules apply. The acquisition date sets the validity start to the first day of the following
// month. The land grade looks up its unit tax in qryCodeA, filtered by grade code and the row's
// district text.
void LandRules(RuleCell& cell) {
  if (cell.title == kColLandAcquired) {
    base::CivilDate acquired;
    if (!DateOf(cell.text, &acquired)) return;
    // A December acquisition rolls over to January 1 of the next year.
    const base::CivilDate next = acquired.month == 12
                                     ? base::CivilDate{acquired.year + 1, 1, 1}
                                     : base::CivilDate{acquired.year, acquired.month + 1, 1};
    cell.Put(kColValidFrom, base::FormatDate(next, "yyyy-mm-dd"));
  } else if (cell.title == kColLandGrade) {
    db::Dataset* grades = db::qryCodeA();
    if (grades == nullptr || !grades->Active()) return;
    db::Filter filter("TDDJ_DM", cell.value);
    filter.And("XZQHSZ_DM", cell.Text(kColLandDistrict));
    grades->SetFilter(filter);
    grades->SetFiltered(true);
    const size_t count = grades->RecordCount();
    // When no grade matches, the tax standard is emptied so no stale rate remains. Several matches
    // are logged, and the first record is used.
    if (count == 0) {
      cell.Clear(kColLandTaxStandard);
      return;
    }
    if (count > 1)
      base::LogError("TDDJ 多条：" + grades->FilterText() + "==" + std::to_string(count));
    grades->First();
    cell.PutNumberAt(cell.Col(kColLandTaxStandard), NumberOf(grades->FieldText("DWSE")));
  }
}

}  // namespace mbtq::workbook
