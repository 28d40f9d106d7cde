/*
 * Checks how collection rows in JSON become upload lists, how those lists are wrapped into a
 * request, and which rows the upload check refuses. Row builds a fully populated row whose text
 * members derive from its uuid. The first test merges, splits and detaches rows through
 * BuildFilingLists. The second wraps that result with BuildFilingRequest and inspects key order
 * and encoding. The third drives CheckUploadRows with one change per case, then covers the
 * sub-item rule.
 */
#include "core/ledger/filing_request.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

namespace mbtq::ledger {
namespace {

using base::Json;

// A collection row as the sheet writing leaves it.
Json Row(const std::string& uuid, const std::string& zspm, const std::string& amount,
         const std::string& rate, const std::string& ynse) {
  // Every value is a string, as the sheet leaves it. The uuid feeds the number, name and
  // counterparty, and zspmmc is "code|税目code", which a combined summary row takes as its yspzmc.
  return Json{{"ynspzbh", "N" + uuid},
              {"yspzmc", "合同" + uuid},
              {"zspm_dm", zspm},
              {"zszm_dm", ""},
              {"ynspzsllsrq", "2023-01-05"},
              {"jsjehjs", amount},
              {"sjjsrq", ""},
              {"sjjsje", ""},
              {"ssjmxz_dm", ""},
              {"jmse", ""},
              {"dfslrmc", "方" + uuid},
              {"dfslrnsrsbh", "91" + uuid},
              {"dfslrsjje", amount},
              {"zszmmc", ""},
              {"zspmmc", zspm + "|税目" + zspm},
              {"jmxzmc", ""},
              {"uuid", uuid},
              {"yspzsl", "1"},
              {"sl_1", rate},
              {"ynse", ynse},
              {"sbqxlx", "00"},
              {"skssqq", "2023-01-01"},
              {"skssqz", "2023-03-31"}};
}

TEST(FilingRequestTest, ListsCombineRowsWithoutSettlementDate) {
  Json rows = Json::array();
  rows.push_back(Row("1", "101110103", "100", "0.0003", "0.03"));
  rows.push_back(Row("2", "101110103", "50.5", "0.0003", "0.02"));
  rows[1]["yspzsl"] = "x";  // unreadable counts 1
  rows.push_back(Row("3", "101110103", "7", "0.0003", "0"));
  rows[2]["sjjsrq"] = "2023-01-05";
  rows[2]["sjjsje"] = "7";
  rows[2]["sjjsxx"] = Json::array({Json{{"sjjsje", "7"}, {"sjjsrq", "2023-01-05"}}});
  rows.push_back(Row("4", "101110108", "900", "0.001", "0.9"));
  rows[3]["slrxx"] = Json::array();
  for (const char* n : {"A", "B", "C"})
    rows[3]["slrxx"].push_back(
        Json{{"dfslrmc", std::string("方") + n}, {"dfslrnsrsbh", n}, {"dfslrsjje", "300"}});
  rows.push_back(Row("5", "101110103", "10", "0.0003", "0"));
  rows[4]["ssjmxz_dm"] = "0001011801";  // another relief: its own summary
  rows[4]["jmse"] = "0";

  // Rows 1 and 2 share 税目, rate and an empty relief and have no settlement date, so they merge.
  // Row 3 is settled, row 4 has another 税目 and three counterparties, and row 5 carries its own
  // relief code.
  const Json inner = BuildFilingLists(rows, "2023-01-01", "2023-03-31", "3.1.0");
  EXPECT_EQ(inner.begin().key(), "clientVersion");
  EXPECT_EQ(inner["clientVersion"], "3.1.0");
  // sbxxList keeps all five rows in order with only the nested arrays removed, so the first row
  // equals its input.
  const Json& list = inner["sbxxList"];
  ASSERT_EQ(list.size(), 5u);
  for (const Json& r : list) {
    EXPECT_FALSE(r.contains("sjjsxx"));
    EXPECT_FALSE(r.contains("slrxx"));
  }
  EXPECT_EQ(list[0], rows[0]);
  // Nested arrays move into sbxxmxList in row order, each entry tagged with syuuid, the uuid of
  // its row: first the one settlement of row 3, then the three parties of row 4.
  const Json& details = inner["sbxxmxList"];
  ASSERT_EQ(details.size(), 4u);
  EXPECT_EQ(details[0], Json::parse(R"({"sjjsje":"7","sjjsrq":"2023-01-05","syuuid":"3"})"));
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(details[i]["syuuid"], "4");
  EXPECT_EQ(details[3]["dfslrnsrsbh"], "C");

  const Json& summary = inner["hzsbxxList"];
  ASSERT_EQ(summary.size(), 4u);  // 1+2 combined, 3 (settled), 4, 5 (other relief)
  const Json& combined = summary[0];
  EXPECT_EQ(combined["ynspzbh"], "");
  EXPECT_EQ(combined["yspzmc"], "101110103|税目101110103");
  // The unreadable count of row 2 counts as 1, so the two rows give 2. The amounts add to 150.5,
  // and the tax is recomputed from that sum and rounded to two places.
  EXPECT_EQ(combined["yspzsl"], "2");
  EXPECT_EQ(combined["jsjehjs"], "150.5");
  EXPECT_EQ(combined["ynse"], "0.05");  // 150.5 x 0.0003 = 0.04515
  EXPECT_EQ(combined["jmse"], "");
  // A combined row takes the period end as its signing date and blanks its number and counterparty
  // members.
  EXPECT_EQ(combined["ynspzsllsrq"], "2023-03-31");
  EXPECT_EQ(combined["skssqq"], "2023-01-01");
  EXPECT_EQ(combined["skssqz"], "2023-03-31");
  for (const char* key : {"dfslrmc", "dfslrnsrsbh", "dfslrsjje"}) EXPECT_EQ(combined[key], "");
  EXPECT_EQ(summary[1]["uuid"], "3");
  EXPECT_FALSE(summary[1].contains("sjjsxx"));
  EXPECT_EQ(summary[2]["uuid"], "4");
  EXPECT_FALSE(summary[2].contains("slrxx"));
  EXPECT_EQ(summary[2]["ynse"], "0.9");
  EXPECT_EQ(summary[3]["uuid"], "5");
  EXPECT_EQ(summary[3]["jmse"], "0");  // a single row is copied as it is

  // A settled row is never the target, even when it came first.
  Json settled_first = Json::array({rows[2], rows[0], rows[1]});
  // Summary order follows first appearance. The settled row therefore comes first, and rows 1 and
  // 2 still merge behind it at index 1.
  const Json again = BuildFilingLists(settled_first, "2023-01-01", "2023-03-31", "v");
  ASSERT_EQ(again["hzsbxxList"].size(), 2u);
  EXPECT_EQ(again["hzsbxxList"][1]["jsjehjs"], "150.5");
  EXPECT_EQ(again["hzsbxxList"][0]["jsjehjs"], "7");
}

TEST(FilingRequestTest, RequestMembersInTheirOrder) {
  const Json inner = BuildFilingLists(Json::array({Row("1", "101110103", "1", "0.0003", "0")}),
                                      "2023-01-01", "2023-03-31", "3.1.0");
  const std::string text = BuildFilingRequest(inner, "2023-01-01", "2023-03-31");
  const Json request = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : request.items()) keys.push_back(k);
  // Members keep insertion order instead of being sorted. The inner lists travel as one serialized
  // string in data.
  EXPECT_EQ(keys, (std::vector<std::string>{"sbxmdm", "sssq_q", "sssq_z", "sjdata"}));
  EXPECT_EQ(request["sbxmdm"], "yhslfsycj");
  ASSERT_EQ(request["sjdata"].size(), 1u);
  const Json& part = request["sjdata"][0];
  EXPECT_EQ(part["sbxmdm"], "yhslfsycj");
  EXPECT_EQ(part["sbbddm"], "yhslfsymxb");
  const std::string data = part["data"].get<std::string>();
  // That string is compact, starts with clientVersion and writes Chinese text raw.
  EXPECT_TRUE(data.starts_with(R"({"clientVersion":"3.1.0","sbxxList":[{)")) << data;
  EXPECT_EQ(Json::parse(data), inner);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("合同1"), std::string::npos);  // UTF-8, not escaped
}

