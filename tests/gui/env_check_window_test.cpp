#include "gui/start/env_check_window.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/platform/paths.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/wait_window.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {
namespace fs = std::filesystem;

TEST(EnvCheckWindowTest, ProgressTextsChangeWhileTheStartProgramRuns) {
  test::App();
  test::TempDir dir;
  // The start program runs until the test has seen the dots grow; it gives up by itself after
  // a minute, so that a window that never ticks fails instead of hanging.
  const fs::path go = dir / "go";
  auto helper = dir / platform::NativeName("ExeUp.exe");
  test::WriteFile(helper, "#!/bin/sh\nn=0\nwhile [ ! -e '" + go.string() +
                              "' ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n+1)); done\n");
  fs::permissions(helper, fs::perms::owner_all);
  test::WriteFile(dir / platform::NativeName("Kestup_new.exe"), "new");

  TF_ts window(dir.path(), dir.path());
  auto* ticks = window.findChild<QTimer*>("Timer1");
  ASSERT_NE(ticks, nullptr);
  // The texts follow the ticks, not the clock; connected after the window's own handler, the
  // probe sees the text of every tick.
  ticks->setInterval(10);
  const QStringList dots = {QString::fromUtf8("正在更新数据库."),
                            QString::fromUtf8("正在更新数据库.."),
                            QString::fromUtf8("正在更新数据库...")};
  QStringList texts;
  QObject::connect(ticks, &QTimer::timeout, &window, [&] {
    const QString text = window.lbl_ts()->text();
    if (texts.isEmpty() || texts.back() != text) texts << text;
    const bool all_seen =
        std::all_of(dots.begin(), dots.end(), [&](const QString& d) { return texts.contains(d); });
    if (all_seen && !fs::exists(go)) test::WriteFile(go, "");
  });
  window.exec();  // the worker closes it

  EXPECT_TRUE(fs::exists(go)) << texts.join("|").toStdString();
  EXPECT_TRUE(bureau::Session().Flags().EnvCheckPassed);
  EXPECT_TRUE(fs::exists(dir / platform::NativeName("Kestup.exe")));
  EXPECT_FALSE(fs::exists(dir / platform::NativeName("Kestup_new.exe")));
  // While the program runs, each tick adds a dot, up to three, then starts again at one.
  const qsizetype first = texts.indexOf(dots[0]);
  ASSERT_GE(first, 0) << texts.join("|").toStdString();
  for (qsizetype i = first; i < texts.size() && texts[i].startsWith(dots[0]); ++i) {
    EXPECT_EQ(texts[i], dots[(i - first) % 3]) << texts.join("|").toStdString();
  }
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
