/*
 * Tests how a menu item turns into the window it opens, and how the desk menu is built. TargetOf
 * picks a browser page, a docked form, or the report window with its launch JSON. OpenMenuEntry
 * also makes the item's index path the session's current one. BuildDeskMenu runs against the
 * bureau fixture's simulated server with kQinghe current. It fetches the tax types and the
 * function list, stores the module definition and builds the enterprise's authority chain. A
 * failed fetch instead yields a notice, end_program and no modules.
 */
#include "core/bureau/menu_build.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

using base::Json;
using test::kQinghe;

// Short names for the endpoint paths used in the fault table.
constexpr const char* kFunctions = endpoints::kFunctionList;
constexpr const char* kTaxTypes = endpoints::kTaxTypes;

// Builds a menu item from the four fields the target cases vary; the index and caption keep their
// defaults.
Trd_MenuInfo Item(const char* url, const char* type, const char* sbxm, const char* sbbd) {
  Trd_MenuInfo item;
  item.sUrl = url;
  item.sType = type;
  item.sSbxm = sbxm;
  item.sSbbd = sbbd;
  return item;
}

TEST(MenuTargetTest, EachEntryTypeOpensItsWindow) {
  using Kind = MenuTarget::Kind;
  struct Case {
    Trd_MenuInfo item;
    Kind kind;
    const char* url;
    const char* form_class;
    bool report;  // with the report window's before-show JSON
    bool becomes_current;
  };
  // A non-empty URL opens a browser whatever the type. Otherwise a type with its own form gets
  // Tfrm plus the type, for example swsjcj gives TfrmSwsjcj. An empty type opens the report window
  // TfrmBBMerge with launch JSON, and so does uppercase YHSTZ with item codes. Only the yhsTz and
  // test items do not become current.
  const Case cases[] = {
      {Item("https://etax.example/page", "swsjcj", "", ""), Kind::kBrowser,
       "https://etax.example/page", "", false, true},  // a page wins over the type
      {Item("", "yhsTz", "yhsTz", ""), Kind::kDocked, "", "TfrmYhsTz", false, false},
      {Item("", "swsjcj", "swsjcj", ""), Kind::kDocked, "", "TfrmSwsjcj", false, true},
      {Item("", "test", "", ""), Kind::kDocked, "", "TfrmTest", false, false},
      {Item("", "", "fcssycj", ""), Kind::kDocked, "", "TfrmBBMerge", true, true},
      {Item("", "YHSTZ", "hbssycj", "hbsgfjsb"), Kind::kDocked, "", "TfrmBBMerge", true, true},
  };
  for (const Case& c : cases) {
    const MenuTarget target = TargetOf(c.item);
    const std::string name = c.item.sType + "/" + c.item.sUrl;
    EXPECT_EQ(target.kind, c.kind) << name;
    EXPECT_EQ(target.url, c.url) << name;
    EXPECT_EQ(target.form_class, c.form_class) << name;
    // Non-report targets carry empty launch text. Report targets carry exactly what
    // ReportLaunchJson returns for the same item.
    EXPECT_EQ(target.launch, c.report ? ReportLaunchJson(c.item) : "") << name;
    EXPECT_EQ(target.becomes_current, c.becomes_current) << name;
  }
}

TEST(MenuTargetTest, AReportEntryHandsItsCodesToTheReportWindow) {
  const MenuTarget target = TargetOf(Item("", "", "hbssycj", "hbsgfjsb"));
  // The launch text names the report form and its SetInfo call. parm is a compact JSON string, not
  // a nested object.
  const Json launch = Json::parse(target.launch);
  EXPECT_EQ(launch["formname"], "TfrmBBMerge");
  EXPECT_EQ(launch["funname"], "SetInfo");
  EXPECT_EQ(launch["parm"], R"({"sbxmdm":"hbssycj","sbbddm":"hbsgfjsb"})");
}

TEST(MenuTargetTest, OpeningAnEntryMakesItsIndexPathCurrent) {
  Trd_MenuInfo item = Item("", "", "ccssyxxcj", "ccssyxxcj_cbxxcj");
  item.index = "1_0";
  // OpenMenuEntry returns the target and also stores the item's index in the session.
  EXPECT_EQ(OpenMenuEntry(item).form_class, "TfrmBBMerge");
  EXPECT_EQ(Session().MenuIndex(), "1_0");
  // This plain TEST has no fixture to reset the session, so it clears the index itself.
  Session().SetMenuIndex({});
}

