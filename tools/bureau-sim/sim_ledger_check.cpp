/*
 * Checks a ledger upload of stamp-duty collection data and returns its first violation as a
 * message. CheckLedgerUpload first checks the outer request's member order and dates. It then
 * parses the single sjdata part's data string as a second JSON document and checks its three
 * lists: each sbxxList row on its own, each detail's link to a row uuid, and the summary sums
 * against the row sums. LedgerVerdict runs the check only when the switch is on, the path is the
 * data import endpoint and the body's sbxmdm is yhslfsycj.
 */
#include "sim_ledger_check.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>

#include "core/bureau/endpoints.h"

namespace sim {
namespace {

// The 23 members every sbxxList row must contain, whatever their values.
constexpr const char* kRowMembers[] = {
    "ynspzbh",   "yspzmc", "zspm_dm", "zszm_dm",     "ynspzsllsrq", "jsjehjs", "sjjsrq", "sjjsje",
    "ssjmxz_dm", "jmse",   "dfslrmc", "dfslrnsrsbh", "dfslrsjje",   "zszmmc",  "zspmmc", "jmxzmc",
    "uuid",      "yspzsl", "sl_1",    "ynse",        "sbqxlx",      "skssqq",  "skssqz"};

std::string Text(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return {};
  const Json& v = object[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// Empty or unreadable texts count as 0, as the bureau's import does.
double Number(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  // Only a full parse counts: "12.5" gives 12.5, while "12abc" or "12 " with a trailing space
  // gives 0.
  const double value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' ? value : 0;
}

bool IsDate(const std::string& text) {
  // Checks the shape only, so 2024-13-45 passes.
  static const std::regex kDate(R"(\d{4}-\d{2}-\d{2})");
  return std::regex_match(text, kDate);
}

std::string Nth(size_t i) { return "第" + std::to_string(i + 1) + "条"; }

// Returns the first violation in row order, naming the row 1-based; the result is empty when every
// row passes.
std::string CheckRows(const Json& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& row = list[i];
    if (!row.is_object()) return Nth(i) + "采集信息不是对象！";
    for (const char* member : kRowMembers)
      if (!row.contains(member)) return Nth(i) + "采集信息缺少" + member + "！";
    for (const char* code : {"zspm_dm", "zszm_dm", "ssjmxz_dm"})
      if (Text(row, code).find('|') != std::string::npos)
        return Nth(i) + "采集信息的" + code + "含有“|”，应只传代码！";
    if (Text(row, "sl_1").empty()) return Nth(i) + "采集信息的税率（sl_1）为空！";
    // The tax must equal base times rate within 0.01. With base 10000 and rate 0.0003 the expected
    // tax is 3, so ynse "3.01" passes and "3.02" fails; unreadable numbers count as 0.
    const double expected = Number(Text(row, "jsjehjs")) * Number(Text(row, "sl_1"));
    if (std::fabs(Number(Text(row, "ynse")) - expected) > 0.01 + 1e-9)
      return Nth(i) + "采集信息的应纳税额（ynse）与计税金额×税率不符！";
  }
  return {};
}

}  // namespace

std::string CheckLedgerUpload(const std::string& request_text) {
  const Json request = Json::parse(request_text, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return "请求不是有效的JSON对象！";
  std::vector<std::string> order;
  for (const auto& [key, value] : request.items()) order.push_back(key);
  // ordered_json keeps the parsed member order, so the request must have exactly these four
  // members in this order; an extra or reordered member fails.
  if (order != std::vector<std::string>{"sbxmdm", "sssq_q", "sssq_z", "sjdata"})
    return "请求成员须依次为sbxmdm、sssq_q、sssq_z、sjdata！";
  if (!IsDate(Text(request, "sssq_q")) || !IsDate(Text(request, "sssq_z")))
    return "所属期起止（sssq_q、sssq_z）须为yyyy-mm-dd日期！";
  const Json& parts = request["sjdata"];
  if (!parts.is_array() || parts.size() != 1 || !parts[0].is_object() ||
      Text(parts[0], "sbbddm") != "yhslfsymxb" || Text(parts[0], "sbxmdm") != "yhslfsycj" ||
      !parts[0].contains("data") || !parts[0]["data"].is_string())
    return "sjdata须为一条sbbddm为yhslfsymxb的数据！";
  const Json data = Json::parse(parts[0]["data"].get<std::string>(), nullptr, false);
  if (data.is_discarded() || !data.is_object()) return "data不是有效的JSON对象！";
  // Key order matters here as well: clientVersion must be the first member of data.
  if (data.empty() || data.begin().key() != "clientVersion") return "data须以clientVersion开头！";
  for (const char* list : {"sbxxList", "sbxxmxList", "hzsbxxList"})
    if (!data.contains(list) || !data[list].is_array())
      return std::string("data缺少") + list + "！";
  const Json& rows = data["sbxxList"];
  if (std::string fault = CheckRows(rows); !fault.empty()) return fault;
  std::map<std::string, bool> uuids;
  // Collects the row uuids as text; each detail's syuuid must equal one of them exactly.
  for (const Json& row : rows) uuids[Text(row, "uuid")] = true;
  const Json& details = data["sbxxmxList"];
  for (size_t i = 0; i < details.size(); ++i)
    if (!uuids.contains(Text(details[i], "syuuid")))
      return Nth(i) + "明细信息的syuuid未对应任何采集信息！";
  // For each amount, the sbxxList total must match the hzsbxxList total within 0.005; unreadable
  // values add 0.
  for (const char* amount : {"jsjehjs", "jmse"}) {
    double rows_sum = 0;
    double summary_sum = 0;
    for (const Json& row : rows) rows_sum += Number(Text(row, amount));
    for (const Json& row : data["hzsbxxList"]) summary_sum += Number(Text(row, amount));
    if (std::fabs(rows_sum - summary_sum) > 0.005)
      return std::string("汇总信息的") + amount + "合计与采集信息不符！";
  }
  return {};
}

std::optional<std::string> LedgerVerdict(bool enabled, const std::string& path, const Json& body,
                                         const std::string& request_text) {
  // Returns none unless the check is on, the path is the data import endpoint and the outer body's
  // sbxmdm is yhslfsycj. The raw request text is parsed again so that member order can be checked.
  if (!enabled || path != mbtq::bureau::endpoints::kDataImport || !body.is_object() ||
      Text(body, "sbxmdm") != "yhslfsycj")
    return std::nullopt;
  const std::string fault = CheckLedgerUpload(request_text);
  return fault.empty() ? std::string("ok") : fault;
}

}  // namespace sim
