/*
 * Exercises the form launcher with two probe windows registered in SetUp and removed in TearDown.
 * ShowFormModal blocks in a modal loop, so each modal test first arms CloseModalWith, whose
 * polling timer runs inside that loop, looks at the window and ends it. The tests cover the JSON
 * arguments: funname and parm call a published method before or after showing, and WindowState,
 * formWidth, formHeight and formCaption size and title the window. They also cover reuse of owned
 * windows unless freed after the launch, the current and caller windows, and the notices delivered
 * through NotifyWindow and QtUiPort.
 */
#include "gui/kit/launcher/form_launcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "fake_ui.h"
#include "gui/demo/test_window.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_ui_port.h"
#include "gui/kit/window_ref.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {

// Turns a UTF-8 literal into a QString, so the Chinese literals compare correctly.
QString U(const char* text) { return QString::fromUtf8(text); }

// A work window for the tests: SetInfo answers as told and records what it was given; it
// publishes one more method and keeps the notices it receives.
class TfrmProbe : public QDialog, public Published {
  Q_OBJECT
 public:
  // Counts each construction in made, so the tests can tell a reused window from a new one. The
  // boxed panel lets a docked show be seen removing its frame.
  TfrmProbe() {
    auto* layout = new QVBoxLayout(this);
    panel_ = new QFrame(this);
    panel_->setFrameShape(QFrame::Box);
    panel_->setLineWidth(3);
    layout->addWidget(panel_);
    ++made;
  }
  // Records every filter it receives, even when it refuses, and answers with accept_info.
  bool SetInfo(const QString& sFilter) override {
    infos << sFilter;
    return accept_info;
  }
  // Q_INVOKABLE makes the method visible to CallPublished and to a funname of "Refresh" in the
  // launch JSON.
  Q_INVOKABLE bool Refresh(const QString& text) {
    refreshed << text;
    return true;
  }
  QFrame* panel() const { return panel_; }

  // These statics are shared by every probe and are reset in SetUp, so each test starts from zero.
  static inline int made = 0;
  static inline bool accept_info = true;
  QStringList infos;
  QStringList refreshed;
  QList<QPair<base::NoticeCode, QString>> notices;

 protected:
  // Takes the notice event type, records its code and text, and reports it handled; any other
  // event goes to QDialog.
  bool event(QEvent* e) override {
    if (e->type() == FormResultEvent::EventType()) {
      auto* notice = static_cast<FormResultEvent*>(e);
      notices.append({notice->code(), notice->text()});
      return true;
    }
    return QDialog::event(e);
  }

 private:
  QFrame* panel_;
};

// Leaves the modal window to the look function.
constexpr int kJustLook = -2;

// Closes the modal window that shows next, with a result (-1: just closes it; kJustLook: leaves
// it), after looking at it. A launch that never shows one is ended after a few seconds, so a
// failing test cannot hang.
void CloseModalWith(int result, std::function<void(QWidget*)> look = {}) {
  // The timer has no parent and deletes itself with deleteLater. tries is shared because every
  // copy of the lambda must count the same attempts: 300 tries at 10 ms give about three seconds.
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, result, look] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && ++*tries < 300) return;
    poll->stop();
    poll->deleteLater();
    if (!modal) {
      ADD_FAILURE() << "no modal window showed";
      QApplication::closeAllWindows();
      return;
    }
    if (look) look(modal);
    if (result == kJustLook) return;
    if (result < 0) {
      // A plain close with no result; for a plain window the launch then returns kMrCancel.
      modal->close();
    } else {
      SetModalResult(modal, result);
    }
  });
  // Started before the test calls ShowFormModal, so it fires inside the launch's modal loop.
  poll->start(10);
}

// A plain (non-dialog) work window that may refuse to close, as windows with unsaved input do.
class TfrmPlainProbe : public QWidget, public Published {
  Q_OBJECT
 public:
  bool SetInfo(const QString&) override { return true; }
  // Static so the cases can flip it from outside. It must be reset before the window is ended, or
  // the window would refuse that close too.
  static inline bool refuse_close = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (refuse_close) {
      // An ignored close event keeps the window open.
      event->ignore();
    } else {
      event->accept();
    }
  }
};

