/*
 * Tests the menu helpers. EntryVisible decides whether a definition entry shows, given the
 * function list, and reports the matching list position. BuildModuleMenu turns the built-in module
 * definition into groups of items filtered by that list. ReportLaunchJson writes the launch text
 * for the report window.
 */
#include "core/bureau/module_menu.h"

#include <gtest/gtest.h>

namespace mbtq::bureau {
namespace {

using base::Json;

// A list shaped for the visibility cases: an uppercase duplicate item code, a sub-entry list with
// the matching form code second, and an entry with no sbxmdm.
const Json kFunctions = Json::parse(R"([
  {"sbxmdm":"cztdsyssycj"},
  {"sbxmdm":"CCSSYXXCJ","sbbd":[{"sbbddm":"ccssyxxcj_clxxcj"}]},
  {"sbxmdm":"ccssyxxcj","sbbd":[{"sbbddm":"x"},{"sbbddm":"ccssyxxcj_clxxcj"}]},
  {"sbxmdm":"hbssycj","sbbd":[{"sbbddm":"hbsgfjsb"}]},
  {"sbbddm":"orphan"}
])");

TEST(EntryVisibleTest, Table) {
  struct Case {
    const char* sbxmdm;
    const char* sbbddm;
    bool visible;
    const char* index;
  };
  // Items such as swsjcj are shown without being listed and set no index. ccssyxxcj with no form
  // code stops at the uppercase entry 1, so matching ignores case. With ccssyxxcj_clxxcj both
  // entries 1 and 2 match, at 1_0 and 2_1, and the later hit 2_1 is kept.
  const Case cases[] = {
      {"swsjcj", "", true, ""},
      {"YHSTZ", "", true, ""},
      {"tdzzsfyxx", "x", true, ""},
      {"cztdsyssycj", "", true, "0"},
      {"ccssyxxcj", "", true, "1"},                    // first match wins without a form code
      {"ccssyxxcj", "ccssyxxcj_clxxcj", true, "2_1"},  // last hit wins with one
      {"ccssyxxcj", "ccssyxxcj_cbxxcj", false, ""},
      {"hbssycj", "hbsgfjsb", true, "3_0"},
      {"hbssycj", "hbszcjsb", false, ""},
      {"fcssycj", "", false, ""},
      {"", "", false, ""},  // an entry without its item code is never shown
  };
  for (const auto& c : cases) {
    // The index starts out stale, so each case shows it is always overwritten, with empty text
    // where no list position applies.
    std::string index = "stale";
    EXPECT_EQ(EntryVisible(kFunctions, c.sbxmdm, c.sbbddm, &index), c.visible)
        << c.sbxmdm << "/" << c.sbbddm;
    EXPECT_EQ(index, c.index) << c.sbxmdm << "/" << c.sbbddm;
  }
}

TEST(BuildModuleMenuTest, BuiltInDefinitionKeepsEmptyGroups) {
  std::vector<MenuModule> modules;
  std::string error;
  // An empty function list still yields both modules. The declaration module keeps no items but is
  // not dropped.
  ASSERT_TRUE(BuildModuleMenu(Json::parse(kModuleDefinition), Json::array(), &modules, &error));
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].text, "信息采集");
  EXPECT_EQ(modules[0].ixh, 12);
  ASSERT_EQ(modules[0].items.size(), 2u);
  EXPECT_EQ(modules[0].items[0].sText, "税务数据采集");
  EXPECT_EQ(modules[0].items[0].sType, "swsjcj");
  EXPECT_EQ(modules[0].items[1].sText, "印花税台账");
  EXPECT_EQ(modules[1].text, "数据申报");
  EXPECT_TRUE(modules[1].items.empty());
}

TEST(BuildModuleMenuTest, DefinitionHasTwentyOneEntries) {
  const Json definition = Json::parse(kModuleDefinition);
  // Of these nine collection entries only two survive an empty function list, as the previous test
  // shows.
  EXPECT_EQ(definition["modules"][0]["menus"].size(), 9u);
  EXPECT_EQ(definition["modules"][1]["menus"].size(), 12u);
  for (const auto& module : definition["modules"])
    for (const auto& entry : module["menus"]) EXPECT_TRUE(entry.contains("lb"));
}

TEST(BuildModuleMenuTest, AMalformedDefinitionIsAnError) {
  std::vector<MenuModule> modules;
  std::string error;
  // An object without modules fails and leaves a message, instead of producing an empty menu.
  EXPECT_FALSE(BuildModuleMenu(Json::parse(R"({"x":1})"), Json::array(), &modules, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ReportLaunchJsonTest, CarriesTheCodesAsCompactParameterText) {
  Trd_MenuInfo item;
  item.sSbxm = "hbssycj";
  item.sSbbd = "hbsgfjsb";
  const Json launch = Json::parse(ReportLaunchJson(item));
  EXPECT_EQ(launch["formname"], "TfrmBBMerge");
  EXPECT_EQ(launch["funname"], "SetInfo");
  EXPECT_EQ(launch["parm"], R"({"sbxmdm":"hbssycj","sbbddm":"hbsgfjsb"})");
  // parm is compact, but the outer launch text is indented by two spaces, as the newline before
  // formname shows.
  EXPECT_NE(ReportLaunchJson(item).find("\n  \"formname\""), std::string::npos);
}

}  // namespace
}  // namespace mbtq::bureau
