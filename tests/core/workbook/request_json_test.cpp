/*
 * Builds filing requests from small in-memory workbooks against copies of the shipped
 * configuration, and compares them with golden files. Each test loads a FilingContext for one menu
 * and form, then fixes the period, identifiers and clock so the output repeats. BuildJsonRequest
 * or BuildXmlRequest reads the configured sheets and returns either the request or a user-facing
 * message. When a golden file is missing it is written and the test fails, so a new case fails on
 * its first run.
 */
#include "core/workbook/request/request_json.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>

#include "core/base/text_utils.h"
#include "core/db/database.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/request/request_xml.h"
#include "temp_dir.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;
using base::Json;

// The shipped configuration: templates' entries and configuration rows, a fixed clock.
class RequestTest : public ::testing::Test {
 protected:
  // Copies the database and two JSON files into a fresh temporary directory, then reopens the
  // global database there. Any database still open from before is closed first.
  void SetUp() override {
    const fs::path dist(MBTQ_DIST);
    fs::copy_file(dist / "tax_sb.db", dir_ / "tax_sb.db");
    for (const char* name : {"ExcelSet.json", "关联业务往来.json"})
      fs::copy_file(dist / name, dir_ / name);
    db::CloseDatabase();
    std::string error;
    ASSERT_TRUE(db::OpenDatabase(dir_ / "tax_sb.db", &error)) << error;
  }
  // Closes the global database so it is not left open on the temporary directory.
  void TearDown() override { db::CloseDatabase(); }

  // LoadFilingContext reads the template's entry and configuration rows from the copied files. The
  // values set after it are fixed so that the golden output does not vary between runs.
  FilingContext Load(const char* sbxmdm, const char* sbbddm) {
    FilingContext context;
    std::string error;
    EXPECT_TRUE(LoadFilingContext(dir_.path(), sbxmdm, sbbddm, &context, &error)) << error;
    context.sssq_q = "2026-10-01";
    context.sssq_z = "2026-12-31";
    context.pzxh = "PZ0001";
    context.swjgdm = "13301060000";
    context.djxh = "10113301000012345678";
    context.shxydm = "91330106MA2A000001";
    context.nsrmc = "杭州清河贸易有限公司";
    context.app_version = "1.0.0";
    // The clock returns 2026-12-14 09:05:07. The XML test expects this as 20261214 in tbrq and as
    // 20261214090507 in sbrq.
    context.clock = [] { return base::FromCivil({2026, 12, 14, 9, 5, 7}); };
    return context;
  }

  // The request against tests/data/requests/<name>, member order included. A missing golden
  // file is written for review and the test fails.
  static void ExpectGolden(const Json& request, const std::string& name) {
    const fs::path file = fs::path(MBTQ_TEST_DATA) / "requests" / name;
    // Two-space indentation plus a final newline is the exact form stored in the golden files.
    const std::string dumped = request.dump(2) + "\n";
    if (!fs::exists(file)) {
      test::WriteFile(file, dumped);
      FAIL() << "golden written: " << file;
    }
    EXPECT_EQ(dumped, test::ReadFile(file)) << name;
  }

  test::TempDir dir_;
};

// Takes a one-based row and column letters, as the sheet labels show them, and converts both to
// zero-based indices. For example, row 6, column B becomes (5, 1).
void Put(sheet::Sheet& s, int row, const char* letters, const std::string& text) {
  s.SetText(row - 1, base::ColumnNumber(letters) - 1, text);
}
// Stores a real number rather than text, so the request builder formats it itself: 1234.5 goes out
// as "1234.5".
void Put(sheet::Sheet& s, int row, const char* letters, double x) {
  s.SetNumber(row - 1, base::ColumnNumber(letters) - 1, x);
}

