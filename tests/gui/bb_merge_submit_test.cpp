// 上传至电子税务局 in the workbook window with real message boxes: the question over the greyed
// window, the success question, and the window keeping its workbook while a submission runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include "core/base/json.h"
#include "core/bureau/endpoints.h"
#include "core/platform/desktop.h"
#include "core/sheet/cell_address.h"
#include "fake_ui.h"
#include "filing_fixture.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/qt_ui_port.h"
#include "gui/workbook/bb_merge.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

class BBMergeSubmitTest : public test::FilingFixture {
 protected:
  void SetUp() override {
    test::App();
    FilingFixture::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(bureau::FetchFunctionList(&error)) << error;
    bureau::Session().SetMenuIndex("0");  // 城镇土地使用税税源采集 of the bureau's list
  }
  void FillLand(TfrmBBMerge& window) {
    sheet::Sheet* s = window.Book().Book()->FindSheet(test::kLandSheet);
    ASSERT_NE(s, nullptr);
    for (const test::CellText& c : test::kLandCells) {
      int row = 0;
      int col = 0;
      ASSERT_TRUE(sheet::ParseCellName(c.cell, &row, &col)) << c.cell;
      s->SetText(row, col, c.text);
    }
    window.dxExcel()->update();
  }
  // The window with the message box painted where it stands, as the clerk sees both.
  static void ShotWithBox(QWidget* window, QWidget* box, const QString& name) {
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    const QPoint at = window->mapFromGlobal(box->mapToGlobal(QPoint(0, 0)));
    painter.drawPixmap(at, box->grab());
    painter.end();
    QLabel holder;
    holder.setPixmap(QPixmap::fromImage(image));
    holder.resize(image.size());
    test::SaveShot(&holder, name);
  }
  // Answers the next message box with `answer` once it shows, records what it saw, then
  // runs `next`.
  struct BoxSeen {
    QString text;
    bool save_enabled = true;
  };
  void Answer(TfrmBBMerge& window, QMessageBox::StandardButton answer, const QString& shot,
              BoxSeen* seen, std::function<void()> next = {}) {
    QTimer::singleShot(50, [this, &window, answer, shot, seen, next] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return Answer(window, answer, shot, seen, next);  // not up yet
      seen->text = box->text();
      seen->save_enabled = window.bt_save()->isEnabled();
      if (!shot.isEmpty()) ShotWithBox(&window, box, shot);
      box->button(answer)->click();
      if (next) next();
    });
  }
};

TEST_F(BBMergeSubmitTest, TheQuestionsStandOverTheGreyedWindowAndThePageOpens) {
  QtUiPort port;
  base::UiPort* fake = base::SetUi(&port);
  TfrmBBMerge window;
  ASSERT_TRUE(window.SetInfo(QString::fromStdString(Filter("cztdsyssycj", ""))));
  window.resize(1100, 640);
  window.show();
  FillLand(window);
  BoxSeen question;
  BoxSeen success;
  Answer(window, QMessageBox::Yes, "bb_merge_submit_question", &question,
         [&] { Answer(window, QMessageBox::Yes, "bb_merge_submit_success", &success); });
  window.bt_save()->click();
  base::SetUi(fake);
  EXPECT_EQ(question.text,
            QString::fromUtf8("城镇土地使用税申报-土地信息采集 共 1 行数据\r\n\r\n确认提交？"));
  EXPECT_FALSE(question.save_enabled);
  EXPECT_EQ(success.text, QString::fromUtf8("数据上传成功！是否前往页面查看？"));
  EXPECT_FALSE(success.save_enabled);
  EXPECT_TRUE(window.bt_save()->isEnabled());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], sim_->url() + "/dzswjsbwebxyw/view/cztdsyssycj/cztdsys.html");
  EXPECT_TRUE(std::filesystem::exists(window.Book().CopiesFolder() / "save.xlsx"));
}

// The scripted port, pumping the window's events while the upload runs.
class PumpingUi : public test::FakeUi {
 public:
  void PumpEvents() override {
    FakeUi::PumpEvents();
    QApplication::processEvents();
  }
};

TEST_F(BBMergeSubmitTest, WhileItRunsTheWindowKeepsItsWorkbook) {
  PumpingUi ui;
  TfrmBBMerge window;
  ASSERT_TRUE(window.SetInfo(QString::fromStdString(Filter("cztdsyssycj", ""))));
  window.show();
  FillLand(window);
  // The upload waits; meanwhile the clerk tries every way to swap the workbook.
  sim_->Fault(
      base::Json{{"path", bureau::endpoints::kLandImport}, {"kind", "delay"}, {"ms", 1500}});
  const sheet::Workbook* before = window.Book().Book();
  bool set_info = true;
  bool closed = true;
  bool clicked_again = true;
  QTimer::singleShot(500, [&] {
    set_info = window.SetInfo(QString::fromStdString(Filter("fcssycj", "")));
    window.bt_clear()->click();
    FormResultEvent restore(base::NoticeCode::kRestoreWorkbook, QString::fromUtf8("/nowhere.xlsx"));
    QCoreApplication::sendEvent(&window, &restore);
    closed = window.close();
    clicked_again = window.bt_saveClick();
  });
  ui.QueueAnswer(base::MsgAnswer::kYes);
  ui.QueueAnswer(base::MsgAnswer::kNo);
  EXPECT_TRUE(window.bt_saveClick());
  EXPECT_FALSE(set_info);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(clicked_again);
  EXPECT_EQ(window.Book().Book(), before);
  EXPECT_EQ(window.Book().sbxmdm(), "cztdsyssycj");
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(sim_->Uploads().size(), 1u);
  EXPECT_TRUE(window.close());
}

}  // namespace
}  // namespace mbtq::gui
