/*
 * Drives the main window against the simulated bureau held by the fixture. Each test builds a
 * TfrmMain, which gets the function and tax-type lists while it is built and lays out its grouped
 * menu. The tests then check captions, status-bar text, clicks on menu rows, notices sent to the
 * window and where it sits on screen. Faults set through sim_ before construction shape what the
 * window receives. RegisterFormClass swaps form classes for counting stubs, which each test
 * unregisters and frees before it ends. Modal pickers are driven from a zero-delay QTimer, which
 * fires only once the modal loop is running.
 */
#include "gui/mainwin/main_window.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "bureau_fixture.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/taxpayer.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/pickers/nsr_choose.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

using base::Json;
using bureau::Session;
using test::kQinghe;
using test::kYuanfan;

// The endpoints whose replies the tests patch or fail; a fault's "path" field picks one of them.
constexpr const char* kFunctions = bureau::endpoints::kFunctionList;
constexpr const char* kTaxTypes = bureau::endpoints::kTaxTypes;

class MainWindowTest : public test::BureauFixture {
 protected:
  // App() comes first so the QApplication exists before the fixture builds anything. MakeCurrent
  // is skipped when the fixture's own SetUp already failed fatally.
  void SetUp() override {
    test::App();
    BureauFixture::SetUp();
    if (!HasFatalFailure()) MakeCurrent(kQinghe);
  }
  // Installs a patch on the function-list reply that replaces resultObj.gnlb with the given list.
  // It must run before a TfrmMain is built, because the window reads the list while it is built.
  void SetFunctions(const Json& list) {
    Json fault{{"kind", "patch"},
               {"ops", Json::array({Json{{"set", "resultObj.gnlb"}, {"value", list}}})}};
    fault["path"] = kFunctions;
    sim_->Fault(fault);
  }
};

// This is the default demo enterprise with no faults: two groups, the two fixed collection entries
// first, and the vehicle tax entry absent. Panel 1 of the status bar shows name(djxh) and panel 2
// starts with the version label.
TEST_F(MainWindowTest, TheDemoEnterpriseGetsItsModules) {
  TfrmMain window;
  ASSERT_FALSE(window.EndRequested());
  EXPECT_EQ(window.GroupCaptions(), QStringList({"信息采集", "数据申报"}));
  const QStringList collect = window.ItemCaptions("信息采集");
  EXPECT_EQ(collect.mid(0, 2), QStringList({"税务数据采集", "印花税台账"}));
  EXPECT_TRUE(collect.contains("房产税税源采集模板"));
  EXPECT_FALSE(window.ItemCaptions("数据申报").contains("车船税申报"));
  EXPECT_EQ(window.size(), QSize(1141, 672));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  window.show();
  // show() need not make the window visible at once, so WaitFor pumps events for up to two
  // seconds.
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  EXPECT_EQ(window.StatusText(1),
            QString("%1(%2)").arg(QString::fromUtf8(kQinghe.name), kQinghe.djxh));
  EXPECT_TRUE(window.StatusText(2).startsWith("当前版本："));
  // Lets pending paint events run so the grab shows a fully drawn window.
  QApplication::processEvents();
  test::SaveShot(&window, "main_window");
}

// Only codes in the patched list add entries. cztdsyssycj brings its template, while ccssyxxcj is
// narrowed by its one sbbddm to the ship entry alone. The two fixed entries stay in front.
TEST_F(MainWindowTest, EntriesFollowTheFunctionList) {
  SetFunctions(Json::parse(R"([{"sbxmdm":"cztdsyssycj"},{"sbxmdm":"ccssyxxcj",
    "sbbd":[{"sbbddm":"ccssyxxcj_cbxxcj"}]}])"));
  TfrmMain window;
  EXPECT_EQ(window.ItemCaptions("信息采集"),
            QStringList(
                {"税务数据采集", "印花税台账", "城镇土地使用税税源采集模板", "船舶税源信息采集"}));
  // A module with every entry hidden keeps its (empty) group.
  EXPECT_EQ(window.GroupCaptions(), QStringList({"信息采集", "数据申报"}));
  EXPECT_TRUE(window.ItemCaptions("数据申报").isEmpty());
  window.ClickItem("信息采集", "船舶税源信息采集");
  // Clicking an entry stores its menu index in the session, which MenuIndex reads back.
  EXPECT_EQ(Session().MenuIndex(), "1_0");
}

