// The ledger book without a window: the show sequence, the schema and code-table loading, the
// session's authorities and recognised items, and the actions completed with the enterprise.
#include "core/ledger/ledger_book.h"
#include "core/base/json.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include "core/ledger/code_tables.h"
#include "core/ledger/session_codes.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {
namespace {

using base::Json;

// One tax-type record with a fixed ZSXM_DM and an empty ZSZM_DM. The caller supplies the item
// code, NSQX_DM, and the RDYXQQ start, which defaults to 2022-07-01.
Json TaxType(const char* zspm, const char* nsqx, const char* from = "2022-07-01") {
  return Json{{"ZSXM_DM", "10111"}, {"ZSPM_DM", zspm},  {"ZSZM_DM", ""},
              {"NSQX_DM", nsqx},    {"ZSDLFS_DM", "0"}, {"RDYXQQ", from}};
}

class LedgerBookTest : public test::LedgerFixture {
 protected:
  void SetUp() override {
    LedgerFixture::SetUp();
    if (HasFatalFailure()) return;
    bureau::Session().CreateSharedObjects();
    // 产权转移书据 and 承揽合同 are recognised; a monthly 买卖合同 and an old recognition are not.
    bureau::Session().Shared()->jsTaxTypes =
        Json::array({TaxType("101110200", "08"), TaxType("101110104", "10"),
                     TaxType("101110103", "06"), TaxType("101110108", "08", "2022-06-30")});
    // The fixed clock, 2023-02-15 09:30:00, is what the quarter 2023-01-01..2023-03-31 and the
    // saved tbrq are derived from.
    book_under_test_.SetClock([] { return base::FromCivil({2023, 2, 15, 9, 30, 0}); });
  }

  LedgerBook book_under_test_;
};

TEST_F(LedgerBookTest, FirstShowLoadsSchemaCodeTablesAndQuarter) {
  LedgerBook& book = book_under_test_;
  // On the first Show both flags are true. The recognised items keep the fixture's order and leave
  // out the two codes the fixture comment names as unrecognised.
  const ShowResult shown = book.Show();
  EXPECT_TRUE(shown.first);
  EXPECT_TRUE(shown.fill_lists);
  const LedgerState& s = book.State();
  EXPECT_EQ(s.RecognizedItems, (std::vector<std::string>{"101110200", "101110104"}));
  ASSERT_TRUE(s.LedgerSchema.has_value());
  EXPECT_NE(LedgerSchemaEntry(*s.LedgerSchema), nullptr);
  EXPECT_EQ(s.QuarterStart, "2023-01-01");
  EXPECT_EQ(s.QuarterEnd, "2023-03-31");
  // The code lists as the fixture's own load of the same tables gives them.
  EXPECT_EQ(s.SubItems.size(), State().SubItems.size());
  EXPECT_EQ(s.Reliefs.size(), State().Reliefs.size());

  const EntryLists lists = book.Lists();
  ASSERT_EQ(lists.transfer_sub_items.size(), 4u);
  EXPECT_EQ(lists.transfer_sub_items.front(), "101110201|土地使用权出让书据");
  ASSERT_EQ(lists.stamp_items.size(), State().StampItems.size());
  EXPECT_EQ(lists.stamp_items.front().code, State().StampItems.front().code);
  // The relief list has one entry more than State().Reliefs, and its first entry has an empty
  // code.
  ASSERT_EQ(lists.reliefs.size(), s.Reliefs.size() + 1);
  EXPECT_EQ(lists.reliefs.front().code, "");
  EXPECT_TRUE(Messages().empty());
}

// A later Show reports first and fill_lists as false. The quarter stays as the first Show set it,
// though the clock moved to May, and the recognised items follow the new tax types.
TEST_F(LedgerBookTest, LaterShowsRunTheCodeTablesAndKeepTheQuarter) {
  LedgerBook& book = book_under_test_;
  ASSERT_TRUE(book.Show().first);
  // A new month and new recognitions: only the recognitions follow.
  book.SetClock([] { return base::FromCivil({2023, 5, 2, 9, 0, 0}); });
  bureau::Session().Shared()->jsTaxTypes = Json::array({TaxType("101110108", "08")});
  // Dropping CS_GY_GLB_ZSPM makes the code-table run fail with CodeTableError(4), and that message
  // is the only one shown. This shows the code tables were queried again.
  Exec("DROP TABLE CS_GY_GLB_ZSPM");  // query D fails: the code tables ran again
  const ShowResult shown = book.Show();
  EXPECT_FALSE(shown.first);
  EXPECT_FALSE(shown.fill_lists);
  EXPECT_EQ(book.State().RecognizedItems, std::vector<std::string>{"101110108"});
  EXPECT_EQ(book.State().QuarterStart, "2023-01-01");
  EXPECT_EQ(book.State().QuarterEnd, "2023-03-31");
  ASSERT_EQ(Messages(), std::vector<std::string>{CodeTableError(4)});
}

TEST_F(LedgerBookTest, MissingSchemaIsShownAndLoadedAtTheNextShow) {
  LedgerBook& book = book_under_test_;
  const auto schema = dir_ / "DS/SchemaManager.json";
  std::filesystem::rename(schema, dir_ / "kept.json");
  // Without the schema file, Show still succeeds and fills the lists. It shows one message
  // starting 模块初始化出错！, and RebuildGrid succeeds with no fields and no columns.
  const ShowResult shown = book.Show();
  EXPECT_TRUE(shown.first);
  EXPECT_TRUE(shown.fill_lists);  // the code tables load without the schema
  EXPECT_FALSE(book.State().LedgerSchema.has_value());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("模块初始化出错！", 0), 0u) << Messages()[0];
  EXPECT_TRUE(book.RebuildGrid());
  EXPECT_TRUE(book.table.Fields().empty());
  EXPECT_TRUE(book.grid.columns.empty());