TEST_F(RequestTest, LandRowsWithPositionsAndFixedMembers) {
  FilingContext context = Load("cztdsyssycj", "");
  // Two check columns: a row with only the second one filled is still a request row.
  context.entry["check"]["城镇土地使用税申报-土地信息采集"]["checkcol"] = Json::array({2, 3});
  sheet::Workbook book;
  book.AddSheet("说明");
  sheet::Sheet& s = *book.AddSheet("城镇土地使用税申报-土地信息采集");
  // Rows 6, 7 and 8 each fill a check column and become three grid entries, with the third entry's
  // xh equal to 3. Row 9 fills only column D and is left out.
  Put(s, 6, "B", "TD001");
  Put(s, 6, "C", "ZD-1");
  Put(s, 6, "E", "1|土地使用权人");
  Put(s, 6, "K", 1234.5);
  Put(s, 6, "Y", "0011|减免|SX01");
  Put(s, 7, "B", "TD002");
  Put(s, 8, "C", "ZD-3");  // only the second check column
  // The currency sign and the thousands separator are stripped, so ￥1,000.25 goes out as
  // "1000.25".
  Put(s, 8, "Q", "￥1,000.25");
  Put(s, 9, "D", "not a data row");
  const RequestResult r = BuildJsonRequest(book, context);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.json["tdsyxxdrGrid"].size(), 3u);
  EXPECT_EQ(r.json["tdsyxxdrGrid"][2]["xh"], 3);
  EXPECT_EQ(r.json["tdsyxxdrGrid"][0]["zytdmj"], "1234.5");
  EXPECT_EQ(r.json["tdsyxxdrGrid"][2]["dj"], "1000.25");
  EXPECT_EQ(book.active_sheet(), 0);  // the sheet active before
  ExpectGolden(r.json, "land.json");
}

TEST_F(RequestTest, PropertyRows) {
  FilingContext context = Load("fcssycj", "");
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("房产税申报-房产税税源信息采集");
  Put(s, 6, "B", "FC001");
  Put(s, 6, "D", "办公楼");
  Put(s, 6, "S", 5000000);
  const RequestResult r = BuildJsonRequest(book, context);
  ASSERT_TRUE(r.ok) << r.message;
  ExpectGolden(r.json, "property.json");
}

TEST_F(RequestTest, VehiclesAndVessels) {
  {
    FilingContext context = Load("ccssyxxcj", "ccssyxxcj_clxxcj");
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet("车辆税源明细采集");
    Put(s, 3, "B", "浙A12345");
    Put(s, 3, "C", "LSVAA4182E2123456");
    Put(s, 3, "D", "101140102|乘用车1.0-1.6升");
    Put(s, 3, "I", 1.6);
    Put(s, 3, "AA", "0101");
    // Row 5 has only its VIN, and row 4 is empty. Its ccsxh is its sheet row, 5, and its empty
    // displacement goes out as "0".
    Put(s, 5, "C", "LSVAA4182E2654321");
    const RequestResult r = BuildJsonRequest(book, context);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.json["clqkxxs_insert"][1]["ccsxh"], 5);
    EXPECT_EQ(r.json["clqkxxs_insert"][1]["pql"], "0");
    ExpectGolden(r.json, "vehicles.json");
  }
  {
    FilingContext context = Load("ccssyxxcj", "ccssyxxcj_cbxxcj");
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet("船舶税源明细采集");
    Put(s, 3, "B", "REG-1");
    Put(s, 3, "D", "101140611|机动船舶");
    Put(s, 3, "F", "浙航一号 & <二>");
    const RequestResult r = BuildJsonRequest(book, context);
    ASSERT_TRUE(r.ok) << r.message;
    ExpectGolden(r.json, "vessels.json");
  }
}

TEST_F(RequestTest, MissingEntriesAndEmptySheets) {
  FilingContext context = Load("cztdsyssycj", "");
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("城镇土地使用税申报-土地信息采集");
  // A sheet without any data row gives the at-least-one-row message.
  RequestResult r = BuildJsonRequest(book, context);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "请至少填写一行数据！");
  Put(s, 6, "B", "TD001");
  // Without checkcol, or without the whole check member, rows cannot be located, and both cases
  // give the same message.
  context.entry["check"]["城镇土地使用税申报-土地信息采集"].erase("checkcol");
  r = BuildJsonRequest(book, context);
  EXPECT_EQ(r.message, "生成请求信息出错，无法定位行，请联系客服热线4000-000000！");
  context.entry.erase("check");
  r = BuildJsonRequest(book, context);
  EXPECT_EQ(r.message, "生成请求信息出错，无法定位行，请联系客服热线4000-000000！");
  // Switching the title and the kind to a template this builder cannot locate gives the
  // JSON-specific message.
  context.title = "企业所得税分配表";
  context.kind = TemplateKindOf(context.title);
  r = BuildJsonRequest(book, context);
  EXPECT_EQ(r.message, "生成JSON请求信息出错，无法定位，请联系客服热线4000-000000！");
}

