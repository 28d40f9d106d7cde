/*
 * Tests the code trees of three kinds, whose JSON member names come from a per-kind CodeTreeShape.
 * Rows linked by parent code are built into nested nodes. The kind decides which picked nodes may
 * be taken and how the choice is written as an answer. Trees are loaded from the database at most
 * once per session and kind, and a failed load is not kept. Outline prints a tree compactly so
 * each expectation fits on one line.
 */
#include "core/pickers/code_tree.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bureau_fixture.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::pickers {
namespace {

using base::Json;

// The tree as "code(child,child)", names left out; the added root shows as its name.
std::string Outline(const CodeTreeShape& shape, const Json& node) {
  // A null tree, as built from no rows or returned by a failed load, prints as null.
  if (node.is_null()) return "null";
  std::string out = NodeCode(shape, node);
  // The added industry root has an empty code, so its name is printed instead.
  if (out.empty()) out = NodeName(shape, node);
  const Json* children = base::MemberOf(node, kChildMember);
  if (children && !children->empty()) {
    out += "(";
    for (size_t i = 0; i < children->size(); ++i) {
      if (i) out += ",";
      out += Outline(shape, (*children)[i]);
    }
    out += ")";
  }
  return out;
}

TEST(BuildCodeTreeTest, ParentsAreSearchedNearThePreviousRow) {
  const struct {
    const char* name;
    CodeTreeKind kind;
    std::vector<CodeRow> rows;
    const char* outline;
  } cases[] = {
      {"orphan dropped",
       CodeTreeKind::kAuthority,
       {{"R", "根", ""}, {"A", "a", "R"}, {"A1", "a1", "A"}, {"X", "x", "Z"}, {"B", "b", "R"}},
       "R(A(A1),B)"},
      {"parent among the ancestors",
       CodeTreeKind::kAuthority,
       {{"R", "", ""}, {"A", "", "R"}, {"A1", "", "A"}, {"A11", "", "A1"}, {"A2", "", "A"}},
       "R(A(A1(A11),A2))"},
      {"parent among the previous row's siblings",
       CodeTreeKind::kDivision,
       {{"R", "", ""}, {"A", "", "R"}, {"A1", "", "A"}, {"A2", "", "A"}, {"A11", "", "A1"}},
       "R(A(A1(A11),A2))"},
      {"parent among the top level",
       CodeTreeKind::kDivision,
       {{"R", "", ""}, {"A", "", "R"}, {"B", "", "R"}, {"B1", "", "B"}, {"A1", "", "A"}},
       "R(A(A1),B(B1))"},
      // A node that is neither near the previous row nor at the top level is not found.
      {"parent too far away",
       CodeTreeKind::kAuthority,
       {{"R", "", ""}, {"A", "", "R"}, {"A1", "", "A"}, {"B", "", "R"}, {"A11", "", "A1"}},
       "R(A(A1),B)"},
      {"parent too far away, deeper",
       CodeTreeKind::kAuthority,
       {{"R", "", ""},
        {"A", "", "R"},
        {"A1", "", "A"},
        {"A11", "", "A1"},
        {"A2", "", "A"},
        {"A21", "", "A2"},
        {"A111", "", "A11"}},
       "R(A(A1(A11),A2(A21)))"},
      {"industries below an added root",
       CodeTreeKind::kIndustry,
       {{"A", "农", ""},
        {"B", "采", ""},
        {"01", "农业", "A"},
        {"011", "谷物", "01"},
        {"06", "煤炭", "B"},
        {"99", "孤", "Q"}},
       "全部(A(01(011)),B(06))"},
      {"no rows", CodeTreeKind::kIndustry, {}, "null"},
  };
  // As the case names say, each row's parent is looked for only near the previous row (the row
  // itself, its ancestors or its siblings) or at the top level; a row whose parent is not found
  // there is dropped. For authority and division the first row is the root, while industry adds a
  // 全部 root with an empty code.
  for (const auto& c : cases) {
    const CodeTreeShape& shape = ShapeOf(c.kind);
    EXPECT_EQ(Outline(shape, BuildCodeTree(shape, c.rows)), c.outline) << c.name;
  }
}

TEST(BuildCodeTreeTest, NodesCarryTheKindsMemberNames) {
  // dump shows the member order: code, name, parent code, then child, each under the kind's own
  // names. The added industry root has an empty code and an empty parent code.
  const Json authority = BuildCodeTree(ShapeOf(CodeTreeKind::kAuthority),
                                       {{"133", "浙江", "000"}, {"13301", "杭州", "133"}});
  EXPECT_EQ(authority.dump(), R"({"dm":"133","mc":"浙江","sjdm":"000","child":[)"
                              R"({"dm":"13301","mc":"杭州","sjdm":"133","child":[]}]})");
  const Json industry = BuildCodeTree(ShapeOf(CodeTreeKind::kIndustry), {{"A", "农", ""}});
  EXPECT_EQ(industry.dump(), R"({"hy_dm":"","hy_mc":"全部","sjhy_dm":"","child":[)"
                             R"({"hy_dm":"A","hy_mc":"农","sjhy_dm":"","child":[]}]})");
  const Json division = BuildCodeTree(ShapeOf(CodeTreeKind::kDivision), {{"33", "浙", ""}});
  EXPECT_EQ(division.dump(), R"({"xzqh_dm":"33","xzqh_mc":"浙","sjxzqh_dm":"","child":[]})");
}

TEST(CodeTreeChoiceTest, OnlyLeavesWhereTheKindAsksForThem) {
  const struct {
    CodeTreeKind kind;
    const char* code;
    bool has_children;
    bool ok;
    const char* message;
  } cases[] = {
      {CodeTreeKind::kAuthority, "13300000000", true, false, "请选择末级税务机关！"},
      {CodeTreeKind::kAuthority, "", false, false, "请选择末级税务机关！"},
      {CodeTreeKind::kAuthority, "13301020100", false, true, ""},
      {CodeTreeKind::kIndustry, "", true, false, "请选择末级行业！"},  // 全部
      {CodeTreeKind::kIndustry, "01", true, false, "请选择末级行业！"},
      {CodeTreeKind::kIndustry, "0111", false, true, ""},
      {CodeTreeKind::kDivision, "330100", true, true, ""},
      {CodeTreeKind::kDivision, "", false, false, ""},
  };
  // Authority and industry accept only leaves and refuse other nodes with a message for their
  // kind. Division accepts a node with children but refuses an empty code without any message.
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(MayChooseNode(ShapeOf(c.kind), c.code, c.has_children, &message), c.ok) << c.code;
    EXPECT_EQ(message, c.message) << c.code;
  }
}

