/*
 * Holds the single table of dj_qyxx columns and the TRNsrxx members they fill. From it come the
 * select list, the row-to-record copy, the update assignments and their parameters. Every function
 * walks kColumns in the same order, so a select built from EnterpriseColumnList lines up with
 * EnterpriseOfRow. For the same reason, EnterpriseAssignments lines up with EnterpriseParams for a
 * given use.
 */
#include "core/bureau/enterprise_columns.h"

#include <charconv>

namespace mbtq::bureau {
namespace {

bool Uses(const EnterpriseColumn& column, unsigned use) {
  // kRowOnly is 0, so asking for it selects every column rather than none.
  return use == kRowOnly || (column.uses & use) != 0;
}

// A column name can differ from its member: jydz fills scjydz and ssdqdm fills xzqh. With
// kRekeyed, the assignments come out as "nsrsbh=?,nsrmc=?,djxh=?,swjgdm=?,jydz=?,ssdqdm=?".
constexpr EnterpriseColumn kColumns[] = {
    {"nsrsbh", &TRNsrxx::nsrsbh, kVerifiedChange | kRekeyed},
    {"nsrmc", &TRNsrxx::nsrmc, kVerifiedChange | kRekeyed},
    {"shxydm", &TRNsrxx::shxydm, kVerifiedChange},
    {"djxh", &TRNsrxx::djxh, kRekeyed},
    {"kjzd", &TRNsrxx::kjzd, kRowOnly},
    {"yjddm", &TRNsrxx::yjddm, kRowOnly},
    {"zzslx", &TRNsrxx::zzslx, kVerifiedChange},
    {"sdslx", &TRNsrxx::sdslx, kVerifiedChange},
    {"qyid", &TRNsrxx::qyid, kRowOnly},
    {"swjgdm", &TRNsrxx::swjgdm, kVerifiedChange | kRekeyed},
    {"jydz", &TRNsrxx::scjydz, kVerifiedChange | kRekeyed},
    {"ssdqdm", &TRNsrxx::xzqh, kVerifiedChange | kRekeyed},
};

}  // namespace

std::span<const EnterpriseColumn> EnterpriseColumns() { return kColumns; }

std::string EnterpriseColumnList() {
  std::string list;
  for (const EnterpriseColumn& column : EnterpriseColumns())
    list += (list.empty() ? "" : ",") + std::string(column.name);
  return list;
}

TRNsrxx EnterpriseOfRow(const db::Row_vals& row) {
  TRNsrxx record;
  const std::span<const EnterpriseColumn> columns = EnterpriseColumns();
  // A row shorter than the map leaves the later members empty.
  for (size_t i = 0; i < columns.size() && i < row.size(); ++i) record.*(columns[i].field) = row[i];
  return record;
}

std::vector<base::SqlParam> EnterpriseParams(const TRNsrxx& record, unsigned use) {
  std::vector<base::SqlParam> params;
  for (const EnterpriseColumn& column : EnterpriseColumns()) {
    if (!Uses(column, use)) continue;
    const std::string& value = record.*(column.field);
    long long id = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
    // Only a qyid that parses in full as an integer binds as a number: "15" binds 15, while "" or
    // "15x" binds as text, as does every other column.
    const bool number = column.field == &TRNsrxx::qyid && !value.empty() && ec == std::errc() &&
                        end == value.data() + value.size();
    if (number) {
      params.emplace_back(static_cast<int64_t>(id));
    } else {
      params.emplace_back(value);
    }
  }
  return params;
}

std::string EnterpriseAssignments(unsigned use) {
  std::string set;
  for (const EnterpriseColumn& column : EnterpriseColumns())
    if (Uses(column, use)) set += (set.empty() ? "" : ",") + std::string(column.name) + "=?";
  return set;
}

}  // namespace mbtq::bureau
