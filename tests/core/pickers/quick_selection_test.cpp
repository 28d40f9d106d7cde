/*
 * Checks the quick-selection window, which offers three tabs for filling a workbook. The tabs hold
 * cached drafts under basedir/period/temp, submitted copies in period folders that hold save.xlsx,
 * and the sources of the current form. Calls run in order: SetInfo reads the filter JSON, Shown
 * starts a showing, PageInit fills a tab once per showing, and Confirm returns a notice. The
 * notice restores a file, sends records, or maps earlier rows into jsChosenSources; otherwise
 * Confirm returns nothing, usually after a message. The fixture drives the global session and
 * gives files fixed write times so ordering is repeatable.
 */
#include "core/pickers/quick_selection.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::pickers {
namespace {

using base::Json;
using base::NoticeCode;
namespace fs = std::filesystem;

class QuickSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bureau::Session().CreateSharedObjects();
    // The menu attributes are item code, form code, period start and period end. The period texts
    // name the folder the window looks in.
    bureau::Session().SetMenuAttrs({"hbssycj", "hbszcjsb", "2025-01-01", "2025-03-31"});
    basedir_ = dir_.path() / "saved" / "噪声计算";
  }
  // The session is shared by every test, so it is reset after each one.
  void TearDown() override { bureau::Session().Reset(); }

  // A noise source (category N, method 1) valid from 2020 to 2099, so the hbszcjsb form keeps it.
  // The "0" member repeats the source number.
  static Json Source(const char* id, const char* number, const char* outlet) {
    return Json{{"唯一编号", id},           {"税源编号", number},
                {"污染物类别", "N"},        {"排放量计算方法", "1"},
                {"有效期起", "2020-01-01"}, {"有效期止", "2099-12-31"},
                {"排放口名称", outlet},     {"0", number}};
  }

  // The info text that SetInfo reads; basedir points into the test's temporary folder.
  std::string Filter(const char* sbxmdm = "hbssycj", const char* sbbddm = "hbszcjsb") const {
    return Json{
        {"quick", "true"}, {"sbxmdm", sbxmdm}, {"sbbddm", sbbddm}, {"basedir", basedir_.string()}}
        .dump();
  }

  // A file with its last write `minutes` after a fixed hour.
  static void Touch(const fs::path& path, int minutes) {
    test::WriteFile(path, "x");
    SetTime(path, minutes);
  }
  static void SetTime(const fs::path& path, int minutes) {
    // Times count from 2025-02-03 09:00, so 50 minutes shows as 2025-02-03 09:50:00.
    const auto when = base::FromCivil({2025, 2, 3, 9, 0, 0}) + std::chrono::minutes(minutes);
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
  }

  // A submitted environmental workbook: rows from the 5th, month in column 2, the source's
  // record in the hidden column.
  static void SaveEnvRows(const fs::path& file,
                          const std::vector<std::pair<const char*, int>>& rows) {
    fs::create_directories(file.parent_path());
    sheet::Workbook book;
    sheet::Sheet* s = book.AddSheet("噪声");
    for (size_t i = 0; i < rows.size(); ++i) {
      // Row index 4 is the fifth row, and column 1 holds the month as a number.
      const int row = 4 + static_cast<int>(i);
      s->SetText(row, 0, rows[i].first);
      s->SetNumber(row, 1, rows[i].second);
      s->SetText(row, bureau::HiddenInfoColumn, Json{{"唯一编号", rows[i].first}}.dump());
    }
    std::string error;
    ASSERT_TRUE(sheet::SaveXlsx(book, file, &error)) << error;
  }

  std::vector<std::string> Captions(const std::vector<HistoryCopy>& copies) const {
    std::vector<std::string> out;
    // Lists are compared by file or folder name; captions are checked separately.
    for (const HistoryCopy& copy : copies) out.push_back(copy.path.filename().string());
    return out;
  }

  std::string LastMessage() const {
    const auto shown = ui_.messages();
    return shown.empty() ? std::string() : shown.back().box.text;
  }

  test::TempDir dir_;
  test::FakeUi ui_;
  fs::path basedir_;
};

