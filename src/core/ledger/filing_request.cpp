/*
 * Checks and packs the collection rows of a filing for upload. CheckUploadRows first tests the
 * 产权转移 row without 子目 when filing by period, then the required members and the relief against the
 * tax of each row, and stops at the first failure. BuildFilingLists splits the rows into plain
 * rows, their detail elements and combined summary rows. BuildFilingRequest wraps that inner
 * document, as text, in the outer request.
 */
#include "core/ledger/filing_request.h"

#include <charconv>
#include <map>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/filing_rows.h"

namespace mbtq::ledger {
namespace {

using base::Json;

std::string Text(const Json& row, const char* key) { return base::MemberText(row, key); }

// JSON position i is sheet row i + 8, because collection rows start at sheet row 8; position 0
// gives "第 8 行".
std::string RowMessage(size_t position, const char* what) {
  return "第 " + std::to_string(position + 8) + " 行，采集信息中有" + what +
         "的数据，不允许上传！请检查台账数据是否有误。";
}

// A document count; 1 when it is no integer.
long Count(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // Only a fully numeric text counts: "3" gives 3, while "", "3a" or an out-of-range value gives
  // 1.
  return ec == std::errc() && at == end ? value : 1;
}

double Number(const std::string& text) {
  double value = 0;
  // Unreadable or empty text gives 0.
  return base::ParseNumber(text, &value) ? value : 0;
}

std::string TransferRowMessage(int sub_item_row) {
  // sub_item_row is a 0-based sheet row, so 9 is reported as "第 10 行".
  return "第 " + std::to_string(sub_item_row + 1) + " 行，产权转移税目必须指定对应子目！";
}

}  // namespace

std::optional<std::string> CheckUploadRows(const Json& rows, bool by_period, int sub_item_row) {
  // Above 6 means AddZeroRows placed a 产权转移 row without 子目; its JSON position is sub_item_row - 7,
  // so row 9 is rows[2].
  if (by_period && sub_item_row > 6) {
    const size_t at = static_cast<size_t>(sub_item_row - 7);
    const bool transfer_row = at < rows.size() && Text(rows[at], "zspm_dm") == kTransferItem;
    if (transfer_row) {
      if (Text(rows[at], "zszm_dm").empty()) return TransferRowMessage(sub_item_row);
    } else {
      // When that position no longer holds the transfer row, any transfer row still lacking a 子目
      // is reported, under the same sheet row.
      for (const Json& row : rows)
        if (Text(row, "zspm_dm") == kTransferItem && Text(row, "zszm_dm").empty())
          return TransferRowMessage(sub_item_row);
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    if (Text(row, "zspm_dm").empty()) return RowMessage(i, "“税目”为空");
    if (Text(row, "ynspzsllsrq").empty()) return RowMessage(i, "“应纳税凭证书立日期”为空");
    if (Text(row, "jsjehjs").empty()) return RowMessage(i, "“计税金额”为空");
    if (Text(row, "sl_1").empty()) return RowMessage(i, "“税率”为空");
    // Relief and tax are compared after rounding to 2 decimals: jmse 5 with ynse 3 is refused, and
    // so is jmse -5 with ynse -3 on a negative contract.
    const double j = Rounded2(Text(row, "jmse"));
    const double t = Rounded2(Text(row, "ynse"));
    if (j > 0 && j > t) return RowMessage(i, "“减免税额”大于“应纳税额”");
    if (j < 0 && j < t)
      return "第 " + std::to_string(i + 8) +
             " 行，负数合同时，采集信息中有“减免税额”小于“应纳税额”的数据，不允许上传！"
             "请检查台账数据是否有误。";
  }
  return std::nullopt;
}

Json BuildFilingLists(const Json& rows, const std::string& sssq_q, const std::string& sssq_z,
                      const std::string& client_version) {
  Json inner = Json::object();
  inner["clientVersion"] = client_version;
  Json list = Json::array();
  Json details = Json::array();
  Json summary = Json::array();
  std::map<std::string, size_t> summary_of;  // key -> its summary row
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json& r = rows[i];
    // The copy without detail arrays goes to sbxxList and, when it opens a key, to hzsbxxList.
    Json copy = r;
    copy.erase("sjjsxx");
    copy.erase("slrxx");
    Json* target = nullptr;
    // Only rows without a settlement date are combined; each row with one gets its own summary
    // row.
    if (Text(r, "sjjsrq").empty()) {
      const std::string key =
          Text(r, "zspm_dm") + "_" + Text(r, "zszm_dm") + "_" + Text(r, "ssjmxz_dm");
      auto seen = summary_of.find(key);
      if (seen == summary_of.end()) {
        // The position is taken before the push below, so it indexes this row's summary entry.
        summary_of.emplace(key, summary.size());
      } else {
        target = &summary[seen->second];
      }
    }
    // A later row of the same key folds into the first: counts add (yspzsl "2" and "" give 3), the
    // period and signing date become the filing period, the document number and counterparty are
    // blanked, relief and amounts are summed.
    if (target != nullptr) {
      Json& t = *target;
      t["ynspzbh"] = "";
      t["yspzmc"] = Text(t, "zspmmc");
      t["yspzsl"] = std::to_string(Count(Text(t, "yspzsl")) + Count(Text(r, "yspzsl")));
      t["skssqq"] = sssq_q;
      t["skssqz"] = sssq_z;
      t["ynspzsllsrq"] = sssq_z;
      t["dfslrnsrsbh"] = "";
      t["dfslrmc"] = "";
      t["dfslrsjje"] = "";
      const double relief = Rounded2(Text(t, "jmse")) + Rounded2(Text(r, "jmse"));
      t["jmse"] = base::FormatRounded(2, relief);
      t["jsjehjs"] = SumText(Text(t, "jsjehjs"), Text(r, "jsjehjs"));
      // A zero relief without a relief code is left empty.
      if (relief == 0 && Text(t, "ssjmxz_dm").empty()) t["jmse"] = "";
    } else {
      summary.push_back(copy);
    }
    for (const char* kind : {"sjjsxx", "slrxx"}) {
      const Json* elements = base::MemberOf(r, kind);
      if (elements == nullptr || !elements->is_array()) continue;
      for (const Json& e : *elements) {
        Json element = e;
        // syuuid is the 1-based position of the owning row in sbxxList; details of the third row
        // get "3".
        element["syuuid"] = std::to_string(i + 1);
        details.push_back(std::move(element));
      }
    }
    list.push_back(std::move(copy));
  }
  // Tax is recomputed after combining, as the rounded amount times the rate: 1500 at 0.0003 gives
  // "0.45".
  for (Json& t : summary)
    t["ynse"] = base::FormatRounded(2, Rounded2(Text(t, "jsjehjs")) * Number(Text(t, "sl_1")));
  inner["sbxxList"] = std::move(list);
  inner["sbxxmxList"] = std::move(details);
  inner["hzsbxxList"] = std::move(summary);
  return inner;
}

std::string BuildFilingRequest(const Json& inner, const std::string& sssq_q,
                               const std::string& sssq_z) {
  Json request = Json::object();
  request["sbxmdm"] = kFilingSbxmdm;
  request["sssq_q"] = sssq_q;
  request["sssq_z"] = sssq_z;
  // data carries the inner document as a JSON string, not as a nested object.
  request["sjdata"] = Json::array(
      {Json{{"sbxmdm", kFilingSbxmdm}, {"sbbddm", kFilingSbbddm}, {"data", inner.dump()}}});
  return request.dump();
}

}  // namespace mbtq::ledger