class FormLauncherTest : public ::testing::Test {
 protected:
  // Resets the probes' shared statics and registers factories for both probe classes under their
  // class names.
  void SetUp() override {
    test::App();
    TfrmProbe::made = 0;
    TfrmProbe::accept_info = true;
    TfrmPlainProbe::refuse_close = false;
    RegisterFormClass("TfrmProbe", [] { return new TfrmProbe; });
    RegisterFormClass("TfrmPlainProbe", [] { return new TfrmPlainProbe; });
  }
  // Frees the owned windows before unregistering their classes, and clears the current and caller
  // windows so no later test sees a deleted widget.
  void TearDown() override {
    FreeOwnedForms();
    UnregisterFormClass("TfrmProbe");
    UnregisterFormClass("TfrmPlainProbe");
    SetCurrentWindow(nullptr);
    SetCallerWindow(nullptr);
  }

  // Finds the probe by its component name, frmProbe; it returns null once the window has been
  // freed.
  TfrmProbe* Probe() { return qobject_cast<TfrmProbe*>(FindOwnedForm("frmProbe")); }

  test::FakeUi ui_;
};

// A window created by name has no parent and is listed as owned; deleting it removes it from the
// lookup.
TEST_F(FormLauncherTest, ProgramClassesAreRegisteredByName) {
  EXPECT_TRUE(RegisteredFormClasses().contains("TfrmTest"));
  QWidget* window = CreateFormByName("TfrmTest");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), U("frmTest"));
  EXPECT_EQ(window->parent(), nullptr);
  EXPECT_EQ(FindOwnedForm("frmTest"), window);
  delete window;
  EXPECT_EQ(FindOwnedForm("frmTest"), nullptr);
}

// All three entry points fail softly: -1, null with obtained set to false, and null. Each failure
// writes the class name to the process log.
TEST_F(FormLauncherTest, UnregisteredClassGivesNothingAndLogsItsName) {
  test::TempDir dir;
  base::StartProcessLogger(dir.path(), "test_gui");
  QWidget host;
  bool obtained = true;
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmNowhere", "", true), -1);
  EXPECT_EQ(ShowFormDocked("TfrmNowhere2", &host, &obtained), nullptr);
  EXPECT_FALSE(obtained);
  EXPECT_EQ(CreateFormByName("TfrmNowhere3"), nullptr);
  const std::string log = base::FromAnsi(test::ReadFile(base::ProcessLogger()->CurrentFile()));
  base::StopProcessLogger();
  EXPECT_NE(log.find("TfrmNowhere 窗口类未注册"), std::string::npos) << log;
  EXPECT_NE(log.find("TfrmNowhere2"), std::string::npos) << log;
  EXPECT_NE(log.find("TfrmNowhere3"), std::string::npos) << log;
}

// Without the free-after flag the second modal launch reuses the same probe, and so does a docked
// show. infos then holds both filters. Only a launch with the flag set frees the window, so the
// following launch constructs a second one.
TEST_F(FormLauncherTest, SameClassTwiceWithoutFreeingReusesTheWindow) {
  CloseModalWith(kMrOk);
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", R"({"funname":"SetInfo","parm":"a"})", false),
            kMrOk);
  TfrmProbe* first = Probe();
  ASSERT_NE(first, nullptr);
  CloseModalWith(kMrCancel);
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", R"({"funname":"SetInfo","parm":"b"})", false),
            kMrCancel);
  EXPECT_EQ(Probe(), first);
  EXPECT_EQ(TfrmProbe::made, 1);
  EXPECT_EQ(first->infos, (QStringList{"a", "b"}));  // state kept between launches

  QWidget host;
  bool obtained = false;
  EXPECT_EQ(ShowFormDocked("TfrmProbe", &host, &obtained), first);
  EXPECT_TRUE(obtained);
  EXPECT_EQ(TfrmProbe::made, 1);

  // Freed after the launch, the next one makes a new window.
  CloseModalWith(kMrOk);
  ShowFormModal(nullptr, "TfrmProbe", "", true);
  EXPECT_EQ(Probe(), nullptr);
  CloseModalWith(kMrOk);
  ShowFormModal(nullptr, "TfrmProbe", "", false);
  EXPECT_EQ(TfrmProbe::made, 2);
}

