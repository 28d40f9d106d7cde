/*
 * Checks the column table that maps enterprise records to twelve database columns: the comma list
 * of names, the parameter vector built for each statement kind, and reading a row back into a
 * record. The params of a kRowOnly statement, read as a row, must give the record back field for
 * field through the member pointers EnterpriseColumns exposes.
 */
#include "core/bureau/enterprise_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mbtq::bureau {
namespace {

// Every field gets a distinct value, so a column bound to the wrong member shows up as a mismatch.
TRNsrxx Sample() {
  TRNsrxx r;
  r.nsrsbh = "91330106";
  r.nsrmc = "青禾";
  r.shxydm = "91330106X";
  r.djxh = "10013301";
  r.kjzd = "K";
  r.yjddm = "Y";
  r.zzslx = "Z";
  r.sdslx = "S";
  r.qyid = "12";
  r.swjgdm = "13301060000";
  r.scjydz = "文三路";
  r.xzqh = "330106";
  return r;
}

TEST(EnterpriseColumnsTest, ARowReadWithTheListGivesBackTheRecord) {
  EXPECT_EQ(EnterpriseColumnList(),
            "nsrsbh,nsrmc,shxydm,djxh,kjzd,yjddm,zzslx,sdslx,qyid,swjgdm,jydz,ssdqdm");
  const TRNsrxx sample = Sample();
  db::Row_vals row;
  // Params become row text the way the database would return them: the int64 qyid 12 turns into
  // "12", and every other value is already a string.
  for (const base::SqlParam& p : EnterpriseParams(sample, kRowOnly))
    row.push_back(std::holds_alternative<int64_t>(p) ? std::to_string(std::get<int64_t>(p))
                                                     : std::get<std::string>(p));
  row.push_back("sealed");  // a further column (sbmm) is left alone
  const TRNsrxx back = EnterpriseOfRow(row);
  for (const EnterpriseColumn& column : EnterpriseColumns())
    EXPECT_EQ(back.*(column.field), sample.*(column.field)) << column.name;
  EXPECT_TRUE(back.sbmm.empty());
}

TEST(EnterpriseColumnsTest, TheIdBindsAsANumberAndOtherValuesAsText) {
  const std::vector<base::SqlParam> all = EnterpriseParams(Sample(), kRowOnly);
  ASSERT_EQ(all.size(), 12u);
  // Index 8 is qyid, the ninth name in the list, and it binds as an int64. An empty qyid falls
  // back to an empty string instead of a number.
  EXPECT_EQ(all[8], base::SqlParam(int64_t{12}));
  EXPECT_EQ(all[0], base::SqlParam(std::string("91330106")));
  TRNsrxx no_id = Sample();
  no_id.qyid = "";
  EXPECT_EQ(EnterpriseParams(no_id, kRowOnly)[8], base::SqlParam(std::string()));
}

TEST(EnterpriseColumnsTest, EachStatementNamesItsColumns) {
  struct Case {
    unsigned use;
    const char* assignments;
    size_t params;
  };
  // The parameter count equals the number of '?' in each assignment list. kRekeyed sets djxh and
  // leaves out shxydm, zzslx and sdslx.
  const Case cases[] = {
      {kVerifiedChange, "nsrsbh=?,nsrmc=?,shxydm=?,zzslx=?,sdslx=?,swjgdm=?,jydz=?,ssdqdm=?", 8},
      {kRekeyed, "nsrsbh=?,nsrmc=?,djxh=?,swjgdm=?,jydz=?,ssdqdm=?", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnterpriseAssignments(c.use), c.assignments) << c.use;
    EXPECT_EQ(EnterpriseParams(Sample(), c.use).size(), c.params) << c.use;
  }
}

}  // namespace
}  // namespace mbtq::bureau
