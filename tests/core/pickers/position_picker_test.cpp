/*
 * Checks the position picker. ReadPositionSetup decides from the setup JSON which of the division,
 * street and detail rows show, their labels, and any fixed division. PositionAnswer writes the
 * three choices back as one JSON object. StreetsOf lists a division's streets from the database
 * after the session's shared objects exist.
 */
#include "core/pickers/position_picker.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"
#include "core/pickers/street_list.h"

namespace mbtq::pickers {
namespace {

using base::Json;

TEST(PositionSetupTest, RowsFollowTheChildEntries) {
  const struct {
    const char* name;
    const char* parm;
    bool division, street, detail;
    const char* street_label;
    const char* fixed;
  } cases[] = {
      {"all three",
       R"({"text":"生产经营地址","child":[{"valdm":"wz_xzqh","text":"区划"},)"
       R"({"valdm":"wz_jdxz","text":"街道"},{"valdm":"wz_xxdz"}]})",
       true, true, true, "街道", ""},
      {"no street row",
       R"({"text":"地址","child":[{"valdm":"wz_xzqh"},{"valdm":"wz_xxdz","text":"地址"}]})", true,
       false, true, "", ""},
      {"fixed division",
       R"({"text":"地址","wz_xzqh":"330102","child":[{"valdm":"wz_jdxz"},{"valdm":"wz_xxdz"}]})",
       false, true, true, "", "330102"},
      {"not JSON", "地址", false, false, false, "", ""},
  };
  // A row shows only when a child entry names its valdm, and its label comes from that entry's
  // text, empty otherwise. A top-level wz_xzqh becomes fixed_division. Text that is not JSON shows
  // no rows.
  for (const auto& c : cases) {
    const PositionSetup setup = ReadPositionSetup(c.parm);
    EXPECT_EQ(setup.division.shown, c.division) << c.name;
    EXPECT_EQ(setup.street.shown, c.street) << c.name;
    EXPECT_EQ(setup.detail.shown, c.detail) << c.name;
    EXPECT_EQ(setup.street.label, c.street_label) << c.name;
    EXPECT_EQ(setup.fixed_division, c.fixed) << c.name;
  }
  EXPECT_EQ(ReadPositionSetup(cases[0].parm).caption, "生产经营地址");
  EXPECT_EQ(ReadPositionSetup(cases[0].parm).division.label, "区划");
}

TEST(PositionAnswerTest, AlwaysTheThreeMembersAndQuotesSurvive) {
  // The answer carries all three members in this order, empty ones included. Quotes and
  // backslashes in the detail are escaped, so the text parses back unchanged.
  EXPECT_EQ(PositionAnswer("330102", "", ""), R"({"wz_xzqh":"330102","wz_jdxz":"","wz_xxdz":""})");
  const std::string answer = PositionAnswer("330102", "330102001", R"(解放路"1号"\2)");
  const Json parsed = Json::parse(answer);
  EXPECT_EQ(parsed["wz_xxdz"], R"(解放路"1号"\2)");
  EXPECT_EQ(parsed.size(), 3u);
}

class StreetListTest : public test::DbFixture {
 protected:
  // Creates the session's shared objects once the database fixture is up.
  void SetUp() override {
    DbFixture::SetUp();
    bureau::Session().CreateSharedObjects();
  }
};

TEST_F(StreetListTest, TheDivisionsStreetsInCodeOrderReadOnce) {
  // Only in-use rows (XYBZ 'Y') of the division are listed, ordered by code. 110101001 is left out
  // although its division column is 330102, so a street's code also has to begin with the division
  // code to be listed.
  Exec(
      "INSERT INTO DM_GY_JDXZ (JDXZ_DM, JDXZMC, XZQHSZ_DM, XYBZ) VALUES "
      "('330102003', '湖滨街道', '330102', 'Y'), ('330102001', '清波街道', '330102', 'Y'),"
      "('330105001', '米市巷街道', '330105', 'Y'), ('330102009', '停用', '330102', 'N'),"
      "('110101001', '东华门街道', '330102', 'Y')");
  auto names = [](const std::vector<Street>& streets) {
    std::string out;
    for (const auto& s : streets) out += s.code + " " + s.name + ";";
    return out;
  };
  EXPECT_EQ(names(StreetsOf("330102")), "330102001 清波街道;330102003 湖滨街道;");
  // Emptying the table does not change the answer for a later division, so the table is read once
  // and kept. An empty division code gives no streets.
  Exec("DELETE FROM DM_GY_JDXZ");
  EXPECT_EQ(names(StreetsOf("330105")), "330105001 米市巷街道;");
  EXPECT_EQ(names(StreetsOf("")), "");
}

TEST_F(StreetListTest, AFailedQueryIsLoggedAndGivesNoStreets) {
  // With the table gone, the query fails, and the log names both the query and its SQL.
  Exec("DROP TABLE DM_GY_JDXZ");
  EXPECT_TRUE(StreetsOf("330102").empty());
  const std::string log = Log();
  EXPECT_NE(log.find("qryJdxz"), std::string::npos) << log;
  EXPECT_NE(log.find("SELECT * FROM DM_GY_JDXZ"), std::string::npos) << log;
}

}  // namespace
}  // namespace mbtq::pickers