TEST_F(RequestTest, StampDutySummaryMergesRowsWithoutSettlement) {
  FilingContext context = Load("yhslfsycj", "");
  sheet::Workbook book;
  sheet::Sheet& main = *book.AddSheet("印花税税源信息采集表");
  sheet::Sheet& settled = *book.AddSheet("实际结算信息");
  sheet::Sheet& parties = *book.AddSheet("对方书立人信息");
  // Fills one main row with the uuid in A, the amount in K, the tax in O, and the settlement date
  // in L only when one is given. The other columns are the same for every row.
  const auto row = [&](int r, const char* uuid, double amount, double tax, const char* sjjsrq) {
    Put(main, r, "A", uuid);
    Put(main, r, "C", "购销合同");
    Put(main, r, "D", "1|按期申报");
    Put(main, r, "E", 1);
    Put(main, r, "F", "101110101|购销合同");
    Put(main, r, "G", "101110101001|买卖合同");
    Put(main, r, "K", amount);
    if (*sjjsrq) Put(main, r, "L", sjjsrq);
    Put(main, r, "O", tax);
    Put(main, r, "P", "0009049901|其他减免");
    Put(main, r, "Q", 0);
  };
  // Rows 8 and 9 have no settlement date and share an item, so they merge into one summary. That
  // summary has 2 vouchers, tax 0.1 + 0.2 = 0.3 and base 100.1 + 200.2 = 300.3. Row 10 has a date
  // and gets a summary entry of its own.
  row(8, "U1", 100.1, 0.1, "");
  row(9, "U2", 200.2, 0.2, "");
  row(10, "U3", 300, 0.3, "2026-11-01");
  Put(settled, 2, "A", "U3");
  Put(settled, 2, "B", "2026-11-01");
  Put(settled, 2, "C", 300);
  Put(settled, 3, "A", "U9");  // no such main row: left out
  Put(settled, 3, "B", "2026-11-02");
  Put(parties, 2, "A", "U1");
  Put(parties, 2, "B", "甲公司");
  const RequestResult r = BuildJsonRequest(book, context);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.json["sjdata"].size(), 1u);
  // The payload is carried as a JSON string in sjdata[0].data, so it is parsed again here. Its
  // first member must be csVersion.
  const Json data = Json::parse(r.json["sjdata"][0]["data"].get<std::string>());
  EXPECT_EQ(data.begin().key(), "csVersion");
  const Json& summary = data["hzsbxxList"];
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0]["yspzsl"], "2");
  EXPECT_EQ(summary[0]["ynse"], "0.3");
  EXPECT_EQ(summary[0]["jsjehjs"], "300.3");
  EXPECT_EQ(summary[0]["jmse"], "0");
  EXPECT_EQ(summary[0]["zspmmc"], "101110101|购销合同");
  EXPECT_EQ(summary[1]["sjjsrq"], "2026-11-01");
  EXPECT_EQ(data["sbxxmxList"].size(), 2u);  // one settlement, one party
  ExpectGolden(r.json, "stamp.json");
  // Without its main sheet the stamp duty's request cannot be built.
  sheet::Workbook details;
  details.AddSheet("实际结算信息");
  EXPECT_EQ(BuildJsonRequest(details, context).message,
            "生成请求信息出错，无法定位行，请联系客服热线4000-000000！");
}

