// The shipped templates as a clerk first sees them in the spreadsheet view.
#include <gtest/gtest.h>

#include <QTabBar>
#include <memory>

#include "core/sheet/xlsx/xlsx_reader.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

// One shipped template under MBTQ_DIST/template, and the name its screenshot is saved under.
struct Case {
  const char* file;
  const char* shot;
};

TEST(TemplateViewTest, ShippedTemplatesOpenWithTheirVisibleSheetsOnly) {
  test::App();
  const Case cases[] = {
      {"印花税税源信息采集.xlsx", "template_stamp"},
      {"城镇土地使用税模板.xlsx", "template_land"},
      {"大气、水污染物计算.xlsx", "template_air_water"},
  };
  for (const auto& c : cases) {
    std::string error;
    // u8path reads the Chinese file names as UTF-8, whatever the platform's narrow encoding is.
    auto path = std::filesystem::path(MBTQ_DIST) / "template" / std::filesystem::u8path(c.file);
    std::shared_ptr<sheet::Workbook> book = sheet::LoadXlsx(path, &error);
    ASSERT_TRUE(book) << c.file << ": " << error;
    int visible = 0;
    // Counts the sheets in the kVisible state. Hidden sheets must get no tab, so the view's tab
    // count has to match this number.
    for (int i = 0; i < book->SheetCount(); ++i) {
      if (book->GetSheet(i).state() == sheet::SheetState::kVisible) ++visible;
    }
    SpreadsheetView view;
    view.resize(1100, 560);
    view.SetWorkbook(book);
    view.show();
    EXPECT_EQ(view.SheetTabs()->count(), visible) << c.file;
    test::SaveShot(&view, c.shot);
  }
}

}  // namespace
}  // namespace mbtq::gui
