/*
 * Tests saving the house-listing workbook through a save dialog: a chosen path gets ".xlsx"
 * appended unless it already ends in that extension in any case, the success message asks whether
 * to open the folder, and only a yes answer launches the desktop on that folder. It also covers a
 * cancelled dialog, a folder that cannot be written, and telling the house-listing template apart
 * from the land template. The fixture swaps the desktop launcher for a recorder and the fake UI
 * supplies queued paths and answers.
 */
#include "core/workbook/copies/house_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/desktop.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;

class HouseListingTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    // Replaces the desktop launcher with one that records its last argument and reports success,
    // so no real program starts; TearDown puts the previous launcher back.
    previous_ =
        platform::SetDesktopLauncher([this](const std::vector<std::string>& argv, std::string*) {
          launched_.push_back(argv.back());
          return true;
        });
  }
  void TearDown() override {
    platform::SetDesktopLauncher(previous_);
    ReportFixture::TearDown();
  }
  platform::DesktopLauncher previous_;
  std::vector<std::string> launched_;
};

TEST_F(HouseListingTest, TheWorkbookIsSavedWhereTheClerkChoosesAndItsFolderShown) {
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "tdzzsfyxx"));
  EXPECT_TRUE(IsHouseListing(book));
  // Text written at sheet 0, zero-based row 2, column 1, and read back from every saved file to
  // prove the content was written.
  ASSERT_TRUE(book.WriteCell(0, 2, 1, sheet::CellValue::Text("YS2026-001")));
  fs::create_directories(dir_ / "out");  // a save dialog offers existing folders only
  struct Case {
    fs::path chosen;
    base::MsgAnswer answer;
    fs::path written;
    bool shown;
  };
  // ".XLSX" is kept as typed, while ".xls" counts as no extension and gets ".xlsx" appended.
  const Case cases[] = {
      {dir_ / "out" / "清单", base::MsgAnswer::kYes, dir_ / "out" / "清单.xlsx", true},
      {dir_ / "out" / "清单.XLSX", base::MsgAnswer::kNo, dir_ / "out" / "清单.XLSX", false},
      {dir_ / "out" / "list.xls", base::MsgAnswer::kNo, dir_ / "out" / "list.xls.xlsx", false},
  };
  for (const Case& c : cases) {
    launched_.clear();
    ui_.QueueChosenPath(c.chosen);
    ui_.QueueAnswer(c.answer);
    ASSERT_TRUE(SaveHouseListing(book)) << c.chosen;
    EXPECT_EQ(Messages().back(),
              "已成功保存为 " + c.written.string() + "。\r\n是否打开对应文件夹？");
    std::string error;
    auto saved = sheet::LoadXlsx(c.written, &error);
    ASSERT_NE(saved, nullptr) << error;
    EXPECT_EQ(saved->GetSheet(0).DisplayText(2, 1), "YS2026-001");
    EXPECT_EQ(launched_, c.shown ? std::vector<std::string>{(dir_ / "out").string()}
                                 : std::vector<std::string>{});
  }
  // The last dialog must be a save-file dialog with an xlsx filter and the function title as the
  // suggested name.
  const auto dialog = ui_.dialogs().back();
  EXPECT_EQ(dialog.kind, test::FakeUi::DialogKind::kSaveFile);
  EXPECT_EQ(dialog.request.filter, "*.xlsx|*.xlsx");
  EXPECT_EQ(dialog.request.initial, fs::path("房源信息采集"));

  // Cancelled: nothing written, nothing asked.
  const size_t shown = Messages().size();
  EXPECT_FALSE(SaveHouseListing(book));
  EXPECT_EQ(Messages().size(), shown);
  // A folder that cannot be written: the error, no file.
  test::WriteFile(dir_ / "blocked", "a file where a folder should be");
  ui_.QueueChosenPath(dir_ / "blocked" / "清单.xlsx");
  EXPECT_FALSE(SaveHouseListing(book));
  EXPECT_EQ(Messages().back().rfind("Err:", 0), 0u) << Messages().back();

  ReportBook land(nullptr, nullptr);
  ASSERT_TRUE(Open(land, "cztdsyssycj"));
  EXPECT_FALSE(IsHouseListing(land));
}

}  // namespace
}  // namespace mbtq::workbook