TEST(CodeTreeAnswerTest, AuthorityCodeAndIndustryCodeWithName) {
  Json node = {{"dm", "13301020100"}, {"mc", "湖滨税务所"}};
  // Authority answers carry the code alone. Industry joins code and name with '|', and the quote
  // in the name is JSON-escaped.
  EXPECT_EQ(CodeTreeAnswer(CodeTreeKind::kAuthority, node), R"({"Swjg":"13301020100"})");
  node = {{"hy_dm", "0111"}, {"hy_mc", "稻谷\"种植"}};
  EXPECT_EQ(CodeTreeAnswer(CodeTreeKind::kIndustry, node), R"({"hydm":"0111|稻谷\"种植"})");
}

class LoadCodeTreeTest : public test::DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    // Each test starts from a fresh database and creates the session's shared objects, which
    // LoadCodeTree relies on.
    bureau::Session().CreateSharedObjects();
  }
};

TEST_F(LoadCodeTreeTest, LettersComeBeforeDigitsUnderTheAddedRoot) {
  Exec(
      "INSERT INTO DM_GY_HY (HY_DM, HYMC, SJHY_DM, XYBZ, YXBZ) VALUES "
      "('90', '其他', NULL, 'Y', 'Y'), ('B', '采矿业', NULL, 'Y', 'Y'),"
      "('0111', '稻谷种植', '011', 'Y', 'Y'), ('011', '谷物种植', '01', 'Y', 'Y'),"
      "('A', '农、林、牧、渔业', NULL, 'Y', 'Y'), ('01', '农业', 'A', 'Y', 'Y'),"
      "('06', '煤炭开采', 'B', 'Y', 'Y'), ('07', '停用', 'B', 'N', 'Y')");
  // Under the added root, letter codes come before digit codes. Row 07, with XYBZ 'N', is left
  // out, and 90, which has no parent, hangs from the root.
  const CodeTreeLoad load = LoadCodeTree(CodeTreeKind::kIndustry);
  EXPECT_TRUE(load.built_now);
  EXPECT_EQ(Outline(ShapeOf(CodeTreeKind::kIndustry), load.tree),
            "全部(A(01(011(0111))),B(06),90)");
}