TEST_F(QuickSelectionTest, ListsAreNewestFirstByFileTimeNotByName) {
  // Only .xlsx files lying directly in temp count as drafts, in any letter case, so notes.txt and
  // the file in deeper are left out. Drafts are ordered by write time, newest first: a.XLSX (50
  // minutes), then the 09:00 draft (30), then the 10:00 draft (10).
  const fs::path temp = basedir_ / "2025-01-01_2025-03-31" / "temp";
  Touch(temp / "temp_20250203090000.xlsx", 30);
  Touch(temp / "temp_20250203100000.xlsx", 10);
  Touch(temp / "a.XLSX", 50);
  Touch(temp / "notes.txt", 60);
  Touch(temp / "deeper" / "temp_x.xlsx", 70);
  // Submitted copies are ordered by the period folder's own time, 40, then 20, then 5 minutes, not
  // by the period.
  for (const auto& [period, minutes] :
       std::vector<std::pair<const char*, int>>{{"2024-07-01_2024-09-30", 40},
                                                {"2024-10-01_2024-12-31", 5},
                                                {"2025-01-01_2025-03-31", 20}}) {
    Touch(basedir_ / period / "save.xlsx", 0);
    SetTime(basedir_ / period, minutes);
  }
  fs::create_directories(basedir_ / "2024-04-01_2024-06-30");  // no save.xlsx: not listed

  QuickSelection quick(nullptr);
  ASSERT_TRUE(quick.SetInfo(Filter()));
  quick.Shown();
  ASSERT_TRUE(quick.PageInit(QuickTab::kCached));
  EXPECT_FALSE(quick.PageInit(QuickTab::kCached));  // filled once per showing
  EXPECT_EQ(
      Captions(quick.Cached()),
      (std::vector<std::string>{"a.XLSX", "temp_20250203090000.xlsx", "temp_20250203100000.xlsx"}));
  // A draft's caption is its write time.
  EXPECT_EQ(quick.Cached()[0].caption, "2025-02-03 09:50:00");
  ASSERT_TRUE(quick.PageInit(QuickTab::kSubmitted));
  EXPECT_EQ(Captions(quick.Submitted()),
            (std::vector<std::string>{"2024-07-01_2024-09-30", "2025-01-01_2025-03-31",
                                      "2024-10-01_2024-12-31"}));
  // A submitted copy's caption is its folder name.
  EXPECT_EQ(quick.Submitted()[0].caption, "2024-07-01_2024-09-30");

  // A draft written later shows the next time the window is shown.
  Touch(temp / "temp_new.xlsx", 90);
  // The new draft stays unlisted until Shown starts a new showing and PageInit fills the tab
  // again.
  EXPECT_FALSE(quick.PageInit(QuickTab::kCached));
  quick.Shown();
  ASSERT_TRUE(quick.PageInit(QuickTab::kCached));
  EXPECT_EQ(quick.Cached()[0].path.filename(), "temp_new.xlsx");

  // Missing folders give empty lists.
  QuickSelection none(nullptr);
  // fcssycj has no sources tab, and a missing basedir leaves both file lists empty without
  // failing.
  none.SetInfo(R"({"sbxmdm":"fcssycj","basedir":")" + (dir_.path() / "nothing").string() + "\"}");
  none.Shown();
  none.PageInit(QuickTab::kCached);
  none.PageInit(QuickTab::kSubmitted);
  EXPECT_TRUE(none.Cached().empty());
  EXPECT_TRUE(none.Submitted().empty());
  EXPECT_FALSE(none.SourcesTabVisible());
}

