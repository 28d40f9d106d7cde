// The codes that the bureau stand-in hands out for the demo enterprises (data/demo: tax
// types, environmental tax sources, entrusted items) exist in the code tables the client
// looks them up in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/workbook/address/option_lists.h"
#include "shipped_db.h"

namespace mbtq::test {
namespace {

// Yields the string stored under key, or an empty string when the key is missing or holds a
// non-string such as a number, so the tests below treat such a field as absent and skip its checks
// through empty().
std::string Member(const nlohmann::ordered_json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Authorities every demo enterprise reaches: the province and the national root.
std::vector<std::string> ProvincialChain() { return AuthorityChain("13300000000"); }

// For each tax type of the demo file, the sub-item must belong to the stated item; types under
// item 10111 must also be currently offered as stamp sub-items and carry a rate for the province
// or the national root over the year window, through their detail when one is given.
TEST(BureauCodesTest, StampTaxTypesHaveItemsDetailsAndRates) {
  nlohmann::ordered_json doc = ReadDemoJson("tax_types.json");
  ASSERT_FALSE(doc.is_discarded()) << "missing or broken: " << DemoFile("tax_types.json");
  ASSERT_TRUE(doc.contains("sfzxx") && doc["sfzxx"].is_array());
  std::vector<std::string> chain = ProvincialChain();
  // The two codes fill the two `IN (?, ?)` placeholders of every query below, so a chain of any
  // other length would shift the bound values.
  ASSERT_EQ(chain.size(), 2u);
  // The first value meets `YXQQ <= ?` and the second `YXQZ >= ?`, so a rate row qualifies when its
  // window starts by the first bound value and ends no earlier than the second.
  std::vector<base::SqlParam> window = {YearEndText(), YearStartText()};
  int stamp_types = 0;
  for (const auto& type : doc["sfzxx"]) {
    std::string zsxm = Member(type, "ZSXM_DM");
    std::string zspm = Member(type, "ZSPM_DM");
    std::string zszm = Member(type, "ZSZM_DM");
    SCOPED_TRACE(zsxm + " " + zspm + " " + zszm);
    // Only rows with both flags 'Y' are read, so a sub-item whose row is flagged off fails here,
    // even if its code exists.
    EXPECT_EQ(Scalar("SELECT ZSXM_DM FROM DM_GY_ZSPM WHERE ZSPM_DM = ? AND XYBZ = 'Y'"
                     " AND YXBZ = 'Y'",
                     {zspm}),
              zsxm);
    // Other items stop after the membership check above; only 10111 types are counted and go on to
    // the stamp checks.
    if (zsxm != "10111") continue;
    ++stamp_types;
    // Offered by the stamp item lists: valid now and not among the excluded codes.
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM DM_GY_ZSPM WHERE ZSPM_DM = ? AND"
                                 " datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ") +
                         workbook::kStampExclusion,
                     {zspm}),
              "1");
    // Without a detail the rate is looked up per sub-item; with one, the detail must exist exactly
    // once for the two authorities and carry its own rate.
    if (zszm.empty()) {
      std::vector<base::SqlParam> params = {zspm, chain[0], chain[1]};
      params.insert(params.end(), window.begin(), window.end());
      EXPECT_NE(Scalar("SELECT COUNT(*) FROM CS_GY_GLB_ZSPM WHERE ZSPM_DM = ? AND SWJG_DM IN"
                       " (?, ?) AND XYBZ = 'Y' AND YXBZ = 'Y' AND YXQQ <= ? AND YXQZ >= ?",
                       params),
                "0");
    } else {
      std::vector<base::SqlParam> params = {zszm, zspm, chain[0], chain[1]};
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DM_GY_ZSZM WHERE ZSZM_DM = ? AND ZSPM_DM = ?"
                       " AND SWJG_DM IN (?, ?) AND XYBZ = 'Y' AND YXBZ = 'Y'",
                       params),
                "1");
      // The window is appended only after the detail query has used the first four values, so the
      // same vector then fills all six placeholders of the rate query.
      params.insert(params.end(), window.begin(), window.end());
      EXPECT_NE(Scalar("SELECT COUNT(*) FROM CS_GY_GLB_ZSZM WHERE ZSZM_DM = ? AND ZSPM_DM = ?"
                       " AND SWJG_DM IN (?, ?) AND XYBZ = 'Y' AND YXBZ = 'Y' AND YXQQ <= ?"
                       " AND YXQZ >= ?",
                       params),
                "0");
    }
  }
  // Guards against a demo file with no stamp type, in which case the loop would check nothing and
  // still pass.
  EXPECT_GT(stamp_types, 0);
}