TEST_F(LoadCodeTreeTest, TheSecondLoadRunsNoQuery) {
  Exec(
      "INSERT INTO DM_GY_SWJG (SWJG_DM, SWJGMC, SJSWJG_DM, JGJC_DM) VALUES "
      "('00000000000', '总局', NULL, '11'), ('13300000000', '省局', '00000000000', '21'),"
      "('13301000000', '市局', '13300000000', '31'), "
      "('13301008100', '稽查局', '13300000000', '41')");
  const CodeTreeLoad first = LoadCodeTree(CodeTreeKind::kAuthority);
  ASSERT_TRUE(first.built_now);
  // The tree holds only 13300000000 and 13301000000; the other two inserted rows do not appear.
  EXPECT_EQ(Outline(ShapeOf(CodeTreeKind::kAuthority), first.tree), "13300000000(13301000000)");
  // A query now would find nothing.
  Exec("DELETE FROM DM_GY_SWJG");
  // built_now false means the kept tree was returned without a query, so the emptied table does
  // not matter.
  const CodeTreeLoad second = LoadCodeTree(CodeTreeKind::kAuthority);
  EXPECT_FALSE(second.built_now);
  EXPECT_EQ(second.tree, first.tree);
  // Each kind has its own tree; a new run (session reset) reads again.
  EXPECT_TRUE(LoadCodeTree(CodeTreeKind::kIndustry).built_now);
  bureau::Session().Reset();
  bureau::Session().CreateSharedObjects();
  // After Reset, the emptied table yields a null tree, so the kept tree was dropped.
  EXPECT_TRUE(LoadCodeTree(CodeTreeKind::kAuthority).tree.is_null());
}

TEST_F(LoadCodeTreeTest, AFailedQueryIsLoggedAndAskedAgain) {
  Exec("ALTER TABLE DM_GY_XZQH RENAME TO XZQH_AWAY");
  // A missing table still gives built_now and a null tree, and logs an error naming qryXzqhTree
  // and the SQL, which keeps codes starting with 33. The failure is not kept, so the next load
  // queries again.
  const CodeTreeLoad failed = LoadCodeTree(CodeTreeKind::kDivision);
  EXPECT_TRUE(failed.built_now);
  EXPECT_TRUE(failed.tree.is_null());
  const std::string log = Log();
  EXPECT_NE(log.find("[error]"), std::string::npos) << log;
  EXPECT_NE(log.find("qryXzqhTree"), std::string::npos) << log;
  EXPECT_NE(log.find("SELECT * FROM DM_GY_XZQH  WHERE XZQHSZ_DM LIKE '33%'"), std::string::npos)
      << log;
  Exec("ALTER TABLE XZQH_AWAY RENAME TO DM_GY_XZQH");
  Exec(
      "INSERT INTO DM_GY_XZQH (XZQHSZ_DM, XZQHMC, SJXZQHSZ_DM) VALUES "
      "('330000', '浙江省', NULL), ('330100', '杭州市', '330000'),"
      "('330102', '上城区', '330100'), ('110000', '北京市', NULL)");
  const CodeTreeLoad again = LoadCodeTree(CodeTreeKind::kDivision);
  EXPECT_TRUE(again.built_now);
  // 110000 falls outside the 33 filter, so only the one province's chain appears.
  EXPECT_EQ(Outline(ShapeOf(CodeTreeKind::kDivision), again.tree), "330000(330100(330102))");
}

}  // namespace
}  // namespace mbtq::pickers
