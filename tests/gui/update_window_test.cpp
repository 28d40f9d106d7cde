/*
 * Tests the updater window TF_update, its update flow, and the SingleInstance guard. Each test
 * builds a window over a fresh updater folder inside a temporary root and configures it through
 * LocalConf.ini. The check timer runs at 1 ms, so retries finish quickly. Update answers and
 * packages come from a BureauSim process where a test needs a server. Tests that must not run the
 * exit steps on close or destruction turn them off with SetRunExitSteps(false).
 */
#include "gui/updater/update_window.h"
#include "core/base/json.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <thread>

#include "bureau_sim_process.h"
#include "core/base/ini_file.h"
#include "fake_ui.h"
#include "gui/updater/single_instance.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Records messages like the fake, but hands jobs to the Qt loop as the real port does.
class LoopUi : public test::FakeUi {
 public:
  // Queues each job on the Qt event loop instead of running it at once, so work posted from other
  // threads runs on the main thread, as it does with the real port.
  void PostToMain(std::function<void()> job) override {
    QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
  }
};

// Wraps the given lines in a [Config] section. Each line must end in "\r\n" to match the header's
// line ends.
void WriteConf(const fs::path& dir, const std::string& lines) {
  base::IniFile ini;
  ini.SetText("[Config]\r\n" + lines);
  ASSERT_TRUE(ini.SaveAs(dir / "LocalConf.ini"));
}

// Counts only lines equal to the whole text, so a line with extra words does not count.
int CountLines(QPlainTextEdit* memo, const QString& text) {
  return static_cast<int>(memo->toPlainText().split('\n').count(text));
}

class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    fs::create_directories(updater_);
  }
  std::unique_ptr<TF_update> Window() {
    auto window = std::make_unique<TF_update>(updater_, false);
    // A 1 ms check interval keeps the failure and retry cycle short.
    window->TmCheck()->setInterval(1);
    return window;
  }
  test::TempDir root_;
  // Files the tests put in root_, such as client, a.txt and the package, sit one level above this
  // folder. That is where the run command and package contents are expected.
  fs::path updater_ = root_ / "RERIZEZIZ";
  LoopUi ui_;
};

// Before show, the check timer is idle and the log panel is hidden, which keeps the window at its
// short 340-pixel height.
TEST_F(UpdateWindowTest, LayoutAtStart) {
  auto window = Window();
  window->SetRunExitSteps(false);
  EXPECT_EQ(window->width(), 431);
  EXPECT_EQ(window->height(), 340);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("升级程序"));
  EXPECT_EQ(window->lbl_ts()->text(), QString::fromUtf8("正在获取升级信息..."));
  EXPECT_TRUE(window->btn_up()->isHidden());
  EXPECT_EQ(window->btn_up()->text(), QString::fromUtf8("立即更新"));
  EXPECT_EQ(window->bt_close()->text(), QString::fromUtf8("关闭"));
  EXPECT_TRUE(window->pnl_log()->isHidden());
  EXPECT_TRUE(window->Memo1()->isReadOnly());
  EXPECT_EQ(window->Gauge_process()->height(), 19);
  EXPECT_EQ(window->TmCheck()->isActive(), false);
  EXPECT_EQ(window->Timer1()->interval(), 1000);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Without LocalConf.ini every check fails. The first failure is followed by ten retries, giving 11
// failure lines and 10 retry lines. After that the window stops, shows the log, grows from 340 to
// 540 pixels, and stays open.
TEST_F(UpdateWindowTest, NoConfigurationFailsElevenTimesAndStays) {
  auto window = Window();
  window->show();
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return CountLines(window->Memo1(), QString::fromUtf8("不存在升级配置文件")) == 11 &&
               window->flow().may_close() && !window->flow().busy();
      },
      20000));
  EXPECT_EQ(CountLines(window->Memo1(), QString::fromUtf8("不存在升级配置文件")), 11);
  EXPECT_EQ(CountLines(window->Memo1(), QString::fromUtf8("尝试重新检测。")), 10);
  EXPECT_EQ(window->lbl_ts()->text(), QString::fromUtf8("无法检测新版本！"));
  EXPECT_TRUE(window->log_shown());
  EXPECT_EQ(window->height(), 540);
  EXPECT_TRUE(window->isVisible());
  test::SaveShot(window.get(), "TF_update_error");
  // The installation folder was never read, so closing starts no client.
  EXPECT_TRUE(window->flow().run().install_dir.empty());
  window->SetRunExitSteps(false);
  window->close();
  EXPECT_FALSE(window->isVisible());
}