TEST_F(QuickSelectionTest, PeriodsWithSlashesFindTheirDrafts) {
  // Slashes are dropped from the period texts to form the folder name, so 2025/01/01 to 2025/03/31
  // looks in 20250101_20250331.
  bureau::Session().SetMenuAttrs({"fcssycj", "", "2025/01/01", "2025/03/31"});
  Touch(basedir_ / "20250101_20250331" / "temp" / "temp_1.xlsx", 0);
  QuickSelection quick(nullptr);
  quick.SetInfo(Filter("fcssycj", ""));
  quick.Shown();
  quick.PageInit(QuickTab::kCached);
  ASSERT_EQ(quick.Cached().size(), 1u);
  // Confirming a draft returns its full path as the file to restore.
  const auto answer = quick.Confirm(QuickTab::kCached, 0, false);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, NoticeCode::kRestoreWorkbook);
  EXPECT_EQ(answer->text, (basedir_ / "20250101_20250331" / "temp" / "temp_1.xlsx").string());
}

TEST_F(QuickSelectionTest, SubmittedCopiesRestoreOrMapTheirRowsOntoThePeriod) {
  bureau::Session().Shared()->jsEnvSources =
      Json::array({Source("U1", "S001", "东厂界"), Source("U2", "S002", "西厂界")});
  // The earlier copy holds U1 for October and November, U9 with no source, and U2 for December.
  // Its folder is older, so the current period's copy is listed at index 0.
  SaveEnvRows(basedir_ / "2024-10-01_2024-12-31" / "save.xlsx",
              {{"U1", 10}, {"U1", 11}, {"U9", 11}, {"U2", 12}});
  SaveEnvRows(basedir_ / "2025-01-01_2025-03-31" / "save.xlsx", {{"U1", 1}});
  SetTime(basedir_ / "2024-10-01_2024-12-31", 10);
  SetTime(basedir_ / "2025-01-01_2025-03-31", 20);
  QuickSelection quick(nullptr);
  quick.SetInfo(Filter());
  quick.Shown();
  quick.PageInit(QuickTab::kSubmitted);
  ASSERT_EQ(quick.Submitted().size(), 2u);

  // The period's own copy is restored.
  auto answer = quick.Confirm(QuickTab::kSubmitted, 0, false);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, NoticeCode::kRestoreWorkbook);
  EXPECT_EQ(answer->text, (basedir_ / "2025-01-01_2025-03-31" / "save.xlsx").string());

  // An earlier period's rows land on this period's months.
  Json& chosen = bureau::Session().Shared()->jsChosenSources;
  // The stale entry shows that mapped rows replace jsChosenSources rather than being appended to
  // it.
  chosen = Json::array({"stale"});
  answer = quick.Confirm(QuickTab::kSubmitted, 1, false);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, NoticeCode::kChosenSourcesMapped);
  EXPECT_EQ(answer->text, "");
  // U9 finds no source and is dropped. The three-month shift from Oct–Dec onto Jan–Mar maps 10, 11
  // and 12 to 1, 2 and 3, in row order.
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(chosen[0]["Data"]["2"], "1");
  EXPECT_EQ(chosen[1]["Data"]["2"], "2");
  EXPECT_EQ(chosen[2]["Data"]["2"], "3");
  EXPECT_EQ(chosen[2]["SyInfo"]["唯一编号"], "U2");

  // With last month set, only the December row, now March, is kept, and it loses its month member.
  answer = quick.Confirm(QuickTab::kSubmitted, 1, true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, NoticeCode::kChosenSourcesLastMonth);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["SyInfo"]["唯一编号"], "U2");
  EXPECT_FALSE(chosen[0]["Data"].contains("2"));

  // No source matches any more: the message, and the window stays.
  bureau::Session().Shared()->jsEnvSources = Json::array({Source("U7", "S007", "")});
  quick.SetInfo(Filter());
  quick.Shown();
  quick.PageInit(QuickTab::kSubmitted);
  // With U7 as the only source, no row has a match, so Confirm returns nothing and jsChosenSources
  // is emptied.
  EXPECT_FALSE(quick.Confirm(QuickTab::kSubmitted, 1, false));
  EXPECT_EQ(LastMessage(), "未匹配到税源信息！");
  EXPECT_TRUE(chosen.empty());

  // A folder that lost its save.xlsx after listing does nothing.
  const size_t shown = ui_.messages().size();
  fs::remove(basedir_ / "2024-10-01_2024-12-31" / "save.xlsx");
  // The listing is not refreshed, so index 1 still points at that folder; Confirm returns nothing
  // and shows no message.
  EXPECT_FALSE(quick.Confirm(QuickTab::kSubmitted, 1, false));
  EXPECT_EQ(ui_.messages().size(), shown);

  // Outside hbssycj an earlier period's copy is restored as it is.
  bureau::Session().SetMenuAttrs({"fcssycj", "", "2025-01-01", "2025-03-31"});
  // Puts an earlier copy back for the next case.
  SaveEnvRows(basedir_ / "2024-10-01_2024-12-31" / "save.xlsx", {{"U1", 10}});
  SetTime(basedir_ / "2024-10-01_2024-12-31", 10);
  QuickSelection other(nullptr);
  other.SetInfo(Filter("fcssycj", ""));
  // Whether the sources tab shows is known from SetInfo alone, before any showing.
  EXPECT_FALSE(other.SourcesTabVisible());
  other.Shown();
  other.PageInit(QuickTab::kSubmitted);
  // Outside hbssycj, the earlier copy is restored rather than mapped, even with last month set.
  answer = other.Confirm(QuickTab::kSubmitted, 1, true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, NoticeCode::kRestoreWorkbook);
  EXPECT_EQ(answer->text, (basedir_ / "2024-10-01_2024-12-31" / "save.xlsx").string());
}