  std::filesystem::rename(dir_ / "kept.json", schema);
  // Once the file is back, the next Show loads the schema and the grid is rebuilt with bz first.
  // No further message is added.
  EXPECT_TRUE(book.Show().first);
  ASSERT_TRUE(book.State().LedgerSchema.has_value());
  ASSERT_TRUE(book.RebuildGrid());
  ASSERT_FALSE(book.grid.columns.empty());
  EXPECT_EQ(book.grid.columns.front().schema.field, "bz");
  EXPECT_EQ(book.table.Fields().size(), book_.table.Fields().size());
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(LedgerBookTest, FailingCodeTableLeavesTheEntryListsEmpty) {
  LedgerBook& book = book_under_test_;
  // Without DM_GY_ZSZM, Show reports CodeTableError(2) and fill_lists false, but the schema and
  // the quarter are still set.
  Exec("DROP TABLE DM_GY_ZSZM");
  const ShowResult shown = book.Show();
  EXPECT_TRUE(shown.first);
  EXPECT_FALSE(shown.fill_lists);
  EXPECT_TRUE(book.State().LedgerSchema.has_value());
  EXPECT_EQ(book.State().QuarterEnd, "2023-03-31");
  EXPECT_EQ(Messages(), std::vector<std::string>{CodeTableError(2)});
  // The grid's 子目 column needs query B as well: the grid says so once more.
  EXPECT_FALSE(book.RebuildGrid());
  EXPECT_EQ(Messages().back(), CodeTableError(2));
}

// The zszm_dm key list depends on the session's org chain. With the default chain it includes
// 101110201, and with 13303000000 it is empty.
TEST_F(LedgerBookTest, GridOffersTheSubItemsOfTheSessionAuthorities) {
  LedgerBook& book = book_under_test_;
  book.Show();
  ASSERT_TRUE(book.RebuildGrid());
  const LedgerColumn* sub_items = book.grid.Column("zszm_dm");
  ASSERT_NE(sub_items, nullptr);
  EXPECT_TRUE(book.grid.InKeyList("zszm_dm", "101110201"));
  bureau::Session().SetOrgChain({"13303000000"});  // a chain whose offices list no 子目
  ASSERT_TRUE(book.RebuildGrid());
  EXPECT_TRUE(book.grid.Column("zszm_dm")->schema.key_list.empty());
}

struct AuthorityCase {
  const char* name;
  std::vector<std::string> chain;
  const char* own;
  std::vector<std::string> expected;
};

// Checked case by case: a non-empty chain is returned as is, whatever the own office is. The own
// office is used only when the chain is empty. With neither, the result is empty.
TEST_F(LedgerBookTest, AuthoritiesComeFromTheChainOrTheOwnOffice) {
  const AuthorityCase cases[] = {
      {"chain", {"13301020000", "13301000000"}, "13301020000", {"13301020000", "13301000000"}},
      {"chain alone", {"13301020000"}, "", {"13301020000"}},
      {"own office", {}, "13301020000", {"13301020000"}},
      {"nothing", {}, "", {}},
  };
  for (const AuthorityCase& c : cases) {
    SCOPED_TRACE(c.name);
    bureau::TRNsrxx e = bureau::Session().Enterprise();
    e.swjgdm = c.own;
    bureau::Session().SetEnterprise(e);
    bureau::Session().SetOrgChain(c.chain);
    EXPECT_EQ(SessionAuthorities(), c.expected);
  }
}

// RecognizedStampItems follows jsTaxTypes, and with an empty array there are none.
TEST_F(LedgerBookTest, RecognisedItemsFollowTheTaxTypes) {
  EXPECT_EQ(RecognizedStampItems(), (std::vector<std::string>{"101110200", "101110104"}));
  EXPECT_TRUE(bureau::Session().Shared()->jsStampItems->contains("zspmxx"));
  bureau::Session().Shared()->jsTaxTypes = Json::array();
  EXPECT_TRUE(RecognizedStampItems().empty());
}

TEST_F(LedgerBookTest, SavedEntryCarriesTheEnterpriseAndTheClock) {
  LedgerBook& book = book_under_test_;
  book.Show();
  EntryForm form = NewEntryForm("2023-02-15");
  std::string focus;
  // An empty form is refused. focus names the first missing field, yspzmc, and one message
  // starting 请输入 is shown.
  EXPECT_FALSE(book.SaveEntry(form, &focus));
  EXPECT_EQ(focus, "yspzmc");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("请输入", 0), 0u) << Messages()[0];