TEST(FilingRequestTest, RowChecksNameTheSheetRow) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;  // on the second row
    std::string message;
  };
  // Row index 1 is reported as sheet row 9, i.e. index plus 8.
  auto row_message = [](const char* what) {
    return std::string("第 9 行，采集信息中有") + what +
           "的数据，不允许上传！请检查台账数据是否有误。";
  };
  // Each case changes only the second row, and an empty expected message means CheckUploadRows
  // returned no value. A relief equal to the tax passes. For a negative contract the bound flips:
  // the relief must not fall below the negative tax.
  const Case cases[] = {
      {"fine", [](Json&) {}, ""},
      {"no 税目", [](Json& r) { r["zspm_dm"] = ""; }, row_message("“税目”为空")},
      {"no date", [](Json& r) { r["ynspzsllsrq"] = ""; }, row_message("“应纳税凭证书立日期”为空")},
      {"no amount", [](Json& r) { r["jsjehjs"] = ""; }, row_message("“计税金额”为空")},
      {"no rate", [](Json& r) { r["sl_1"] = ""; }, row_message("“税率”为空")},
      {"relief above tax", [](Json& r) { r["jmse"] = "0.04"; },
       row_message("“减免税额”大于“应纳税额”")},
      {"relief equal to tax", [](Json& r) { r["jmse"] = "0.03"; }, ""},
      {"negative relief below negative tax",
       [](Json& r) {
         r["ynse"] = "-0.03";
         r["jmse"] = "-0.05";
       },
       "第 9 行，负数合同时，采集信息中有“减免税额”小于“应纳税额”的数据，不允许上传！"
       "请检查台账数据是否有误。"},
      {"negative relief within negative tax",
       [](Json& r) {
         r["ynse"] = "-0.05";
         r["jmse"] = "-0.03";
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json rows = Json::array({Row("1", "101110103", "100", "0.0003", "0.03"),
                             Row("2", "101110103", "100", "0.0003", "0.03")});
    c.change(rows[1]);
    // The last argument is the sub-item row, here 0, which holds no 产权转移书据 row.
    EXPECT_EQ(CheckUploadRows(rows, true, 0).value_or(""), c.message);
  }

  // The 产权转移书据 row of SubItemRow, or any such row when another one sits there.
  Json rows = Json::array(
      {Row("1", "101110103", "1", "0.0003", "0"), Row("2", "101110200", "0", "0.0005", "0")});
  // With a 101110200 row lacking zszm_dm, the message names sheet row SubItemRow + 1 whatever
  // index that row has: 8 gives 第 9 行 and 7 gives 第 8 行.
  EXPECT_EQ(CheckUploadRows(rows, true, 8).value_or(""), "第 9 行，产权转移税目必须指定对应子目！");
  EXPECT_EQ(CheckUploadRows(rows, true, 7).value_or(""), "第 8 行，产权转移税目必须指定对应子目！");
  // With false as the second argument the missing sub-item is not refused.
  EXPECT_EQ(CheckUploadRows(rows, false, 8).value_or(""), "");  // per occurrence: no such row
  rows[1]["zszm_dm"] = "101110201";
  EXPECT_EQ(CheckUploadRows(rows, true, 8).value_or(""), "");
}

}  // namespace
}  // namespace mbtq::ledger