// The ledger stub runs while its form is being built. It sees the window Busy with the menu
// disabled, and the click it makes there must be dropped, so collections stays 0. Once the stub
// returns, Busy clears and the menu is enabled again, so the later click opens the collection
// form.
TEST_F(MainWindowTest, AClickWhileTheLastIsOpeningDoesNothing) {
  TfrmMain window;
  int ledgers = 0;
  int collections = 0;
  RegisterFormClass("TfrmSwsjcj", [&]() -> QWidget* {
    ++collections;
    return new QWidget;
  });
  RegisterFormClass("TfrmYhsTz", [&]() -> QWidget* {
    ++ledgers;
    EXPECT_TRUE(window.Busy());
    EXPECT_FALSE(window.GroupBarMenu()->isEnabled());
    window.ClickItem("信息采集", "税务数据采集");
    return new QWidget;
  });
  window.ClickItem("信息采集", "印花税台账");
  EXPECT_EQ(ledgers, 1);
  EXPECT_EQ(collections, 0);
  EXPECT_FALSE(window.Busy());
  EXPECT_TRUE(window.GroupBarMenu()->isEnabled());
  window.ClickItem("信息采集", "税务数据采集");
  EXPECT_EQ(collections, 1);
  // Windows not built yet answer through the launcher without harm.
  window.ClickItem("信息采集", "房产税税源采集模板");
  // The stubs capture this test's locals by reference, so they are removed before the test
  // returns. FreeOwnedForms deletes the widgets they handed out.
  UnregisterFormClass("TfrmSwsjcj");
  UnregisterFormClass("TfrmYhsTz");
  FreeOwnedForms();
}

// A saved folder named by the id alone is renamed to id_djxh. SavedDir reports the new path as
// soon as the window exists. The move itself is checked only after show, with the file's contents
// carried along.
TEST_F(MainWindowTest, TheOldSavedFolderMovesToTheNewName) {
  const auto old_dir = dir_ / "saved" / kQinghe.id;
  test::WriteFile(old_dir / "hbssycj" / "a.xlsx", "x");
  TfrmMain window;
  const auto expected = dir_ / "saved" / (std::string(kQinghe.id) + "_" + kQinghe.djxh);
  EXPECT_EQ(Session().SavedDir(), expected);
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  EXPECT_FALSE(std::filesystem::exists(old_dir));
  EXPECT_EQ(test::ReadFile(expected / "hbssycj" / "a.xlsx"), "x");
}

// For each endpoint in turn, a 503 reply makes its fetch fail. The window then asks to end, the
// session's terminating flag is set, no group is built, and the last message begins with that
// endpoint's text.
TEST_F(MainWindowTest, AFailedFetchEndsTheProgramAfterTheNotice) {
  struct Case {
    const char* path;
    const char* text;
  };
  const Case cases[] = {{kTaxTypes, "获取企业税费种信息失败！"},
                        {kFunctions, "获取企业功能列表信息失败！"}};
  for (const Case& c : cases) {
    // Clears the lists a previous pass may have left in the shared objects, so the new window must
    // request both again and meets this pass's fault.
    Session().Shared()->jsFunctions = Json();
    Session().Shared()->jsTaxTypes = Json();
    Session().Flags().terminating = false;
    Json fault{{"kind", "status"}, {"status", 503}};
    fault["path"] = c.path;
    sim_->Fault(fault);
    const size_t before = ui_.messages().size();
    TfrmMain window;
    EXPECT_TRUE(window.EndRequested()) << c.path;
    EXPECT_TRUE(Session().Flags().terminating);
    EXPECT_TRUE(window.GroupCaptions().isEmpty());
    ASSERT_GT(ui_.messages().size(), before);
    // rfind(text, 0) == 0 is a starts-with test: the message may carry more text after the fixed
    // prefix.
    EXPECT_EQ(ui_.messages().back().box.text.rfind(c.text, 0), 0u)
        << ui_.messages().back().box.text;
  }
  // Resets the flag so teardown and later tests do not see a terminating session. The ended
  // windows' pending events are then flushed.
  Session().Flags().terminating = false;
  QApplication::processEvents();
}

