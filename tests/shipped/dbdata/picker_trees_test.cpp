// The picker trees (authorities, industries, divisions) and the street list: root first,
// parents before children, and the rows the pickers must leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/pickers/code_tree_queries.h"
#include "shipped_db.h"

namespace mbtq::test {
namespace {

// A picker tree: the first row is the root; every other row hangs below a row before it.
void ExpectTree(const db::ResultSet& rows, const char* code, const char* parent,
                const std::string& root_code, const std::string& root_parent) {
  std::vector<std::string> codes = Texts(rows, code);
  std::vector<std::string> parents = TextsOrNull(rows, parent);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes[0], root_code);
  EXPECT_EQ(parents[0], root_parent);
  std::set<std::string> seen = {codes[0]};
  for (size_t i = 1; i < codes.size(); ++i) {
    EXPECT_TRUE(seen.count(parents[i])) << codes[i] << " comes before its parent " << parents[i];
    EXPECT_TRUE(seen.insert(codes[i]).second) << codes[i] << " twice";
  }
}

std::set<std::string> Parents(const db::ResultSet& rows, const char* parent) {
  std::vector<std::string> parents = Texts(rows, parent);
  return {parents.begin(), parents.end()};
}

TEST(PickerTreesTest, AuthorityPickerTree) {
  db::ResultSet tree = QueryDb(pickers::kAuthorityTreeSql);
  ExpectTree(tree, "DM", "SJDM", "13300000000", "00000000000");
  std::vector<std::string> codes = Texts(tree, "DM");
  // Kept through GHBZ although an internal unit.
  EXPECT_TRUE(Contains(codes, "13301001000"));
  // Internal office, inspection bureaus, a service hall below level 51, abolished offices.
  for (const char* excluded : {"13300000100", "13300000800", "13301000100", "13301008100",
                               "13301060900", "13301030000", "13301040000", "13307008100"}) {
    EXPECT_FALSE(Contains(codes, excluded)) << excluded;
  }
  // Only leaves can be chosen: the district offices of the demo enterprises are leaves, the
  // 上城 office has tax offices below it.
  std::set<std::string> parents = Parents(tree, "SJDM");
  for (const DemoPlace& place : DemoPlaces()) {
    EXPECT_TRUE(Contains(codes, place.swjgdm)) << place.swjgdm;
  }
  EXPECT_FALSE(parents.count("13301060000"));
  EXPECT_FALSE(parents.count("13307820000"));
  EXPECT_TRUE(parents.count("13301020000"));
}

TEST(PickerTreesTest, IndustryPickerTree) {
  db::ResultSet tree = QueryDb(pickers::kIndustryTreeSql);
  std::vector<std::string> codes = Texts(tree, "HY_DM");
  std::vector<std::string> parents = Texts(tree, "SJHY_DM");
  ASSERT_GE(codes.size(), 20u);
  // The twenty sections come first, below the picker's added root (no parent code).
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(codes[i], std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(parents[i], "");
  }
  std::set<std::string> seen = {""};
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_TRUE(seen.count(parents[i])) << codes[i] << " before its parent";
    seen.insert(codes[i]);
  }
  EXPECT_TRUE(Contains(codes, "6513"));
  EXPECT_FALSE(Contains(codes, "6510")) << "a class of the former edition";
}

TEST(PickerTreesTest, DivisionPickerTree) {
  db::ResultSet tree = QueryDb(pickers::kDivisionTreeSql);
  ExpectTree(tree, "XZQHSZ_DM", "SJXZQHSZ_DM", "330000", "<NULL>");
  std::vector<std::string> codes = Texts(tree, "XZQHSZ_DM");
  for (const char* excluded : {"310000", "310101", "330103", "330104"}) {
    EXPECT_FALSE(Contains(codes, excluded)) << excluded;
  }
  EXPECT_GE(codes.size(), 30u);
}

TEST(PickerTreesTest, StreetList) {
  db::ResultSet streets = QueryDb(pickers::kStreetListSql);
  std::vector<std::string> codes = Texts(streets, "JDXZ_DM");
  std::vector<std::string> divisions = Texts(streets, "XZQHSZ_DM");
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_FALSE(Contains(codes, "310101002"));
  EXPECT_FALSE(Contains(codes, "330104001"));
  for (const DemoPlace& place : DemoPlaces()) {
    // The picker filters the open list by the chosen division.
    size_t in_division = std::count(divisions.begin(), divisions.end(), place.xzqh);
    EXPECT_GE(in_division, 5u) << place.xzqh;
    EXPECT_TRUE(Contains(codes, place.jdxz)) << place.jdxz;
  }
}
}  // namespace
}  // namespace mbtq::test
