/*
 * Checks how GetMenuAttr reads a named member from the session's function list (jsFunctions). The
 * session's menu index picks what it reads: "N" picks entry N, and "N_M" picks sub-entry M of that
 * entry's sbbd list. A member the sub-entry lacks is read from its entry. An index that picks
 * nothing gives empty text. Codes such as sbbddm stay cached in the session's menu attributes
 * after the first read. They are read again from the list only after SetMenuAttrs({}) clears them.
 */
#include "core/bureau/menu_attr.h"

#include <gtest/gtest.h>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

using base::Json;

class MenuAttrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shared objects must exist before jsFunctions can be assigned. TearDown's Reset drops them,
    // so no test sees another test's list.
    Session().CreateSharedObjects();
    // Three entries: one without sub-entries, the ndywwl entry whose own sbbddm beats its
    // sub-entry, and one with two sub-entries that each lack members the entry has.
    Session().Shared()->jsFunctions = Json::parse(R"([
      {"sbxmdm":"fcssycj","sbbddm":"entry_fc","sssq_q":"2026-01-01","sbbd":[]},
      {"sbxmdm":"ndywwl","sbbddm":"ndywwl_self","ljdz":"/nd","sbbd":[{"sbbddm":"ndywwl_sub"}]},
      {"sbxmdm":"hbssycj","sbbddm":"hbs_entry","sssq_z":"2026-03-31",
       "sbbd":[{"sbbddm":"hbsdqsjsb","tbzt":"1"},{"sbbddm":"hbsgfjsb","ljdz":"/gf"}]}
    ])");
  }
  void TearDown() override { Session().Reset(); }
};

TEST_F(MenuAttrTest, ReadsTheEntryOrItsSubEntryByName) {
  struct Case {
    const char* index;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"0", "sbxmdm", "fcssycj"},
      {"0", "sssq_q", "2026-01-01"},
      // An entry without sub-entries keeps its own form code.
      {"0", "sbbddm", "entry_fc"},
      // The yearly related-party report reads the entry even with sub-entries.
      {"1", "sbbddm", "ndywwl_self"},
      {"1_0", "sbbddm", "ndywwl_self"},
      {"1", "ljdz", "/nd"},
      {"2_1", "sbbddm", "hbsgfjsb"},
      {"2_1", "ljdz", "/gf"},
      {"2_0", "tbzt", "1"},
      {"2_1", "sbxmdm", "hbssycj"},
      {"2_1", "sssq_z", "2026-03-31"},
      {"2", "sbbddm", ""},  // the sub-entry list itself has no member
      {"9", "sbxmdm", ""},
      {"x", "sbxmdm", ""},
      {"2_y", "sbbddm", ""},
      {"", "sbxmdm", ""},
      {"-1", "sbxmdm", ""},
  };
  for (const auto& c : cases) {
    // The cache is cleared for each case, so every read goes to the list and not to the previous
    // case's cached code.
    Session().SetMenuAttrs({});
    Session().SetMenuIndex(c.index);
    // Example: "2_1" with sssq_z finds no such member in the sub-entry and takes the one from
    // entry 2. Plain "2" with sbbddm is empty because entry 2 has sub-entries and the index picks
    // none of them.
    EXPECT_EQ(GetMenuAttr(c.name), c.expected) << c.index << " " << c.name;
  }
}

TEST_F(MenuAttrTest, TheFourCodesAreCachedUntilCleared) {
  // The first read caches hbsdqsjsb from sub-entry 0. Moving the index to 2_1 does not refresh the
  // cache, so the next read still returns hbsdqsjsb.
  Session().SetMenuIndex("2_0");
  EXPECT_EQ(GetMenuAttr("sbbddm"), "hbsdqsjsb");
  Session().SetMenuIndex("2_1");
  EXPECT_EQ(GetMenuAttr("sbbddm"), "hbsdqsjsb");
  EXPECT_EQ(GetMenuAttr("ljdz"), "/gf");  // not cached
  // Clearing the attributes makes the next read follow the current index again.
  Session().SetMenuAttrs({});
  EXPECT_EQ(GetMenuAttr("sbbddm"), "hbsgfjsb");
}

}  // namespace
}  // namespace mbtq::bureau
