/*
 * Tests the environmental-tax report windows. A source-records notice fills rows from the
 * session's `jsEnvSources` without emitting DataChanged, and chosen-source notices fill saved and
 * last-month rows. A noise reading equal to its standard is rejected by the rules. OpenWindow
 * opens the window, sizes it, shows it and makes it active so focus can be checked. `Send`
 * delivers notices synchronously, so their effects are visible as soon as it returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/env/env_rules.h"
#include "gui/kit/form_result_event.h"
#include "gui/workbook/bb_merge.h"
#include "qt_app.h"
#include "report_fixture.h"

namespace mbtq::gui {
namespace {

using base::Json;

class BBMergeEnvTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    test::App();
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    // Selects the test company and region before any window opens.
    Use(test::kHengsen, "13307820000", "330782");
  }

  std::unique_ptr<TfrmBBMerge> OpenWindow(const std::string& sbbddm) {
    auto window = std::make_unique<TfrmBBMerge>();
    OpenMenu("hbssycj", sbbddm);
    EXPECT_TRUE(window->SetInfo(QString::fromStdString(Filter("hbssycj", sbbddm))));
    window->resize(1500, 560);
    window->show();
    QApplication::setActiveWindow(window.get());
    return window;
  }

  // Results follow the order of `numbers`, not the session list; a number without a record is
  // skipped.
  static Json Sources(const std::vector<std::string>& numbers) {
    Json answer = Json::array();
    for (const std::string& number : numbers)
      for (const Json& record : bureau::Session().Shared()->jsEnvSources)
        if (base::MemberText(record, "税源编号") == number) answer.push_back(record);
    return answer;
  }

  static void Send(TfrmBBMerge& window, base::NoticeCode code, const std::string& text) {
    FormResultEvent notice(code, QString::fromStdString(text));
    QCoreApplication::sendEvent(&window, &notice);
  }
};

TEST_F(BBMergeEnvTest, TaxSourcesArriveAsRowsWithoutRunningTheRules) {
  auto window = OpenWindow("hbsdqsjsb");
  int changes = 0;
  // Counts DataChanged so the test can show that loading sources does not emit it.
  QObject::connect(window->dxExcel(), &SpreadsheetView::DataChanged,
                   [&](int, const sheet::Range&) { ++changes; });
  // Focus is dropped first, so the later wait shows the load hands focus back to the grid.
  window->dxExcel()->clearFocus();
  Send(*window, base::NoticeCode::kSourceRecords,
       Sources({"HBS330782001", "HBS330782002", "HBS330782003", "HBS330782005"}).dump());
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(window->dxExcel()->DataChangedAttached());
  EXPECT_TRUE(test::WaitFor([&] { return window->dxExcel()->hasFocus(); }, 2000));
  const sheet::Sheet* sheet = window->dxExcel()->CurrentSheet();
  ASSERT_NE(sheet, nullptr);
  // The first source lands in row 4 and the last one (005) in row 14, leaving row 15 empty.
  EXPECT_EQ(sheet->DisplayText(4, 0), "HBS330782001");
  EXPECT_EQ(sheet->DisplayText(14, 0), "HBS330782005");
  EXPECT_EQ(sheet->DisplayText(15, 0), "");
  EXPECT_TRUE(sheet->IsColumnHidden(27));
  // After the load the clerk's edits reach the rules' handler again.
  ASSERT_TRUE(window->dxExcel()->EnterText(4, 8, "100"));
  // A typed edit after the load emits DataChanged again.
  EXPECT_EQ(changes, 1);
  test::SaveShot(window.get(), "env_air_water_filled");

  // Saved rows (123) and last-month rows (124) come from jsChosenSources.
  Json& chosen = bureau::Session().Shared()->jsChosenSources;
  chosen = Json::array({Json{{"SyInfo", Sources({"HBS330782003"})[0]},
                             {"Data", {{"2", "11"}, {"9", "1000"}, {"10", "20"}}}}});
  // The mapped notice writes the chosen source's data into row 4; the last-month notice below
  // fills row 6.
  Send(*window, base::NoticeCode::kChosenSourcesMapped, "");
  sheet = window->dxExcel()->CurrentSheet();
  EXPECT_EQ(sheet->DisplayText(4, 1), "11");
  EXPECT_EQ(sheet->DisplayText(4, 15), "20");
  EXPECT_EQ(sheet->DisplayText(5, 0), "");
  Send(*window, base::NoticeCode::kChosenSourcesLastMonth, "");
  sheet = window->dxExcel()->CurrentSheet();
  EXPECT_EQ(sheet->DisplayText(6, 1), "12");
  EXPECT_EQ(sheet->DisplayText(6, 15), "20");
  // Still one: neither chosen-source notice emitted DataChanged.
  EXPECT_EQ(changes, 1);
}

TEST_F(BBMergeEnvTest, NoiseRowAfterAReadingBelowTheStandard) {
  auto window = OpenWindow("hbszcjsb");
  Send(*window, base::NoticeCode::kSourceRecords, Sources({"HBS330782007"}).dump());
  sheet::Sheet& sheet = *window->dxExcel()->CurrentSheet();
  // Row 5 exceeds the day standard of 65 by 5 dB; row 6 stays at the standard. The window's
  // cell-change frame runs the rules as the readings are typed.
  for (int row : {4, 5}) {
    sheet.SetText(row, 4, "1|昼间");
    // The active cell is set before each reading is written, so the rules treat it as the cell
    // being edited.
    window->dxExcel()->SetActiveCell(row, 5);
    sheet.SetText(row, 5, row == 4 ? "70" : "65");
  }
  ASSERT_FALSE(Messages().empty());
  // Row 4's reading of 70 yields 700.00 in column 8. Row 5's 65 is refused, cleared, and the
  // cursor stays on that cell.
  EXPECT_EQ(Messages().back(), "超标分贝不能小于1，即监测分贝数必须大于标准值 65");
  EXPECT_EQ(sheet.DisplayText(4, 8), "700.00");
  EXPECT_EQ(sheet.DisplayText(5, 5), "");
  EXPECT_EQ(window->dxExcel()->ActiveRow(), 5);
  EXPECT_EQ(window->dxExcel()->ActiveCol(), 5);
  test::SaveShot(window.get(), "env_noise_after_message");
}

}  // namespace
}  // namespace mbtq::gui