// The enterprise logged in here has two tax-source places. Clicking the enterprise text opens
// TfrmNsrChoose modally, and the timer drives it. Row 0 is the current place and is painted in the
// configured colour. Saving on that row only shows a notice. Saving on row 1 switches the session
// to the branch and updates panel 1.
TEST_F(MainWindowTest, SwitchingThePlaceChangesTheStatusBar) {
  ASSERT_TRUE(LogInAs(kYuanfan)) << testing::PrintToString(Messages());
  std::string error;
  ASSERT_TRUE(bureau::QueryTaxSourcePlaces(&error)) << error;
  ASSERT_EQ(Session().Shared()->jsTaxPlaces.size(), 2u);

  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  bool driven = false;
  // The zero timer fires inside the modal loop that ClickEnterpriseText starts, so the active
  // modal widget is the picker. An ASSERT here only leaves the lambda, which is why driven is
  // checked afterwards.
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<TfrmNsrChoose*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    driven = true;
    GridView* grid = picker->DBGridEh1();
    db::MemTable* places = grid->Table();
    ASSERT_EQ(places->RecordCount(), 2);
    EXPECT_EQ(places->RecNo(), 0);
    EXPECT_EQ(grid->CellText(0, 4), "单位纳税人税务登记");
    // The hidden per-place information is no column.
    EXPECT_EQ(grid->ColumnOfField("AINFO"), -1);
    // The current place's row colour is the configured 13792793, a BGR value.
    constexpr unsigned kBgr = 13792793;
    // The low byte goes to red, the middle byte to green and the high byte to blue. This is the
    // reverse of how the value is packed.
    const QColor current(kBgr & 0xFF, (kBgr >> 8) & 0xFF, (kBgr >> 16) & 0xFF);
    EXPECT_EQ(grid->Model()->data(grid->Model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              current);
    test::SaveShot(picker, "nsr_choose");
    const size_t before = ui_.messages().size();
    picker->bt_saveClick();  // the current place
    // Saving on the current place adds exactly one message and leaves the picker open for the next
    // step.
    ASSERT_EQ(ui_.messages().size(), before + 1);
    EXPECT_EQ(ui_.messages().back().box.text, "已为该税源地信息！");
    places->MoveTo(1);
    picker->bt_saveClick();
  });
  window.ClickEnterpriseText();
  EXPECT_TRUE(driven);
  EXPECT_EQ(Session().Enterprise().djxh, test::kYuanfanBranchDjxh);
  EXPECT_EQ(window.StatusText(1),
            QString("杭州远帆贸易有限公司拱墅分公司(%1)").arg(test::kYuanfanBranchDjxh));
  FreeOwnedForms();
}

}  // namespace
}  // namespace mbtq::gui

namespace mbtq::gui {
namespace {

// kShowText shows its text in a box captioned 系统提示. kEnterpriseChanged rereads the session's
// enterprise into the status bar and rebuilds the menu, showing the function-list wait text and
// hiding it again. kClose hides the window, which is polled because the hide may come later.
TEST_F(MainWindowTest, NoticesShowRebuildOrClose) {
  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  NotifyWindow(&window, u"提示文字", base::NoticeCode::kShowText);
  ASSERT_FALSE(ui_.messages().empty());
  EXPECT_EQ(ui_.messages().back().box.text, "提示文字");
  EXPECT_EQ(ui_.messages().back().box.caption, "系统提示");

  bureau::TRNsrxx renamed = Session().Enterprise();
  renamed.nsrmc = "改名后的企业";
  Session().SetEnterprise(std::move(renamed));
  // Remembers how many wait texts there were, so the check below looks only at the first one the
  // rebuild shows.
  const size_t waits = ui_.wait_texts().size();
  NotifyWindow(&window, u"{}", base::NoticeCode::kEnterpriseChanged);
  EXPECT_EQ(window.StatusText(1), QString("改名后的企业(%1)").arg(kQinghe.djxh));
  EXPECT_EQ(window.GroupCaptions(), QStringList({"信息采集", "数据申报"}));
  ASSERT_GT(ui_.wait_texts().size(), waits);
  EXPECT_EQ(ui_.wait_texts().at(waits), "正在获取企业功能列表信息...");
  EXPECT_FALSE(ui_.wait_visible());

  NotifyWindow(&window, u"", base::NoticeCode::kClose);
  EXPECT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 2000));
}

}  // namespace
}  // namespace mbtq::gui

