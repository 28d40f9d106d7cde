/*
 * Checks the UI port: parsing of pipe-separated file filters, the global Ui() when no window
 * system is installed, and FakeUi, which answers dialogs from a queue of paths and records each
 * request.
 */
#include "core/base/ui_port.h"

#include <gtest/gtest.h>

#include "fake_ui.h"

namespace mbtq::base {
namespace {

using Patterns = std::vector<std::string>;

// Captions and pattern lists alternate, separated by |. Patterns are split on ; and trimmed, and
// empty patterns are dropped. A caption with no patterns, or a trailing caption without a pair,
// yields no filter.
TEST(UiPortTest, FileFiltersReadAsTheWindowsWriteThem) {
  const struct {
    const char* text;
    std::vector<FileFilter> filters;
  } cases[] = {
      {"", {}},
      {"  ", {}},
      {"*.xlsx|*.xlsx", {{"*.xlsx", Patterns{"*.xlsx"}}}},
      {"印花税台账|*.xlsx", {{"印花税台账", Patterns{"*.xlsx"}}}},
      {"备份文件|*.bk", {{"备份文件", Patterns{"*.bk"}}}},
      {"表格|*.xlsx;*.xls|所有文件|*.*",
       {{"表格", Patterns{"*.xlsx", "*.xls"}}, {"所有文件", Patterns{"*.*"}}}},
      {"表格| *.xlsx ; ;*.xls", {{"表格", Patterns{"*.xlsx", "*.xls"}}}},
      {"只有标题", {}},
      {"空|", {}},
      {"甲|*.a|乙", {{"甲", Patterns{"*.a"}}}},
  };
  for (const auto& c : cases) {
    const std::vector<FileFilter> got = ParseFileFilters(c.text);
    ASSERT_EQ(got.size(), c.filters.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].caption, c.filters[i].caption) << c.text;
      EXPECT_EQ(got[i].patterns, c.filters[i].patterns) << c.text;
    }
  }
}

TEST(UiPortTest, WithoutAWindowSystemDialogsAreCancelled) {
  // SetUi returns the port it replaces, so it can be put back. With nullptr installed, every
  // dialog reports cancellation as an empty path.
  UiPort* previous = SetUi(nullptr);
  EXPECT_EQ(Ui().BrowseForFolder(nullptr, "请选择路径", "/tmp"), std::filesystem::path());
  EXPECT_EQ(Ui().ChooseOpenFile(nullptr, {"", "印花税台账|*.xlsx", ""}), std::filesystem::path());
  EXPECT_EQ(Ui().ChooseSaveFile(nullptr, {"", "*.xlsx|*.xlsx", "房源.xlsx"}),
            std::filesystem::path());
  Ui().ForceForeground(nullptr);
  // Restoring the previous port keeps later tests on the port they started with.
  SetUi(previous);
}

TEST(UiPortTest, TheFakeAnswersDialogsFromItsScriptAndRecordsThem) {
  // The calls below go through Ui() rather than ui, so constructing the fake installs it.
  test::FakeUi ui;
  int window = 0;
  ui.QueueChosenPath("/data/导出");
  // An empty queued path stands for a cancelled dialog.
  ui.QueueChosenPath("");
  ui.QueueChosenPath("/data/台账.xlsx");
  EXPECT_EQ(Ui().BrowseForFolder(&window, "请选择路径", "D:"), "/data/导出");
  EXPECT_EQ(Ui().ChooseOpenFile(nullptr, {"", "印花税台账|*.xlsx", ""}), "");
  EXPECT_EQ(Ui().ChooseSaveFile(&window, {"保存", "*.xlsx|*.xlsx", "房源信息采集"}),
            "/data/台账.xlsx");
  // Once the queue is used up, the fake answers with an empty path but still records the request.
  EXPECT_EQ(Ui().ChooseOpenFile(nullptr, {"", "备份文件|*.bk", ""}), "");  // script used up
  Ui().ForceForeground(&window);

  using Kind = test::FakeUi::DialogKind;
  const auto dialogs = ui.dialogs();
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[0].kind, Kind::kFolder);
  EXPECT_EQ(dialogs[0].owner, &window);
  EXPECT_EQ(dialogs[0].request.title, "请选择路径");
  EXPECT_EQ(dialogs[0].request.initial, "D:");
  EXPECT_EQ(dialogs[1].kind, Kind::kOpenFile);
  EXPECT_EQ(dialogs[1].request.filter, "印花税台账|*.xlsx");
  EXPECT_EQ(dialogs[2].kind, Kind::kSaveFile);
  EXPECT_EQ(dialogs[2].request.title, "保存");
  EXPECT_EQ(dialogs[2].request.initial, "房源信息采集");
  EXPECT_EQ(dialogs[3].request.filter, "备份文件|*.bk");
  // ForceForeground calls are recorded apart from dialogs.
  EXPECT_EQ(ui.foregrounds(), std::vector<WindowRef>{&window});
}

}  // namespace
}  // namespace mbtq::base