  form.Find("yspzmc")->value = "采购合同";
  form.Find("zspm_dm")->value = "101110103";
  form.Find("jsjehjs")->value = "300";
  ASSERT_TRUE(book.SaveEntry(form, &focus));
  EXPECT_EQ(focus, "");
  EXPECT_EQ(Messages().back(), "保存成功！");
  const auto rows = Rows("select nsrdzdah,nsrsbh,tbrq,czlx,yspzmc from SB_CXS_YHSLFSYXX");
  ASSERT_EQ(rows.size(), 1u);
  // The saved row takes nsrdzdah and nsrsbh from the enterprise, tbrq from the fixed clock, and
  // czlx "1".
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{kDjxh, kShxydm, "2023-02-15 09:30:00", "1", "采购合同"}));

  ASSERT_TRUE(book.RebuildGrid());
  ASSERT_TRUE(book.Query({true, true, true, true}));
  ASSERT_EQ(book.table.RecordCount(), 1);
  EntryForm copy = NewEntryForm("2023-02-15");
  // After a query finds the saved row, CopyCurrentRow copies its yspzmc and zspm_dm into a fresh
  // form.
  ASSERT_TRUE(book.CopyCurrentRow(&copy));
  EXPECT_EQ(copy.Value("yspzmc"), "采购合同");
  EXPECT_EQ(copy.Value("zspm_dm"), "101110103");
}

}  // namespace
}  // namespace mbtq::ledger
