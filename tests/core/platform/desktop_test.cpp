/*
 * Tests ShowInExplorer and OpenInBrowser with the launcher replaced by a lambda that records each
 * argv and can be made to fail. Passing an empty function in TearDown puts the default launcher
 * back. FakeUi collects the message boxes the calls raise, so the tests can check which failures
 * are reported to the user.
 */
#include "core/platform/desktop.h"

#include <gtest/gtest.h>

#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;

// Records what would be started instead of starting xdg-open.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error text is filled in only when launch_ok_ is false, the same value the lambda
    // returns.
    SetDesktopLauncher([this](const std::vector<std::string>& argv, std::string* error) {
      started_.push_back(argv);
      if (!launch_ok_) *error = "No such file or directory";
      return launch_ok_;
    });
  }
  void TearDown() override { SetDesktopLauncher({}); }

  std::vector<std::vector<std::string>> started_;
  bool launch_ok_ = true;
  test::FakeUi ui_;
};

// A file opens its containing folder, and a folder opens itself. A missing or empty path returns
// false without starting anything.
TEST_F(DesktopTest, ShowInExplorerOpensTheFolder) {
  test::TempDir temp;
  test::WriteFile(temp / "sub" / "save.xlsx", "x");
  struct Case {
    fs::path path;
    bool result;
    std::vector<std::vector<std::string>> started;
  } cases[] = {
      {temp / "sub" / "save.xlsx", true, {{"xdg-open", (temp / "sub").string()}}},
      {temp / "sub", true, {{"xdg-open", (temp / "sub").string()}}},
      {temp / "missing.txt", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    started_.clear();
    EXPECT_EQ(ShowInExplorer(c.path), c.result) << c.path;
    EXPECT_EQ(started_, c.started) << c.path;
  }
}

// A launch failure here only returns false and shows no message box.
TEST_F(DesktopTest, ShowInExplorerFailsWhenNothingStarts) {
  test::TempDir temp;
  launch_ok_ = false;
  EXPECT_FALSE(ShowInExplorer(temp.path()));
  EXPECT_TRUE(ui_.messages().empty());
}

// The URL reaches the launcher as one unchanged argument, including its quotes, space and
// ampersand. An upper-case scheme is accepted.
TEST_F(DesktopTest, OpenInBrowserHandsTheUrlOver) {
  const std::string url = "https://127.0.0.1:8443/help?a=1&b='x y'";
  EXPECT_TRUE(OpenInBrowser(url, false));
  EXPECT_TRUE(OpenInBrowser("HTTP://example.test/", true));
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[0], (std::vector<std::string>{"xdg-open", url}));
  EXPECT_TRUE(ui_.messages().empty());
}

// Every case must raise exactly one message box with this caption and a text ending in the
// fallback notice. Inputs that are not web addresses never reach the launcher.
TEST_F(DesktopTest, OpenInBrowserTellsTheClerkOnFailure) {
  struct Case {
    const char* url;
    bool launch_ok;
    size_t started;
  } cases[] = {
      {"https://127.0.0.1/", false, 1},  // xdg-open did not start
      {"/etc/passwd", true, 0},          // not a web address: never handed over
      {"--help", true, 0},
      {"", true, 0},
  };
  for (const Case& c : cases) {
    // A FakeUi local to the case lets the test count only that case's messages.
    test::FakeUi ui;
    started_.clear();
    launch_ok_ = c.launch_ok;
    EXPECT_FALSE(OpenInBrowser(c.url, false)) << c.url;
    EXPECT_EQ(started_.size(), c.started) << c.url;
    ASSERT_EQ(ui.messages().size(), 1u) << c.url;
    const base::MsgBox box = ui.messages()[0].box;
    EXPECT_EQ(box.caption, "系统提示");
    EXPECT_TRUE(box.text.ends_with("默认浏览器打开失败，将尝试使用IE打开！")) << box.text;
  }
}

}  // namespace
}  // namespace mbtq::platform