// ExitTime=5 sets the countdown to 5, and the 5 ms Timer1 runs it down until the window hides.
// Destroying the window then runs the exit steps: it starts RunExe from root_ and swaps Kestup_new
// into Kestup through a Ren_upexe.sh script that is removed afterwards.
TEST_F(UpdateWindowTest, LatestVersionClosesAfterExitTimeAndStartsTheClient) {
  const fs::path marker = root_ / "client-started";
  test::WriteFile(root_ / "client", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
  fs::permissions(root_ / "client", fs::perms::owner_all);
  // The FTP mode asks nothing: the installed version counts as the latest.
  WriteConf(updater_,
            "TransferMode=FTP\r\nFileServer=ftp://h/x\r\nExitTime=5\r\nRunExe=client\r\n");
  test::WriteFile(updater_ / "Kestup_new", "delivered");
  auto window = Window();
  window->Timer1()->setInterval(5);
  // The self-replacement waits for the updater process: here one that has already ended.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  window->SetUpdaterProcess("Kestup", ended);
  window->show();
  ASSERT_TRUE(test::WaitFor([&] { return !window->isVisible(); }, 10000));
  EXPECT_EQ(window->flow().countdown(), 5);
  EXPECT_EQ(window->lbl_ts()->text(), QString::fromUtf8("已经是最新版本！随后程序会自动退出！"));
  EXPECT_EQ(window->Gauge_process()->value(), window->Gauge_process()->maximum());
  window.reset();  // the exit steps
  EXPECT_TRUE(test::WaitFor([&] { return fs::exists(marker); }, 5000));
  EXPECT_TRUE(test::WaitFor([&] { return !fs::exists(updater_ / "Ren_upexe.sh"); }, 10000));
  EXPECT_EQ(test::ReadFile(updater_ / "Kestup"), "delivered");
  EXPECT_FALSE(fs::exists(updater_ / "Kestup_new"));
}

// Only the exact name bg.png, naming an image inside the updater folder, selects the Default page.
// A different case, a non-image file, a path leading outside, or an empty name all leave the New
// page showing.
TEST_F(UpdateWindowTest, BackgroundPicture) {
  struct Case {
    std::string name;
    bool picture;
  };
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString((updater_ / "bg.png").string())));
  test::WriteFile(updater_ / "bg.txt", "text");
  const Case cases[] = {
      {"bg.png", true}, {"BG.PNG", false}, {"bg.txt", false}, {"../bg.png", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConf(updater_, "background=" + c.name + "\r\n");
    auto window = Window();
    window->SetRunExitSteps(false);
    EXPECT_EQ(window->Notebook1()->currentWidget()->objectName(),
              c.picture ? QString("Default") : QString("New"));
  }
}

// Sizes are divided by 1024. For example, 2000000 / 1048576 = 1.907, shown as "1.91M", and 500000
// / 1024 = 488.28, shown in KB. Exactly 1048576 bytes still reads "1024.00KB".
TEST_F(UpdateWindowTest, SizeTexts) {
  EXPECT_EQ(update::SizeText(2000000), "1.91M");
  EXPECT_EQ(update::SizeText(500000), "488.28KB");
  EXPECT_EQ(update::SizeText(1048576), "1024.00KB");
}

TEST_F(UpdateWindowTest, ForcedUpdateCannotBeClosed) {
  test::BureauSim sim(true);
  ASSERT_TRUE(sim.ok());
  test::WriteFile(root_ / "pkg.zip", std::string(200000, 'z'));
  sim.Control("/__sim/update", Json{{"kind", "xml"},
                                    {"force", "Y"},
                                    {"describe", "强制更新"},
                                    {"package", (root_ / "pkg.zip").string()}});
  // 1000 bytes every 20 ms makes the 200000-byte package take about four seconds, so the download
  // is still running while closing is tried.
  sim.Fault(
      Json{{"path", "/packages/pkg.zip"}, {"kind", "slow"}, {"intervalMs", 20}, {"chunk", 1000}});
  WriteConf(updater_, "FileServer=" + sim.url() + "/update/check.do\r\nVersion=1.0\r\n");
  auto window = Window();
  window->SetRunExitSteps(false);
  window->show();
  ASSERT_TRUE(test::WaitFor(
      [&] { return window->lbl_ts()->text().startsWith(QString::fromUtf8("升级信息：强制更新")); },
      10000));
  EXPECT_FALSE(window->bt_close()->isEnabled());
  EXPECT_TRUE(window->btn_up()->isHidden());
  test::SaveShot(window.get(), "TF_update_downloading");
  // A forced update refuses to close. The refusal message goes to ui_, which records it instead of
  // showing a box.
  window->close();
  EXPECT_TRUE(window->isVisible());
  ASSERT_FALSE(ui_.messages().empty());
  EXPECT_EQ(ui_.messages().back().box.text, "正在升级请等待！");
  EXPECT_EQ(ui_.messages().back().box.caption, "系统提示");
  // Destroying the window during the transfer must still return.
  window.reset();  // mid-transfer: must not hang
}