// The single shot checks whether any modal window appeared; a refused SetInfo must return -1
// before the window shows. The window stays owned but hidden. For a docked launch the window is
// still returned with obtained true, but it stays hidden and is not put into the host.
TEST_F(FormLauncherTest, SetInfoReturningFalsePreventsShowing) {
  TfrmProbe::accept_info = false;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      SetModalResult(modal, kMrOk);
    }
  });
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", R"({"funname":"SetInfo","parm":"x"})", false), -1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  ASSERT_NE(Probe(), nullptr);
  EXPECT_FALSE(Probe()->isVisible());
  EXPECT_EQ(Probe()->infos, QStringList{"x"});

  // A refusal of the second JSON ends the launch too; with the free-after flag the window goes.
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", "", true, R"({"funname":"SetInfo","parm":"z"})"),
            -1);
  EXPECT_EQ(Probe(), nullptr);

  QWidget host;
  bool obtained = false;
  QWidget* docked =
      ShowFormDocked("TfrmProbe", &host, &obtained, "", R"({"funname":"SetInfo","parm":"{}"})");
  ASSERT_NE(docked, nullptr);
  EXPECT_TRUE(obtained);
  EXPECT_FALSE(docked->isVisible());
  EXPECT_NE(docked->parent(), &host);
}

// Each case passes a first JSON and an optional second JSON. With WindowState "3" and no size, the
// window is 1000 by 600, and numbers may come as strings or numbers. A height that is not a number
// falls back to 600. Whenever a second JSON is given, the size is 1000 by 600. A caption in the
// second JSON wins, but an empty one leaves the first JSON's caption.
TEST_F(FormLauncherTest, WindowStateThreeSizesTheWindow) {
  struct Case {
    const char* what;
    const char* first;
    const char* second;
    QSize size;
    QString caption;
  };
  const Case cases[] = {
      {"no formWidth", R"({"WindowState":"3"})", "", {1000, 600}, ""},
      {"explicit size",
       R"({"WindowState":"3","formWidth":"800","formHeight":450})",
       "",
       {800, 450},
       ""},
      {"height not a number",
       R"({"WindowState":"3","formWidth":720,"formHeight":"abc"})",
       "",
       {720, 600},
       ""},
      {"second JSON always 1000 x 600",
       R"({"WindowState":"3","formWidth":"800"})",
       R"({"WindowState":"3","formWidth":"700","formHeight":"300"})",
       {1000, 600},
       ""},
      {"caption from the first JSON",
       R"({"WindowState":"3","formCaption":"选择税源"})",
       R"({"formCaption":""})",
       {1000, 600},
       U("选择税源")},
      {"caption from the second JSON",
       R"({"WindowState":"3","formCaption":"甲"})",
       R"({"formCaption":"乙"})",
       {1000, 600},
       U("乙")},
  };
  for (const Case& c : cases) {
    QSize seen;
    // Starts as "unset" so that a look which never runs shows up as a mismatch.
    QString caption = "unset";
    CloseModalWith(kMrOk, [&](QWidget* w) {
      seen = w->size();
      caption = w->windowTitle();
    });
    // Each case frees the window after its launch, so every case sizes a newly built window.
    EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", U(c.first), true, U(c.second)), kMrOk) << c.what;
    EXPECT_EQ(seen, c.size) << c.what;
    EXPECT_EQ(caption, c.caption) << c.what;
  }
}

