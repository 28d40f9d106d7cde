#include "gui/start/env_check_window.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>

#include "core/bureau/session.h"
#include "core/platform/paths.h"
#include "gui/kit/launcher/form_result_event.h"
#include "gui/kit/wait_window.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {
namespace fs = std::filesystem;

TEST(EnvCheckWindowTest, ProgressTextsChangeWhileTheStartProgramRuns) {
  test::App();
  test::TempDir dir;
  auto helper = dir / platform::NativeName("ExeUp.exe");
  test::WriteFile(helper, "#!/bin/sh\nsleep 2.0\n");
  fs::permissions(helper, fs::perms::owner_all);
  test::WriteFile(dir / platform::NativeName("Kestup_new.exe"), "new");

  TF_ts window(dir.path(), dir.path());
  QStringList texts;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QString text = window.lbl_ts()->text();
    if (texts.isEmpty() || texts.back() != text) texts << text;
  });
  probe.start(50);
  window.exec();  // the worker closes it
  probe.stop();

  EXPECT_TRUE(bureau::Session().Flags().EnvCheckPassed);
  EXPECT_TRUE(fs::exists(dir / platform::NativeName("Kestup.exe")));
  EXPECT_FALSE(fs::exists(dir / platform::NativeName("Kestup_new.exe")));
  // Dots grow one, two, three every half second while the helper sleeps.
  EXPECT_GE(texts.size(), 3) << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("正在更新数据库.")));
  EXPECT_TRUE(texts.contains(QString::fromUtf8("正在更新数据库..")));
  TFrmWait_show::ShowWaitMsg({});
}

TEST(EnvCheckWindowTest, NoticeCodeOneMarksTheUpdateCheckAnswered) {
  test::App();
  test::TempDir dir;
  TF_ts window(dir.path(), dir.path());
  EXPECT_FALSE(window.b_update_end());
  FormResultEvent notice(base::NoticeCode::kUpdateEnded, "continue");
  QCoreApplication::sendEvent(&window, &notice);
  EXPECT_TRUE(window.b_update_end());
  EXPECT_FALSE(bureau::Session().Flags().terminating);
}

}  // namespace
}  // namespace mbtq::gui
