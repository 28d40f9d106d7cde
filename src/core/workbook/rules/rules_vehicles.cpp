// 车辆税源信息采集 and 船舶税源信息采集: identifier patterns, the unit of a vehicle or vessel
// class and its unit tax.
#include <stdexcept>

#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/unit_tax.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/workbook/address/code_queries.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/rules/identity_rule.h"
#include "core/workbook/rules/template_rules.h"

namespace mbtq::workbook {
namespace {

constexpr char kPlatePattern[] =
    "^(([京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼使领][A-Z](([0-9]{5}[DF])|("
    "[DF]([A-HJ-NP-Z0-9])[0-9]{4})))|(["
    "京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼"
    "使领][A-Z][A-HJ-NP-Z0-9]{4}[A-HJ-NP-Z0-9挂学警港澳使领]))$";

// 车辆类型 / 船舶种类: the class's unit in 隐藏列 and its unit tax in 单位税额; the hidden
// column is hidden again unless the lookup failed.
void ClassChanged(RuleCell& cell, bool log_missing) {
  const int hidden = cell.Col(kColHidden);
  if (cell.value.empty()) {
    cell.Clear(kColUnitTax);
    cell.ClearAt(hidden);
  } else {
    db::Dataset& lookup = cell.book.qryLookup();
    const base::ExpandedSql sql = VehicleClassUnitSql(cell.value);
    db::TArr_vals rows;
    std::string error;
    // A failed unit query throws std::runtime_error with the query's error text, which ends the
    // rule before anything is written.
    if (!db::QueryRows(&lookup, sql.sql, sql.params, false, &rows, &error))
      throw std::runtime_error(error);
    // No row, or a row without fields, leaves the hidden cell empty.
    cell.PutAt(hidden, rows.empty() || rows[0].empty() ? std::string() : rows[0][0]);
    bureau::Trd_ccsDwseCl record;
    record.zspmdm = cell.value;
    record.sssq_q = cell.book.sssq_q();
    record.sssq_z = cell.book.sssq_z();
    record.swjg_dm = bureau::Session().Enterprise().swjgdm;
    db::Dataset* rates = db::qryCodeC();
    // The lookup is keyed by the class code, the book's period start and end, and the enterprise's
    // tax office code. On failure, record.info is shown with the changed cell selected.
    if (!bureau::LookupUnitTax(&lookup, rates, &record)) {
      cell.Fail(record.info, true);
      // Only the vehicle rules ask for the rate query's SQL and filter to be logged.
      if (log_missing) {
        base::LogError("====未找到单位税额====");
        base::LogError(rates ? rates->Sql() : std::string());
        base::LogError(rates ? rates->FilterText() : std::string());
      }
      return;
    }
    cell.Put(kColUnitTax, record.dwse);
  }
  if (hidden >= 0) cell.sheet.SetColumnHidden(hidden, hidden, true);
}

}  // namespace

void VehicleRules(RuleCell& cell) {
  if (cell.title == kColPlateNo) {
    if (!cell.text.empty() && !RuleMatches(kPlatePattern, cell.text))
      cell.Fail("注意：当前录入的车牌号码不是标准的！");
  } else if (cell.title == kColVin) {
    // Accepts 17 capitals or digits, excluding I, O and Q.
    if (!cell.text.empty() && !RuleMatches("^[A-HJ-NPR-Z\\d]{17}$", cell.text))
      cell.Fail("注意：当前录入的车辆识别代码不是标准的17位！");
  } else if (cell.title == kColVehicleType) {
    ClassChanged(cell, true);
  }
}

void VesselRules(RuleCell& cell) {
  if (cell.title == kColVesselId) {
    if (!cell.text.empty() && !RuleMatches("^CN[0-9]{11}$", cell.text))
      cell.Fail("注意：当前录入的船舶识别号不是标准的13位，请检查是否正确！");
  } else if (cell.title == kColVesselType) {
    ClassChanged(cell, false);
  }
}

}  // namespace mbtq::workbook