TEST_F(QuickSelectionTest, NothingChosenOnAnyTabAsksToChoose) {
  bureau::Session().Shared()->jsEnvSources = Json::array({Source("U1", "S001", "")});
  QuickSelection quick(nullptr);
  quick.SetInfo(Filter());
  quick.Shown();
  // All three tabs are filled, so Confirm works on each tab's list.
  for (QuickTab tab : {QuickTab::kCached, QuickTab::kSubmitted, QuickTab::kSources})
    quick.PageInit(tab);
  quick.CheckAll();  // the first click clears the checks
  for (QuickTab tab : {QuickTab::kCached, QuickTab::kSubmitted, QuickTab::kSources}) {
    const size_t before = ui_.messages().size();
    // Index -1 picks no row, and with no source checked, every tab shows the same single message
    // and returns nothing.
    EXPECT_FALSE(quick.Confirm(tab, -1, false));
    ASSERT_EQ(ui_.messages().size(), before + 1);
    EXPECT_EQ(LastMessage(), "请选择税源信息！");
  }
  quick.CheckAll();
  EXPECT_TRUE(quick.Checked(0));
  // Checked sources alone are enough for the sources tab to confirm with index -1.
  EXPECT_TRUE(quick.Confirm(QuickTab::kSources, -1, false));
}