TEST(BureauCodesTest, EnvironmentalSourcesUseKnownPollutantsUnitsAndStreets) {
  nlohmann::ordered_json doc = ReadDemoJson("env_sources.json");
  ASSERT_FALSE(doc.is_discarded()) << "missing or broken: " << DemoFile("env_sources.json");
  const nlohmann::ordered_json* sources = nullptr;
  // The contains() calls run before indexing, because operator[] on the non-const document would
  // insert missing keys; when either key is absent, sources stays null and the assert fails.
  if (doc.contains("resMap") && doc["resMap"].contains("sylb")) sources = &doc["resMap"]["sylb"];
  ASSERT_TRUE(sources != nullptr && sources->is_array());
  for (const auto& source : *sources) {
    std::string category = Member(source, "zywrwlb_dm");
    std::string zspm = Member(source, "zspm_dm");
    SCOPED_TRACE(Member(source, "hgbhssybh") + " " + zspm);
    // The category letter and the pollutant's code range agree.
    const std::string prefix = category == "A"   ? "101211"
                               : category == "W" ? "101212"
                               : category == "S" ? "101213"
                                                 : "101214";
    // A code shorter than six characters yields the whole code from substr, so it fails the
    // comparison; any category other than A, W or S expects 101214.
    EXPECT_EQ(zspm.substr(0, 6), prefix) << category;
    EXPECT_EQ(Scalar("SELECT ZSXM_DM FROM DM_GY_ZSPM WHERE ZSPM_DM = ? AND XYBZ = 'Y'"
                     " AND YXBZ = 'Y'",
                     {zspm}),
              "10121");
    std::string kind = Member(source, "fzspm_dm");
    if (!kind.empty()) {
      // The sub-item's parent code in the table must equal the one the source names.
      EXPECT_EQ(Scalar("SELECT SJZSPM_DM FROM DM_GY_ZSPM WHERE ZSPM_DM = ?", {zspm}), kind);
    }
    std::string zszm = Member(source, "zszm_dm");
    if (!zszm.empty()) {
      // The detail's own sub-item must be the source's sub-item, so a detail taken from another
      // pollutant fails.
      EXPECT_EQ(Scalar("SELECT ZSPM_DM FROM DM_GY_ZSZM WHERE ZSZM_DM = ?", {zszm}), zspm);
    }
    std::string unit = Member(source, "wrwdw_dm");
    if (!unit.empty()) {
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DM_GY_JLDW WHERE JLDW_DM = ?", {unit}), "1");
    }
    std::string street = Member(source, "jdxz_dm");
    if (!street.empty()) {
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DM_GY_JDXZ WHERE JDXZ_DM = ? AND XYBZ = 'Y'"
                       " AND YXBZ = 'Y'",
                       {street}),
                "1");
    }
  }
}

// Items without a zspmlist array are skipped; the lookup at the end reads DM_GY_ZSPM with no flag
// filter, so a sub-item flagged off still counts as belonging to its item.
TEST(BureauCodesTest, EntrustedItemsExist) {
  nlohmann::ordered_json doc = ReadDemoJson("entrusted.json");
  ASSERT_FALSE(doc.is_discarded()) << "missing or broken: " << DemoFile("entrusted.json");
  ASSERT_TRUE(doc.contains("zsxm") && doc["zsxm"].is_array());
  for (const auto& item : doc["zsxm"]) {
    std::string zsxm = Member(item, "dzszjfj");
    if (!item.contains("zspmlist") || !item["zspmlist"].is_array()) continue;
    for (const auto& sub : item["zspmlist"]) {
      std::string zspm = Member(sub, "zspm_dm");
      EXPECT_EQ(Scalar("SELECT ZSXM_DM FROM DM_GY_ZSPM WHERE ZSPM_DM = ?", {zspm}), zsxm) << zspm;
    }
  }
}

}  // namespace
}  // namespace mbtq::test