// Text that is not JSON, in either argument of a modal launch, returns -1 and frees the window.
// For a docked show, bad JSON in the fifth argument leaves the window hidden, while bad JSON in
// the fourth is ignored.
TEST_F(FormLauncherTest, NotJsonEndsTheLaunch) {
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", "{oops", true), -1);
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmProbe", "", true, "[1,"), -1);
  EXPECT_EQ(Probe(), nullptr);
  QWidget host;
  host.show();
  bool obtained = false;
  QWidget* window = ShowFormDocked("TfrmProbe", &host, &obtained, "", "not json");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  // An after-show JSON that is not JSON is ignored.
  window = ShowFormDocked("TfrmProbe", &host, &obtained, "not json", "");
  EXPECT_TRUE(window->isVisible());
}

// During the launch the probe is the current window and the owner is the caller. Afterwards both
// point to the owner, not to the window that was current before.
TEST_F(FormLauncherTest, CurrentAndCallerWindowsDuringAndAfterAModalLaunch) {
  QWidget owner;
  QWidget previous;
  SetCurrentWindow(&previous);
  QWidget* current_during = nullptr;
  QWidget* caller_during = nullptr;
  CloseModalWith(kMrOk, [&](QWidget*) {
    current_during = CurrentWindow();
    caller_during = CallerWindow();
  });
  ShowFormModal(&owner, "TfrmProbe", "", false);
  EXPECT_EQ(current_during, Probe());
  EXPECT_EQ(caller_during, &owner);
  EXPECT_EQ(CurrentWindow(), &owner);
  EXPECT_EQ(CallerWindow(), &owner);
}

// A plain widget is shown modally as well; a plain close without a result returns kMrCancel.
TEST_F(FormLauncherTest, PlainWindowsShowModallyToo) {
  QString label;
  CloseModalWith(kMrOk, [&](QWidget* window) {
    if (auto* test_window = qobject_cast<TfrmTest*>(window)) label = test_window->Label1()->text();
  });
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmTest", "", true), kMrOk);
  EXPECT_EQ(label, U("这是一个演示页面"));
  CloseModalWith(-1);
  EXPECT_EQ(ShowFormModal(nullptr, "TfrmTest", "", true), kMrCancel);
}

// Minimising the window or refusing its close must not end the launch. The check is queued after
// the disturbance, then the window is ended with kMrOk. The QPointer turns null if the launch
// freed the window.
TEST_F(FormLauncherTest, PlainWindowStaysModalUntilItReallyCloses) {
  struct Case {
    const char* what;
    bool free_after;
    std::function<void(QWidget*)> disturb;  // must leave the window open and modal
  };
  const Case cases[] = {
      {"minimised", false, [](QWidget* w) { w->setWindowState(Qt::WindowMinimized); }},
      {"minimised, free after", true, [](QWidget* w) { w->showMinimized(); }},
      {"close refused", false,
       [](QWidget* w) {
         TfrmPlainProbe::refuse_close = true;
         w->close();
       }},
      {"close refused, free after", true,
       [](QWidget* w) {
         TfrmPlainProbe::refuse_close = true;
         w->close();
       }},
  };
  for (const Case& c : cases) {
    TfrmPlainProbe::refuse_close = false;
    QPointer<QWidget> shown;
    bool still_modal = false;
    bool still_visible = false;
    bool returned = false;
    bool done = false;
    CloseModalWith(kJustLook, [&](QWidget* w) {
      shown = w;
      c.disturb(w);
      // Looked at once the disturbance has been handled, while the launch should still run.
      QTimer::singleShot(0, [&] {
        // returned guards against the launch having come back already, which would make the
        // modality check meaningless.
        still_modal = !returned && shown && shown->windowModality() == Qt::ApplicationModal;
        still_visible = shown && shown->isVisible();
        TfrmPlainProbe::refuse_close = false;
        if (shown) SetModalResult(shown, kMrOk);
        done = true;
      });
    });
    const int result = ShowFormModal(nullptr, "TfrmPlainProbe", "", c.free_after);
    returned = true;
    // Waits up to 3000 for the queued check in case the launch returned early.
    test::WaitFor([&] { return done; }, 3000);
    EXPECT_TRUE(done) << c.what;
    EXPECT_TRUE(still_modal) << c.what;
    EXPECT_TRUE(still_visible) << c.what;
    EXPECT_EQ(result, kMrOk) << c.what;
    if (c.free_after) {
      EXPECT_EQ(shown, nullptr) << c.what;
    } else {
      EXPECT_NE(shown, nullptr) << c.what;
    }
    // Frees the probe on every iteration, so each case starts with a new window whose close is not
    // refused.
    FreeOwnedForms();
  }
}

// The fourth argument runs after showing and the fifth before. A docked window becomes a child of
// the host and fills it. It takes its title from formCaption, gets a white window colour, loses
// its panel frame and follows the host's size. With istop true, the height stays at
// kDockedClientHeight and only the width follows the host.
TEST_F(FormLauncherTest, DockedWindowFillsItsHostOrSitsAtTheTop) {
  QWidget host;
  host.resize(900, 700);
  host.show();
  bool obtained = false;
  QWidget* window = ShowFormDocked("TfrmProbe", &host, &obtained, R"({"funname":"Refresh",
      "parm":"after"})",
                                   R"({"funname":"SetInfo","parm":"{\"istop\":false}",
      "formCaption":"台账"})");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parent(), &host);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->geometry(), QRect(0, 0, 900, 700));
  EXPECT_EQ(window->windowTitle(), U("台账"));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(255, 255, 255));
  auto* probe = qobject_cast<TfrmProbe*>(window);
  // parm is passed to SetInfo unchanged, as the JSON text it holds.
  EXPECT_EQ(probe->infos, QStringList{R"({"istop":false})"});
  EXPECT_EQ(probe->refreshed, QStringList{"after"});
  EXPECT_EQ(probe->panel()->frameShape(), QFrame::NoFrame);
  host.resize(1000, 650);
  EXPECT_EQ(window->geometry(), QRect(0, 0, 1000, 650));

  window = ShowFormDocked("TfrmProbe", &host, &obtained, "",
                          R"({"funname":"SetInfo","parm":"{\"istop\":true}"})");
  EXPECT_EQ(window->geometry(), QRect(0, 0, 1000, kDockedClientHeight));
  host.resize(1100, 800);
  EXPECT_EQ(window->geometry(), QRect(0, 0, 1100, kDockedClientHeight));
}

