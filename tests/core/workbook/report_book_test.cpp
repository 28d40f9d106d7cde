/*
 * Tests opening report templates through ReportBook::SetInfo and the fixture's Open. Each failure
 * must end with a specific user message and no workbook: malformed filters, unknown menus or
 * forms, a missing or corrupt template and a broken ExcelSet.json. Faults injected into the bureau
 * simulator must end the setup with the service's text. A successful opening must set the title,
 * file, codes, period, row limit, datasets, sheet protection and prefilled cells. Messages and
 * wait texts recorded by the fixture accumulate within a test, which the checks after the loops
 * rely on.
 */
#include "core/workbook/book/report_book.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/services.h"
#include "core/bureau/settings.h"
#include "core/db/database.h"
#include "core/sheet/cell_address.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;
using test::kHengsen;

// Simulator paths that faults are attached to and whose requests are counted.
constexpr const char* kEnvPath = bureau::endpoints::kEnvTaxSources;
constexpr const char* kEntrustedPath = bureau::endpoints::kEntrustedItems;

class ReportBookTest : public test::ReportFixture {
 protected:
  // Converts an A1-style name such as "F8" to zero-based (7, 5) through ParseCellName and reads
  // that cell's display text. A name that does not parse fails the expectation.
  std::string Cell(ReportBook& book, const char* name, int sheet = 0) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(name, &row, &col));
    return book.Book()->GetSheet(sheet).DisplayText(row, col);
  }
};

TEST_F(ReportBookTest, FailingSetupsReturnFalseWithTheirMessage) {
  const std::string hotline = "请联系客服热线4000-000000！";
  struct Case {
    std::string filter;
    std::string sbxmdm;
    std::string message;
  };
  // Malformed JSON and a JSON array both give the internal-fault message. An unknown menu, or an
  // unknown form of a known menu, gives the "being completed" message.
  const Case cases[] = {
      {"{not json", "", "无法加载对应功能，系统内部异常，" + hotline},
      {"[1,2]", "", "无法加载对应功能，系统内部异常，" + hotline},
      {Filter("nothing", ""), "nothing", "该功能正在完善中..."},
      {Filter("ccssyxxcj", "ccssyxxcj_other"), "ccssyxxcj", "该功能正在完善中..."},
  };
  for (const Case& c : cases) {
    ReportBook book(nullptr, nullptr);
    OpenMenu(c.sbxmdm, "");
    EXPECT_FALSE(book.SetInfo(c.filter)) << c.filter;
    EXPECT_EQ(LastMessage(), c.message) << c.filter;
    // None of these failures leaves a workbook behind.
    EXPECT_EQ(book.Book(), nullptr) << c.filter;
  }
  // A missing, a corrupt template and a broken configuration file.
  const auto land = dir_ / "template" / "城镇土地使用税模板.xlsx";
  // The template is moved away for the missing case and restored further down. This lets the same
  // test corrupt it and then break the configuration file.
  std::filesystem::rename(land, dir_ / "moved.xlsx");
  ReportBook missing(nullptr, nullptr);
  EXPECT_FALSE(Open(missing, "cztdsyssycj"));
  EXPECT_EQ(LastMessage(), "功能模板缺失，" + hotline + "\r\n城镇土地使用税采集模板");
  // The file starts with PK but is not a workbook. Only the prefix of the "cannot open" message is
  // compared, because more text may follow it.
  test::WriteFile(land, "PK not really a workbook");
  ReportBook corrupt(nullptr, nullptr);
  EXPECT_FALSE(Open(corrupt, "cztdsyssycj"));
  EXPECT_EQ(
      LastMessage().rfind("功能模板无法打开，" + hotline + "\r\n城镇土地使用税采集模板\r\n", 0), 0u)
      << LastMessage();
  std::filesystem::rename(dir_ / "moved.xlsx", land);
  // ExcelSet.json is cut off in the middle of an object, and the message must name that file.
  test::WriteFile(dir_ / "ExcelSet.json", "{\"城镇土地使用税采集模板\":");
  ReportBook broken(nullptr, nullptr);
  EXPECT_FALSE(Open(broken, "cztdsyssycj"));
  EXPECT_NE(LastMessage().find("ExcelSet.json"), std::string::npos) << LastMessage();
  // After all these failures the wait indicator must be hidden.
  EXPECT_FALSE(ui_.wait_visible());
}

