// A failed launch's record names the line of the failing step, not the reporting helper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "gui/kit/launcher/form_launcher.h"
#include "log_site.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {

TEST(FormLauncherLogSiteTest, RecordsNameTheFailingStep) {
  test::App();
  test::TempDir dir;
  base::StartProcessLogger(dir.path(), "test_gui");
  EXPECT_EQ(CreateFormByName("TfrmNowhere"), nullptr);
  const std::string log = base::FromAnsi(test::ReadFile(base::ProcessLogger()->CurrentFile()));
  base::StopProcessLogger();
  const std::vector<int> lines = test::LoggedLines(log, "form_launcher");
  ASSERT_EQ(lines.size(), 1u) << log;
  const std::string source =
      test::SourceLine("src/gui/kit/launcher/form_launcher.cpp", lines.front());
  EXPECT_THAT(source, testing::HasSubstr("Report(class_name")) << lines.front();
}

}  // namespace
}  // namespace mbtq::gui