// The screenshot is taken only after the host is exposed, so the docked demo window has been
// painted.
TEST_F(FormLauncherTest, DemonstrationWindowDocksWithItsLabel) {
  QWidget host;
  host.resize(800, 605);
  host.show();
  bool obtained = false;
  auto* window = qobject_cast<TfrmTest*>(ShowFormDocked("TfrmTest", &host, &obtained));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Label1()->text(), U("这是一个演示页面"));
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  test::SaveShot(&host, "demo_window_docked");
}

// SetInfo is matched without regard to case, and invokable methods are found by name. An unknown
// name or a null window gives false. A refused SetInfo also gives false, yet its filter is still
// recorded.
TEST_F(FormLauncherTest, CallPublishedFindsSetInfoAndInvokableMethods) {
  auto* probe = qobject_cast<TfrmProbe*>(CreateFormByName("TfrmProbe"));
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(CallPublished(probe, "SetInfo", "a"));
  EXPECT_TRUE(CallPublished(probe, "setinfo", "b"));
  EXPECT_TRUE(CallPublished(probe, "Refresh", "c"));
  EXPECT_FALSE(CallPublished(probe, "Nothing", "d"));
  EXPECT_FALSE(CallPublished(nullptr, "SetInfo", "e"));
  TfrmProbe::accept_info = false;
  EXPECT_FALSE(CallPublished(probe, "SetInfo", "f"));
  EXPECT_EQ(probe->infos, (QStringList{"a", "b", "f"}));
  EXPECT_EQ(probe->refreshed, QStringList{"c"});
}

// NotifyWindow delivers the notice before it returns. A null text arrives as a null QString, and a
// null window is ignored. QtUiPort reaches the same window through RefOf.
TEST_F(FormLauncherTest, NoticesArriveSynchronouslyWithTheirText) {
  auto* probe = qobject_cast<TfrmProbe*>(CreateFormByName("TfrmProbe"));
  NotifyWindow(probe, U("{\"a\":1}"), base::NoticeCode::kDetailRows);
  ASSERT_EQ(probe->notices.size(), 1);
  EXPECT_EQ(probe->notices[0].first, base::NoticeCode::kDetailRows);
  EXPECT_EQ(probe->notices[0].second, U("{\"a\":1}"));
  NotifyWindow(probe, static_cast<const char16_t*>(nullptr), base::NoticeCode::kFolderChosen);
  EXPECT_EQ(probe->notices[1].second, QString());
  NotifyWindow(nullptr, U("nobody"), base::NoticeCode::kShowText);  // ignored

  // Through the core's port as well.
  QtUiPort port;
  port.Notify(RefOf(probe), base::NoticeCode::kPickerAnswer, "中文答复");
  ASSERT_EQ(probe->notices.size(), 3);
  EXPECT_EQ(probe->notices[2], qMakePair(base::NoticeCode::kPickerAnswer, U("中文答复")));
  EXPECT_EQ(WM_FORM_RESULT, 1148);
}

// The FakeUi member records message boxes. A null text shows an empty message owned by the window,
// and a close notice takes effect only after the current event, so the window is still visible
// right after the call.
TEST_F(FormLauncherTest, NoticeWithANullTextShowsAnEmptyMessage) {
  TfrmTest window;
  NotifyWindow(&window, static_cast<const char16_t*>(nullptr), base::NoticeCode::kShowText);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.text, "");
  EXPECT_EQ(ui_.messages()[0].box.caption, "系统提示");
  EXPECT_EQ(ui_.messages()[0].owner, RefOf(&window));

  window.show();
  NotifyWindow(&window, U(""), base::NoticeCode::kClose);
  EXPECT_TRUE(window.isVisible());  // closes after the current event
  EXPECT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 2000));
}

}  // namespace
}  // namespace mbtq::gui

#include "form_launcher_test.moc"