TEST_F(ReportBookTest, BureauFaultsEndTheSetupWithTheServicesText) {
  // Three fault kinds are used. The first is an HTML body where JSON is expected and the second is
  // an HTTP 503 status. The third is a result code with its own message, which must reach the user
  // unchanged.
  const Json html{{"kind", "body"}, {"body", "<html></html>"}, {"contentType", "text/html"}};
  const Json down{{"kind", "status"}, {"status", 503}};
  const Json refused{{"kind", "result"}, {"resultCode", "300001"}, {"resultMsg", "无权限！"}};
  struct Case {
    const char* path;
    Json fault;
    const char* sbxmdm;
    const char* sbbddm;
    std::string message;
  };
  const Case cases[] = {
      {kEnvPath, html, "hbssyxxcj", "", "服务器返回环保税源信息有误1！"},
      {kEnvPath, down, "hbssycj", "hbsgfjsb",
       "获取企业环保税源信息出错！电子税务局服务异常\r\nHTTP/1.1 503 Service Unavailable"},
      {kEnvPath, refused, "hbssycj", "hbsdqsjsb", "无权限！"},
      {kEntrustedPath, html, "wtdz", "", "服务器返回可代征信息有误1！"},
      {kEntrustedPath, down, "wtdz", "",
       "获取企业可代征信息出错！电子税务局服务异常\r\nHTTP/1.1 503 Service Unavailable"},
  };
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = c.path;
    // Each case attaches its fault to its path before opening. The HTML and 503 faults yield the
    // client's own texts, and the refusal yields the bureau's message.
    sim_->Fault(fault);
    ReportBook book(nullptr, nullptr);
    EXPECT_FALSE(Open(book, c.sbxmdm, c.sbbddm)) << c.sbxmdm;
    EXPECT_EQ(LastMessage(), c.message) << c.sbxmdm;
    EXPECT_EQ(book.Book(), nullptr);
  }
  // Both fetches must have shown their wait text, and the indicator must end hidden.
  const auto waits = ui_.wait_texts();
  EXPECT_NE(std::find(waits.begin(), waits.end(), "正在获取环境税源信息，请稍候..."), waits.end());
  EXPECT_NE(std::find(waits.begin(), waits.end(), "正在获取企业可代征信息，请稍候..."),
            waits.end());
  EXPECT_FALSE(ui_.wait_visible());
  // An unknown environmental form still fetches the sources before it is refused.
  const size_t before = sim_->Requests(kEnvPath).size();
  ReportBook other(nullptr, nullptr);
  EXPECT_FALSE(Open(other, "hbssycj", "hbsunknown"));
  EXPECT_EQ(LastMessage(), "该功能正在完善中...");
  // Exactly one more request reached the environmental path.
  EXPECT_EQ(sim_->Requests(kEnvPath).size(), before + 1);
}

TEST_F(ReportBookTest, LandTemplateOpensWithItsStateAndDatasets) {
  ReportBook book(nullptr, nullptr);
  // Stale menu attributes are set first. The expected period shows that opening does not take its
  // dates from them.
  bureau::Session().SetMenuAttrs({"stale", "stale", "1999-01-01", "1999-12-31"});
  // The menu code is given in upper case and still opens the template, so the code's case does not
  // matter.
  ASSERT_TRUE(Open(book, "CZTDSYSSYCJ")) << LastMessage();
  EXPECT_EQ(book.sTemplateTitle(), "城镇土地使用税采集模板");
  EXPECT_EQ(book.sTemplateFile(), dir_ / "template" / "城镇土地使用税模板.xlsx");
  // The configuration codes differ from the menu code the template was opened with.
  EXPECT_EQ(book.sPzSbxmdm(), "cztdsysfcs");
  EXPECT_EQ(book.sPzSbbddm(), "cztdsys_syxxcj");
  EXPECT_EQ(book.PeriodText(), "所属时期：2026-10-01 - 2026-12-31");
  EXPECT_EQ(book.SaveCaption(), "上传至电子税务局");
  EXPECT_FALSE(book.QuickVisible());
  EXPECT_EQ(book.RowLimit(), 5000);
  EXPECT_EQ(book.iActiveRow, -1);
  // This opening leaves qryCodeA and qryPzConfig open, with rows in qryPzConfig, and qryCodeB
  // closed.
  EXPECT_TRUE(db::qryCodeA()->Active());
  EXPECT_FALSE(db::qryCodeB()->Active());
  ASSERT_TRUE(db::qryPzConfig()->Active());
  EXPECT_GT(db::qryPzConfig()->RecordCount(), 0u);
  EXPECT_TRUE(book.jsTemplate().contains("valself"));
  for (int i = 0; i < book.Book()->SheetCount(); ++i)
    EXPECT_TRUE(book.Book()->GetSheet(i).IsProtected());
  EXPECT_EQ(ui_.wait_texts().back(), "");
  // The stamp duty allows 20000 rows, and the next opening goes back to 5000.
  ReportBook stamp(nullptr, nullptr);
  ASSERT_TRUE(Open(stamp, "yhslfsycj")) << LastMessage();
  EXPECT_EQ(stamp.RowLimit(), 20000);
  EXPECT_EQ(stamp.QuickCaption(), "历史数据查看");
  // Reusing the first book object for another template also replaces its title, besides resetting
  // the row limit.
  ASSERT_TRUE(Open(book, "fcssycj")) << LastMessage();
  EXPECT_EQ(book.RowLimit(), 5000);
  EXPECT_EQ(book.sTemplateTitle(), "房产税模板");
}