namespace mbtq::gui {
namespace {

// Each group's list is a QListWidget under the group bar whose object name is the group caption.
QListWidget* GroupList(const TfrmMain& window, const char* group) {
  return window.GroupBarMenu()->findChild<QListWidget*>(QString::fromUtf8(group));
}

void ClickRow(QListWidget* list, int row) {
  // Mouse events for a list go to its viewport, so the click lands on the centre of the row's
  // rectangle in viewport coordinates.
  const QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The top-left corner of a row's text: the box around the pixels the black text covers for
// the most part, judged against the row's own background so that it holds on any colour.
QPoint TextCorner(QListWidget* list, int row) {
  const QImage image = list->viewport()->grab().toImage();
  const QRect rect = list->visualItemRect(list->item(row));
  // The background is sampled three pixels inside the row's top-right corner.
  const int background = qGray(image.pixel(rect.right() - 3, rect.top() + 3));
  QPoint corner(rect.right() + 1, rect.bottom() + 1);
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // A pixel counts as text when its grey is below 40% of the background's grey. With a
      // background of 255, a pixel of 100 counts (1000 < 1020) and one of 110 does not. When no
      // pixel counts, the corner stays one pixel past the row's bottom-right, outside the row.
      if (qGray(image.pixel(x, y)) * 10 >= background * 4) continue;
      corner.setX(std::min(corner.x(), x));
      corner.setY(std::min(corner.y(), y));
    }
  }
  return corner;
}

// The ledger stub sends kEnterpriseChanged from inside the old list's click handler, so the menu
// is rebuilt while that click is still on the stack. The old list must survive until the handler
// returns and go only through deferred deletion. Afterwards a new list under the same name is in
// place and the menu is enabled.
TEST_F(MainWindowTest, ARebuildDuringAClickFreesTheOldListsOnlyAfterTheClick) {
  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  QPointer<QListWidget> clicked = GroupList(window, "信息采集");
  ASSERT_FALSE(clicked.isNull());
  bool alive_in_handler = false;
  RegisterFormClass("TfrmYhsTz", [&]() -> QWidget* {
    // The place choice's notice rebuilds the menu from inside the list's click handler.
    NotifyWindow(&window, u"{}", base::NoticeCode::kEnterpriseChanged);
    alive_in_handler = !clicked.isNull();
    return new QWidget;
  });
  ClickRow(clicked, 1);  // 印花税台账
  UnregisterFormClass("TfrmYhsTz");
  EXPECT_TRUE(alive_in_handler);
  // deleteLater only takes effect when DeferredDelete events are dispatched. Sending them here
  // lets the test see the old list gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(clicked.isNull());
  EXPECT_EQ(window.GroupCaptions(), QStringList({"信息采集", "数据申报"}));
  ASSERT_NE(GroupList(window, "信息采集"), nullptr);
  EXPECT_TRUE(window.GroupBarMenu()->isEnabled());
  FreeOwnedForms();
}

// With only sb_dkdj in the function list, the report group holds one entry. Every click must leave
// exactly one row selected across both lists, namely the one just clicked. Plain widgets stand in
// for the forms the clicks open.
TEST_F(MainWindowTest, OneEntryOfTheWholeMenuLooksChosen) {
  SetFunctions(Json::parse(R"([{"sbxmdm":"sb_dkdj"}])"));
  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  for (const char* form : {"TfrmSwsjcj", "TfrmBBMerge", "TfrmYhsTz"})
    RegisterFormClass(form, []() -> QWidget* { return new QWidget; });
  QListWidget* collect = GroupList(window, "信息采集");
  QListWidget* report = GroupList(window, "数据申报");
  ASSERT_NE(collect, nullptr);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->count(), 1);
  struct Step {
    QListWidget* list;
    int row;
  };
  // Moving from one list to the other and back checks that a selection in one list is cleared when
  // the other list is clicked.
  const Step steps[] = {{collect, 0}, {report, 0}, {collect, 1}};
  for (const Step& step : steps) {
    ClickRow(step.list, step.row);
    const int chosen = int(collect->selectedItems().size() + report->selectedItems().size());
    EXPECT_EQ(chosen, 1) << step.list->objectName().toStdString() << " " << step.row;
    EXPECT_TRUE(step.list->item(step.row)->isSelected());
  }
  for (const char* form : {"TfrmSwsjcj", "TfrmBBMerge", "TfrmYhsTz"}) UnregisterFormClass(form);
  FreeOwnedForms();
}