// Only parts answered Y on the form sheet are sent. G103000 is answered N, so no part carries its
// code even though its sheet holds data.
TEST_F(RequestTest, RelatedPartyParts) {
  FilingContext context = Load("ndywwl", "");
  sheet::Workbook book;
  sheet::Sheet& form = *book.AddSheet("企业年度关联业务往来报告表填报表单");
  const auto choose = [&](int r, const char* code, const char* yn) {
    Put(form, r, "A", code);
    Put(form, r, "C", yn);
  };
  choose(4, "G000000", "Y|是");
  choose(5, "G102000", "Y|是");
  choose(6, "G103000", "N|否");
  choose(7, "G107000", "Y|是");
  choose(8, "G112000", "Y|是");
  sheet::Sheet& info = *book.AddSheet("G000000报告企业信息表");
  Put(info, 3, "E", "91330106MA2A000001");
  sheet::Sheet& g102 = *book.AddSheet("G102000有形资产所有权交易表");
  Put(g102, 6, "D", "甲公司");
  Put(g102, 6, "F", 10);
  sheet::Sheet& g103 = *book.AddSheet("G103000无形资产所有权交易表");
  Put(g103, 6, "D", "乙公司");
  sheet::Sheet& in = *book.AddSheet("G107000融通资金表融入资金");
  Put(in, 5, "B", "丙公司");
  Put(in, 4, "H", "1.5");
  Put(in, 4, "I", "2.5");
  Put(in, 4, "J", "3.5");
  sheet::Sheet& out = *book.AddSheet("G107000融通资金表融出资金");
  Put(out, 5, "B", "丁公司");
  sheet::Sheet& g112 = *book.AddSheet("G112000境外关联方信息表");
  Put(g112, 4, "B", "Foreign Ltd");
  Put(g112, 5, "B", "Other Ltd");
  const RequestResult r = BuildJsonRequest(book, context);
  ASSERT_TRUE(r.ok) << r.message;
  for (const Json& part : r.json["sjdata"]) EXPECT_NE(part["sbbddm"], "g103000");
  ExpectGolden(r.json, "related_party.json");
}

TEST_F(RequestTest, CigaretteXml) {
  // The cigarette template goes out as taxML XML. pugixml parses it back so that single values can
  // be checked by path.
  FilingContext context = Load("jypfxfs", "");
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("卷烟批发企业月份销售明细清单");
  // Row 3 carries the totals in G and H, and row 4 is the only detail row. The last child of the
  // list holds xse from H3.
  Put(s, 3, "G", 30);
  Put(s, 3, "H", 4500.5);
  Put(s, 4, "A", 1);
  Put(s, 4, "B", "6901028001");
  Put(s, 4, "C", "中华(硬) \"84mm\"");
  Put(s, 4, "D", "1|甲类");
  Put(s, 4, "E", "2|批发");
  Put(s, 4, "G", 30);
  const RequestResult r = BuildXmlRequest(book, context);
  ASSERT_TRUE(r.ok) << r.message;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(r.xml.c_str()));
  const auto text = [&](const char* path) {
    return std::string(doc.select_node(path).node().text().get());
  };
  EXPECT_EQ(std::string(doc.document_element().attribute("xmlns").value()),
            std::string(kTaxMlNamespace));
  EXPECT_EQ(text("/taxML/sbbXfs2008YlxfsJypfyfXsmx/head/publicHead/tbrq"), "20261214");
  EXPECT_EQ(text("//sssq/rqQ"), "2026-10-01");
  EXPECT_EQ(doc.select_nodes("//sbbXfs2008YlxfsJypfYfXsmx/JypfYfMxxx").size(), 1u);
  // The codes before '|' are padded to two digits, so 1 becomes 01 and 2 becomes 02.
  EXPECT_EQ(text("//JypfYfMxxx[1]/jylb"), "01");
  EXPECT_EQ(text("//JypfYfMxxx[1]/jylx"), "02");
  // Quotes in the name must come back unchanged after the XML round trip.
  EXPECT_EQ(text("//JypfYfMxxx[1]/jypzgg"), "中华(硬) \"84mm\"");
  EXPECT_EQ(text("//sbbXfs2008YlxfsJypfYfXsmx/*[last()]/xse"), "4500.5");
  EXPECT_EQ(std::string(doc.document_element().last_child().name()), "headAffix");
  EXPECT_EQ(text("/taxML/headAffix/sbrq"), "20261214090507");
  EXPECT_EQ(text("/taxML/headAffix/pzzlDm"), "293");
  // The XML golden file is compared as raw text, not re-dumped JSON.
  const fs::path file = fs::path(MBTQ_TEST_DATA) / "requests" / "cigarette.xml";
  if (!fs::exists(file)) {
    test::WriteFile(file, r.xml);
    FAIL() << "golden written: " << file;
  }
  EXPECT_EQ(r.xml, test::ReadFile(file));
}

}  // namespace
}  // namespace mbtq::workbook
