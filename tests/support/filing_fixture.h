// A logged-in enterprise ready to submit: the saved-data folder set and the browser launcher
// captured, with the cells a clerk fills for a land-tax source and a withholding report. The
// submission tests of the workbook and of its windows share it.
#pragma once

#include <string>
#include <vector>

#include "core/platform/desktop.h"
#include "report_fixture.h"

namespace mbtq::test {

struct CellText {
  const char* cell;
  const char* text;
};

inline constexpr char kLandSheet[] = "城镇土地使用税申报-土地信息采集";
inline constexpr CellText kLandCells[] = {
    {"B6", "TD001"},         {"D6", "地块一"}, {"J6", "2020-01-01"}, {"K6", "100"},
    {"L6", "330106|西湖区"}, {"V6", "1|一级"}, {"X6", "2026-01-01"}};

inline constexpr char kWithholdingSheet[] = "代扣代缴、代收代缴税款明细报告表";
inline constexpr CellText kWithholdingCells[] = {{"B2", "91330106MA27XK3L5D"},
                                                 {"C2", "杭州青禾科技有限公司"},
                                                 {"D2", "10101|增值税"},
                                                 {"E2", "101010101|货物"},
                                                 {"F2", "2026-10-01"},
                                                 {"G2", "2026-12-31"},
                                                 {"I2", "1000"},
                                                 {"L2", "0.03"}};

class FilingFixture : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    bureau::Session().SetSavedDir(dir_ / "saved");
    previous_launcher_ =
        platform::SetDesktopLauncher([this](const std::vector<std::string>& argv, std::string*) {
          opened_.push_back(argv.back());
          return true;
        });
  }
  void TearDown() override {
    platform::SetDesktopLauncher(previous_launcher_);
    ReportFixture::TearDown();
  }

  // The pages opened in the browser, in order.
  std::vector<std::string> opened_;

 private:
  platform::DesktopLauncher previous_launcher_;
};

}  // namespace mbtq::test