TEST_F(UpdateWindowTest, OfferThenDownloadReplacesAndSucceeds) {
  test::BureauSim sim(true);
  ASSERT_TRUE(sim.ok());
  // A one-file package built by the tests' own zip tool.
  const fs::path staging = root_ / "staging";
  test::WriteFile(staging / "Files" / "a.txt", "new a");
  const std::string zip =
      "cd '" + staging.string() + "' && zip -q -r '" + (root_ / "pkg.zip").string() + "' Files";
  // Needs the zip command on the PATH. The archive holds Files/a.txt, whose contents replace
  // root_/a.txt after the update.
  ASSERT_EQ(std::system(zip.c_str()), 0);
  test::WriteFile(root_ / "a.txt", "old a");
  sim.Control("/__sim/update", Json{{"kind", "xml"},
                                    {"version", "1.1"},
                                    {"describe", "修复问题"},
                                    {"package", (root_ / "pkg.zip").string()}});
  WriteConf(updater_,
            "FileServer=" + sim.url() + "/update/check.do\r\nVersion=1.0\r\nExitTime=60\r\n");
  auto window = Window();
  window->SetRunExitSteps(false);
  window->show();
  ASSERT_TRUE(test::WaitFor([&] { return window->btn_up()->isVisible(); }, 10000));
  EXPECT_EQ(window->lbl_ts()->text(), QString::fromUtf8("更新内容：修复问题"));
  EXPECT_TRUE(window->bt_close()->isEnabled());
  test::SaveShot(window.get(), "TF_update_offered");
  window->btn_up()->click();
  // Timer1 starting marks the exit countdown after a successful upgrade. By then the file has been
  // replaced and Version rewritten to 1.1.
  ASSERT_TRUE(test::WaitFor([&] { return window->Timer1()->isActive(); }, 10000));
  EXPECT_EQ(window->lbl_ts()->text(), QString::fromUtf8("升级成功！随后程序会自动退出！"));
  EXPECT_EQ(test::ReadFile(root_ / "a.txt"), "new a");
  EXPECT_EQ(base::IniRead(updater_ / "LocalConf.ini", "Config", "Version"), "1.1");
  EXPECT_NE(window->Memo1()->toPlainText().indexOf(QString::fromUtf8("下载完成！")), -1);
  test::SaveShot(window.get(), "TF_update_success");
}

TEST_F(UpdateWindowTest, SecondInstanceRaisesTheFirst) {
  const QString name = QString("vexNQUPDATE-test-%1").arg(getpid());
  SingleInstance first(name);
  ASSERT_FALSE(first.AnotherRuns());
  ASSERT_TRUE(first.listening());
  QWidget window;
  window.showMinimized();
  first.SetWindow(&window);
  // Stays -1 until the other thread answers, which lets WaitFor tell an unanswered check from a
  // result.
  std::atomic<int> answer{-1};
  // The second instance runs on its own thread so the first can serve its connection on this one.
  std::thread second([&] {
    SingleInstance other(name);
    answer = other.AnotherRuns() ? 1 : 0;
  });
  test::WaitFor([&] { return answer >= 0; }, 10000);
  second.join();
  EXPECT_EQ(answer, 1);
  EXPECT_FALSE(window.isMinimized());
}

// A socket file that was bound but never listened on must not count as a running instance. The new
// instance must still manage to listen under the same name.
TEST_F(UpdateWindowTest, StaleSocketDoesNotBlock) {
  const QString name = QString("vexNQUPDATE-stale-%1").arg(getpid());
  // A socket file left by a crashed updater: bound, never listened on, never removed.
  const std::string path = (QDir::tempPath() + "/" + name).toStdString();
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf cuts the path to fit sun_path and always terminates it.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::exists(path));
  SingleInstance first(name);
  EXPECT_FALSE(first.AnotherRuns());
  EXPECT_TRUE(first.listening());
}

}  // namespace
}  // namespace mbtq::gui