TEST_F(QuickSelectionTest, SortingReordersTheRecordsSentAndIsKeptForTheRun) {
  bureau::Session().Shared()->jsEnvSources =
      Json::array({Source("U1", "S002", "b西"), Source("U2", "s001", "C北"),
                   Source("U3", "S003", "a东"), Source("W", "X", "")});
  // Category W is not taken by the hbszcjsb form, so three sources are listed.
  bureau::Session().Shared()->jsEnvSources[3]["污染物类别"] = "W";  // not a noise source
  QuickSelection quick(nullptr);
  quick.SetInfo(Filter());
  ASSERT_TRUE(quick.SourcesTabVisible());
  quick.Shown();
  quick.PageInit(QuickTab::kSources);
  ASSERT_EQ(quick.SourceCount(), 3u);
  // Header and SourceTexts indices share numbering: 1 is the source number and 8 the outlet name.
  EXPECT_EQ(quick.Columns().size(), 8u);
  EXPECT_EQ(quick.SourceTexts(0)[1], "S002");
  const auto ids = [&] {
    // The records sent are the checked ones in display order, as a JSON array in the notice text.
    const auto answer = quick.Confirm(QuickTab::kSources, -1, false);
    std::vector<std::string> out;
    if (!answer || answer->code != NoticeCode::kSourceRecords) return out;
    for (const Json& record : Json::parse(answer->text)) out.push_back(record["唯一编号"]);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"U1", "U2", "U3"}));
  quick.HeaderClicked(1);  // 排放口税源编号, ascending, case aside
  // s001 sorts before S002 because case is ignored, and a second click on the same header reverses
  // the order.
  EXPECT_EQ(ids(), (std::vector<std::string>{"U2", "U1", "U3"}));
  quick.HeaderClicked(1);
  EXPECT_EQ(ids(), (std::vector<std::string>{"U3", "U1", "U2"}));
  quick.HeaderClicked(8);  // 排放口名称
  // Ascending by outlet name with case ignored: a东, b西, C北.
  EXPECT_EQ(ids(), (std::vector<std::string>{"U3", "U1", "U2"}));
  // Row 1 in the current display order is U1, so unchecking it leaves U3 and U2.
  quick.SetChecked(1, false);
  EXPECT_EQ(ids(), (std::vector<std::string>{"U3", "U2"}));

  // The next window starts in the order the clerk left.
  QuickSelection next(nullptr);
  next.SetInfo(Filter());
  next.Shown();
  next.PageInit(QuickTab::kSources);
  // Row 0 is a东 and row 2 is C北, the ascending outlet order, which the session holds as column 8
  // and direction 1.
  EXPECT_EQ(next.SourceTexts(0)[8], "a东");
  EXPECT_EQ(next.SourceTexts(2)[8], "C北");
  EXPECT_EQ(bureau::Session().QuickSourceSort().column, 8);
  EXPECT_EQ(bureau::Session().QuickSourceSort().direction, 1);
}

TEST_F(QuickSelectionTest, DraftsAreDeletedOneByOneOrAll) {
  const fs::path temp = basedir_ / "2025-01-01_2025-03-31" / "temp";
  Touch(temp / "temp_1.xlsx", 1);
  Touch(temp / "temp_2.xlsx", 2);
  Touch(temp / "temp_3.xlsx", 3);
  // keep.txt is not a draft, so three rows are listed, newest first.
  Touch(temp / "keep.txt", 4);
  QuickSelection quick(nullptr);
  quick.SetInfo(Filter("fcssycj", ""));
  quick.Shown();
  quick.PageInit(QuickTab::kCached);
  ASSERT_EQ(quick.Cached().size(), 3u);
  // Row 0 is the newest draft, temp_3, and deleting it removes both the file and its row.
  ASSERT_TRUE(quick.DeleteCached(0));
  EXPECT_FALSE(fs::exists(temp / "temp_3.xlsx"));
  EXPECT_EQ(Captions(quick.Cached()), (std::vector<std::string>{"temp_2.xlsx", "temp_1.xlsx"}));
  // A draft that cannot be deleted keeps its row; the reason is shown.
  fs::remove(temp / "temp_2.xlsx");
  // A folder at the draft's path makes its removal fail.
  test::WriteFile(temp / "temp_2.xlsx" / "inside", "a folder now");
  EXPECT_FALSE(quick.DeleteCached(0));
  // The message starts with the internal-error text and then appends the reason.
  EXPECT_EQ(LastMessage().rfind("系统内部异常！", 0), 0u) << LastMessage();
  EXPECT_GT(LastMessage().size(), std::string("系统内部异常！").size());
  EXPECT_EQ(quick.Cached().size(), 2u);
  fs::remove_all(temp / "temp_2.xlsx");
  // All drafts go, other files stay, and the list is filled again.
  Touch(temp / "temp_4.xlsx", 5);
  // ClearCached removes every .xlsx draft in the folder, including temp_4 written after the
  // listing, and then lists the folder again.
  quick.ClearCached();
  EXPECT_TRUE(quick.Cached().empty());
  EXPECT_TRUE(fs::exists(temp / "keep.txt"));
  EXPECT_FALSE(fs::exists(temp / "temp_4.xlsx"));
}

}  // namespace
}  // namespace mbtq::pickers