TEST_F(MainWindowTest, AChosenEntryKeepsItsTextInPlace) {
  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  QListWidget* list = GroupList(window, "信息采集");
  ASSERT_NE(list, nullptr);
  const QPoint plain = TextCorner(list, 0);
  // If no pixel of row 0 counts as text, TextCorner gives a point outside the row, and this check
  // catches that before the comparison.
  ASSERT_TRUE(list->visualItemRect(list->item(0)).contains(plain));
  list->item(0)->setSelected(true);
  EXPECT_EQ(TextCorner(list, 0), plain);
  test::SaveShot(list, "menu_chosen_entry");
}

TEST_F(MainWindowTest, TheWindowOpensInTheMiddleOfTheScreen) {
  TfrmMain window;
  const QRect area = window.screen()->availableGeometry();
  // A window half the size of the available area is placed so its frame's centre falls on the
  // area's centre.
  window.resize(area.width() / 2, area.height() / 2);
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  EXPECT_EQ(window.frameGeometry().center(), area.center());
}

TEST_F(MainWindowTest, AWindowLargerThanTheScreenKeepsItsCornerInSight) {
  TfrmMain window;
  const QRect area = window.screen()->availableGeometry();
  // A window larger than the area cannot be centred without its top-left going off screen, so its
  // frame's top-left is expected at the area's top-left.
  window.resize(area.width() + 200, area.height() + 100);
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  EXPECT_EQ(window.frameGeometry().topLeft(), area.topLeft());
}

// Counts the notices of one code a window receives.
class NoticeCounter : public QObject {
 public:
  NoticeCounter(base::NoticeCode code, int* count) : code_(code), count_(count) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == FormResultEvent::EventType() &&
        static_cast<FormResultEvent*>(event)->code() == code_) {
      ++*count_;
    }
    // Returning false lets the window still handle each notice it counts.
    return false;
  }

 private:
  base::NoticeCode code_;
  int* count_;
};

// A second click on 切换 while the switch waits for the bureau.
class ClickAgainWhileSwitching : public test::FakeUi {
 public:
  std::function<void()> again;
  void ShowWaitMsg(std::string_view text) override {
    FakeUi::ShowWaitMsg(text);
    // std::exchange empties again before calling it. A nested click that shows the same wait text
    // therefore cannot fire it a second time.
    if (text == "正在切换税源地，请稍候..." && again) std::exchange(again, nullptr)();
  }
};

// Save is pressed three times: before the switch, during the bureau wait through the hook, and
// after the switch while the picker closes. Only one place-switch request may be sent and only one
// kEnterpriseChanged may reach the window, with no message recorded.
TEST_F(MainWindowTest, ADoubleClickOnSwitchSwitchesAndRebuildsOnce) {
  ASSERT_TRUE(LogInAs(kYuanfan)) << testing::PrintToString(Messages());
  std::string error;
  ASSERT_TRUE(bureau::QueryTaxSourcePlaces(&error)) << error;

  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  const std::string change = bureau::endpoints::PlaceSwitch(test::kYuanfanBranchDjxh);
  // Counts earlier requests to the switch endpoint, so only those made by this test are compared.
  const size_t switches = sim_->Requests(change).size();
  ClickAgainWhileSwitching ui;
  int rebuilds = 0;
  NoticeCounter counter(base::NoticeCode::kEnterpriseChanged, &rebuilds);
  window.installEventFilter(&counter);
  bool driven = false;
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<TfrmNsrChoose*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    driven = true;
    picker->DBGridEh1()->Table()->MoveTo(1);
    ui.again = [picker] { picker->bt_saveClick(); };
    picker->bt_saveClick();
    picker->bt_saveClick();  // after the switch, while the window closes
  });
  window.ClickEnterpriseText();
  EXPECT_TRUE(driven);
  EXPECT_EQ(bureau::Session().Enterprise().djxh, test::kYuanfanBranchDjxh);
  EXPECT_EQ(sim_->Requests(change).size() - switches, 1u);
  EXPECT_EQ(rebuilds, 1);
  // The streamed front() is evaluated only when the expectation fails, that is, when the list is
  // not empty.
  EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().box.text;
  FreeOwnedForms();
}

}  // namespace
}  // namespace mbtq::gui