class DeskMenuTest : public test::BureauFixture {
 protected:
  void SetUp() override {
    BureauFixture::SetUp();
    // Making kQinghe current is skipped when the fixture's own setup already failed fatally.
    if (!HasFatalFailure()) MakeCurrent(kQinghe);
  }
  void TearDown() override {
    // BuildDeskMenu stores the org chain in the session, so the chain is emptied before the
    // fixture tears down.
    Session().SetOrgChain({});
    BureauFixture::TearDown();
  }
  // Collects the captions of one module's items. at() throws on a missing group instead of reading
  // past the end.
  std::vector<std::string> Captions(const DeskMenu& menu, size_t group) {
    std::vector<std::string> texts;
    for (const auto& item : menu.modules.at(group).items) texts.push_back(item.sText);
    return texts;
  }
};

TEST_F(DeskMenuTest, TheDemoEnterpriseGetsItsModulesAndItsAuthorityChain) {
  // Two authority rows: the district office 13301060000, whose parent is 13301000000, and that
  // parent, which has none. The chain walks up from the enterprise's office and stops at the null
  // parent.
  Exec(
      "INSERT INTO DM_GY_SWJG (SWJG_DM, SWJGMC, SJSWJG_DM, JGJC_DM) VALUES "
      "('13301060000','西湖区税务局','13301000000','3'),('13301000000','杭州市税务局',null,'2')");
  TRNsrxx enterprise = Session().Enterprise();
  enterprise.swjgdm = "13301060000";
  Session().SetEnterprise(enterprise);
  const DeskMenu menu = BuildDeskMenu(nullptr);
  EXPECT_EQ(menu.notice, "");
  EXPECT_FALSE(menu.end_program);
  ASSERT_EQ(menu.modules.size(), 2u);
  EXPECT_EQ(menu.modules[0].text, "信息采集");
  EXPECT_EQ(menu.modules[1].text, "数据申报");
  const auto collect = Captions(menu, 0);
  ASSERT_GE(collect.size(), 2u);
  EXPECT_EQ(collect[0], "税务数据采集");
  EXPECT_EQ(collect[1], "印花税台账");
  // The chain runs from the enterprise's own office up to its parent.
  EXPECT_EQ(Session().OrgChain(), (std::vector<std::string>{"13301060000", "13301000000"}));
  EXPECT_EQ(Session().Shared()->jsModules, Json::parse(kModuleDefinition));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DeskMenuTest, AFailedFetchEndsTheProgramWithItsNotice) {
  struct Case {
    const char* path;
    const char* lead;
  };
  // Each case fails one fetch with a 503. The notice must start with that fetch's lead text and go
  // on with the bureau's reason.
  const Case cases[] = {{kTaxTypes, "获取企业税费种信息失败！\r\n"},
                        {kFunctions, "获取企业功能列表信息失败！\r\n"}};
  // Logged in first: the login itself asks for the places.
  ASSERT_FALSE(BuildDeskMenu(nullptr).end_program);
  // The login started place queries; waiting for them lets the later counts start from a settled
  // number.
  WaitTaxPlaceQueries();
  for (const Case& c : cases) {
    // Emptying both cached lists forces the next build to fetch again, so it reaches the fault.
    Session().Shared()->jsFunctions = Json();
    Session().Shared()->jsTaxTypes = Json();
    Json fault{{"kind", "status"}, {"status", 503}};
    fault["path"] = c.path;
    sim_->Fault(fault);
    // Place queries are counted before the build, because a failed fetch must not start new ones.
    const size_t queries = sim_->Requests(endpoints::kPlaceQuery).size();
    const DeskMenu menu = BuildDeskMenu(nullptr);
    EXPECT_TRUE(menu.end_program) << c.path;
    EXPECT_EQ(menu.notice.rfind(c.lead, 0), 0u) << menu.notice;
    EXPECT_GT(menu.notice.size(), std::string(c.lead).size()) << "the bureau's reason follows";
    EXPECT_TRUE(menu.modules.empty());
    // The wait gives any late query time to arrive before the count is compared.
    WaitTaxPlaceQueries();
    EXPECT_EQ(sim_->Requests(endpoints::kPlaceQuery).size(), queries)
        << "no place query after a failed fetch";
  }
}

TEST_F(DeskMenuTest, TheFunctionListDecidesTheEntries) {
  // The function list is patched down to one fcssycj entry. Only that entry's template joins the
  // always-shown items, and the declaration module ends up empty.
  Json fault{{"path", kFunctions},
             {"kind", "patch"},
             {"ops", Json::array({Json{{"set", "resultObj.gnlb"},
                                       {"value", Json::parse(R"([{"sbxmdm":"fcssycj"}])")}}})}};
  sim_->Fault(fault);
  const DeskMenu menu = BuildDeskMenu(nullptr);
  ASSERT_EQ(menu.modules.size(), 2u);
  EXPECT_EQ(Captions(menu, 0),
            (std::vector<std::string>{"税务数据采集", "印花税台账", "房产税税源采集模板"}));
  // The added item carries its position in the function list as its index path.
  EXPECT_EQ(menu.modules[0].items[2].index, "0");
  EXPECT_TRUE(menu.modules[1].items.empty());
}

}  // namespace
}  // namespace mbtq::bureau