TEST_F(ReportBookTest, StampDutyPrefillWritesARowPerRecognisedItem) {
  std::string error;
  // Tax types are fetched before the book opens, and the recognised items must then include
  // 101110101.
  ASSERT_TRUE(bureau::FetchTaxTypes(&error)) << error;
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "yhslfsycj")) << LastMessage();
  EXPECT_NE(std::find(book.StampItems().begin(), book.StampItems().end(), "101110101"),
            book.StampItems().end());
  // Row 8 is the first data row, numbered 1. It holds the first recognised item with the period
  // dates, the declaration type "00|按期申报" and a rate.
  EXPECT_EQ(Cell(book, "B3"), "2026-10-01");
  EXPECT_EQ(Cell(book, "D3"), "2026-12-31");
  EXPECT_EQ(Cell(book, "A8"), "1");
  EXPECT_EQ(Cell(book, "D8"), "00|按期申报");
  // F8 must begin with the item code followed by '|', and a non-empty name must follow.
  EXPECT_EQ(Cell(book, "F8").rfind("101110101|", 0), 0u) << Cell(book, "F8");
  EXPECT_GT(Cell(book, "F8").size(), std::string("101110101|").size());
  EXPECT_EQ(Cell(book, "C8"), Cell(book, "F8"));  // an item without sub-items
  EXPECT_EQ(Cell(book, "E8"), "0");
  EXPECT_EQ(Cell(book, "H8"), "2026-10-01");
  EXPECT_EQ(Cell(book, "J8"), "2026-12-31");
  EXPECT_FALSE(Cell(book, "N8").empty());  // the rate
  EXPECT_EQ(Cell(book, "A9"), "2");
  // Reset refills the template from scratch.
  book.Book()->GetSheet(0).SetText(7, 5, "changed");
  book.Book()->GetSheet(0).SetText(40, 5, "stray");
  ASSERT_TRUE(book.Reset());
  EXPECT_EQ(Cell(book, "F8").rfind("101110101|", 0), 0u);
  EXPECT_EQ(Cell(book, "F41"), "");
}

TEST_F(ReportBookTest, EntrustedAndEnvironmentalHeadersArePrefilled) {
  ReportBook entrusted(nullptr, nullptr);
  ASSERT_TRUE(Open(entrusted, "wtdz")) << LastMessage();
  // B3 holds the enterprise's id, and B4 and E4 must both parse as dates.
  EXPECT_EQ(Cell(entrusted, "B3"), test::kQinghe.id);
  base::CivilDate date;
  EXPECT_TRUE(base::ParseDate(Cell(entrusted, "B4"), &date)) << Cell(entrusted, "B4");
  EXPECT_TRUE(base::ParseDate(Cell(entrusted, "E4"), &date)) << Cell(entrusted, "E4");

  StartNewRun();
  // A new run with the environmental enterprise. Rows 7 and 8 then hold its first two sources.
  Use(kHengsen, "13307820000", "330782");
  ReportBook env(nullptr, nullptr);
  ASSERT_TRUE(Open(env, "hbssyxxcj")) << LastMessage();
  EXPECT_EQ(Cell(env, "I3").empty(), false);
  EXPECT_EQ(Cell(env, "A7"), "HBS330782001");
  EXPECT_EQ(Cell(env, "B7"), "DA001");
  EXPECT_EQ(Cell(env, "I7"), "A|大气污染物");  // code|name where the record has "_zh"
  EXPECT_EQ(Cell(env, "A8"), "HBS330782002");
  // The computation sheets fetch the same sources but fill no rows of them.
  ReportBook air(nullptr, nullptr);
  // The air computation form fetches the same sources and starts with no rows. It shows the
  // quick-select button with its own caption.
  ASSERT_TRUE(Open(air, "hbssycj", "hbsdqsjsb")) << LastMessage();
  EXPECT_EQ(Cell(air, "A7"), "");
  EXPECT_TRUE(air.QuickVisible());
  EXPECT_EQ(air.QuickCaption(), "快速选择税源");
}

TEST_F(ReportBookTest, BrokenSelectionFilesWarnAndTheOpeningGoesOn) {
  // A broken valself.json gives a warning with the internal-error prefix as the first recorded
  // message. The opening still succeeds, and the check settings are still loaded.
  test::WriteFile(dir_ / "valself.json", "{broken");
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "ndywwl")) << LastMessage();
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(
      Messages().front().rfind("系统异常，无法获取数据选择项，请联系客服热线4000-000000！\r\n", 0),
      0u)
      << Messages().front();
  EXPECT_TRUE(book.jsTemplate().contains("check"));  // from 关联业务往来.json
}

}  // namespace
}  // namespace mbtq::workbook
