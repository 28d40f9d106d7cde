/*
 * Checks JSON import bodies against the shape the bureau accepts. It returns a Verdict that is
 * either the default (accepted) or a refusal carrying kShapeCode and a Chinese message naming the
 * row and the member. CheckImport dispatches by endpoint path: the data-import path goes to
 * CheckPartList, the four grid and vehicle paths go to CheckGrid or CheckVehicles, and any other
 * path passes. When appdir is non-empty, ReadConfig loads the active rows of DM_SB_WJDRPZ_PFS from
 * tax_sb.db, and every checked row must then also carry each member those rows name. Row checks go
 * through RowCheck, which keeps only the first failure, so later checks on the same row do
 * nothing.
 */
#include "sim_validate.h"

#include <sqlite3.h>

#include <ctime>
#include <set>
#include <vector>

#include "core/bureau/endpoints.h"

namespace sim {

namespace endpoints = mbtq::bureau::endpoints;
namespace {

// Every refusal carries this code, because Refuse builds them all from it.
constexpr char kShapeCode[] = "030002";
// Sheet filter for the stamp-data configuration check: only configuration rows whose SHEET equals
// this text add required members.
constexpr char kStampMain[] = "印花税税源信息采集表";

// One configuration row: the form code, the sheet it belongs to and the row member it names in
// DYZB, which is empty when the row names none.
struct ConfigRow {
  std::string sbbddm;
  std::string sheet;
  std::string dyzb;
};

// The valid configuration rows of a filing item, read afresh (the file is small).
bool ReadConfig(const std::filesystem::path& appdir, const std::string& sbxmdm,
                const std::string& sbbddm, std::vector<ConfigRow>* rows, std::string* error) {
  sqlite3* db = nullptr;
  const std::string file = (appdir / "tax_sb.db").string();
  // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed before
  // returning.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    *error = "无法打开配置库：" + file;
    sqlite3_close(db);
    return false;
  }
  std::string sql =
      "SELECT IFNULL(SBBDDM,''),IFNULL(SHEET,''),IFNULL(DYZB,'') FROM DM_SB_WJDRPZ_PFS "
      "WHERE YXBZ='Y' AND SBXMDM=?";
  // An empty sbbddm widens the query to every form of the item. The second placeholder is bound
  // only when it was appended, which keeps the bind indexes in step with the SQL.
  if (!sbbddm.empty()) sql += " AND SBBDDM=?";
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_text(stmt, 1, sbxmdm.c_str(), -1, SQLITE_TRANSIENT);
    if (!sbbddm.empty()) sqlite3_bind_text(stmt, 2, sbbddm.c_str(), -1, SQLITE_TRANSIENT);
    // Rows are appended to whatever *rows already holds. Any step result other than SQLITE_ROW
    // ends the reading, and ok reflects only the prepare.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        // IFNULL already maps SQL NULLs, but a null pointer still becomes an empty string here.
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      rows->push_back({text(0), text(1), text(2)});
    }
  } else {
    *error = sqlite3_errmsg(db);
  }
  // sqlite3_finalize accepts a null statement, so this runs whether or not prepare succeeded.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return ok;
}

// ok is false and the code is kShapeCode; the accepted Verdict is simply the default-constructed
// one.
Verdict Refuse(const std::string& msg) { return Verdict{false, kShapeCode, msg}; }

// Returns the local calendar date as yyyy-mm-dd, which is ten characters and fits the 16-byte
// buffer with its terminator.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The first four characters of Today, used as the year of the vehicle form's period.
std::string Year() { return Today().substr(0, 4); }

// A missing member and a non-string value both read as an empty string, so callers cannot tell
// absence from empty text.
std::string Text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Checks one row object; `where` names it ("第3条").
class RowCheck {
 public:
  // row_ is a reference, so the row must outlive the checker; here each checker lives within one
  // loop iteration over its row.
  RowCheck(const Json& row, std::string where) : row_(row), where_(std::move(where)) {}

  // A text member, equal to `expected` unless that is null.
  bool Str(const char* key, const char* expected = nullptr) {
    // Forwards to the string overload. A null expected turns comparison off, so only presence and
    // string type are checked.
    return Str(key, expected ? std::string(expected) : std::string(), expected != nullptr);
  }
  // Once any check has failed, later checks return false without looking, so only the first
  // failure's message survives.
  bool Str(const char* key, const std::string& expected, bool compare = true) {
    if (!error_.empty()) return false;
    auto it = row_.find(key);
    if (it == row_.end()) return Fail("缺少" + std::string(key));
    if (!it->is_string()) return Fail(std::string(key) + "应为字符串");
    if (compare && it->get<std::string>() != expected)
      return Fail(std::string(key) + "应为“" + expected + "”，实为“" + it->get<std::string>() +
                  "”");
    return true;
  }
  // Requires an integer JSON number equal to expected; a floating value such as 1.0 fails the
  // integer test.
  bool Number(const char* key, long expected) {
    if (!error_.empty()) return false;
    auto it = row_.find(key);
    if (it == row_.end()) return Fail("缺少" + std::string(key));
    if (!it->is_number_integer()) return Fail(std::string(key) + "应为数字");
    if (it->get<long>() != expected)
      return Fail(std::string(key) + "应为" + std::to_string(expected) + "，实为" +
                  std::to_string(it->get<long>()));
    return true;
  }
  // Only the shape is checked: ten characters with dashes at positions 4 and 7. Digits and the
  // ranges of month and day are not checked.
  bool Date(const char* key) {
    if (!Str(key, "", false)) return false;
    // The Str call above has proven that the member exists and is a string, so this lookup finds
    // it.
    const std::string value = row_[key].get<std::string>();
    const bool shaped = value.size() == 10 && value[4] == '-' && value[7] == '-';
    return shaped || Fail(std::string(key) + "不是日期：" + value);
  }
  // Requires each member named in DYZB to be present as a string. This applies to rows whose SHEET
  // matches, or to all rows when sheet is empty. The values themselves are not compared.
  bool Config(const std::vector<ConfigRow>& config, const std::string& sheet) {
    for (const ConfigRow& c : config) {
      if (!sheet.empty() && c.sheet != sheet) continue;
      if (c.dyzb.empty()) continue;
      if (!Str(c.dyzb.c_str(), "", false)) return false;
    }
    return true;
  }
  // Prefixes the row label and wraps the text, keeping the first message only. It always returns
  // false, so callers can return its result directly.
  bool Fail(const std::string& text) {
    if (error_.empty()) error_ = where_ + "采集信息" + text + "！";
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  const Json& row_;
  std::string where_;
  std::string error_;
};

// Turns a zero-based index into the one-based row label; for example, index 2 gives 第3条.
std::string Where(size_t index) { return "第" + std::to_string(index + 1) + "条"; }

// Returns a pointer into sender.functions for the entry whose sbxmdm matches. It returns null when
// functions is not an array or when no entry matches.
const Json* FunctionOf(const Sender& sender, const std::string& sbxmdm) {
  if (!sender.functions.is_array()) return nullptr;
  for (const Json& entry : sender.functions)
    if (entry.is_object() && Text(entry, "sbxmdm") == sbxmdm) return &entry;
  return nullptr;
}

// The two row-list imports that share CheckGrid: land reads tdsyxxdrGrid and property reads
// fcsyxxdrGrid.
enum class Grid { kLand, kProperty };

// The list must exist, be an array and be non-empty. Each row must then match the sender's place
// and the fixed values of the import, and the first failing row's first message becomes the
// refusal.
Verdict CheckGrid(Grid kind, const Json& body, const Sender& sender,
                  const std::vector<ConfigRow>& config, bool with_config) {
  const char* list = kind == Grid::kLand ? "tdsyxxdrGrid" : "fcsyxxdrGrid";
  if (!body.is_object() || !body.contains(list) || !body[list].is_array())
    return Refuse(std::string("请求缺少") + list + "！");
  if (body[list].empty()) return Refuse("请至少上传一条采集信息！");
  // Place members missing from the sender read as empty, so rows must then hold empty strings in
  // those members too.
  const std::string djxh = Text(sender.place, "djxh");
  const std::string swjgdm = Text(sender.place, "swjgdm");
  // Taken once, so every row is compared with the same date even if midnight passes during the
  // loop.
  const std::string today = Today();
  for (size_t i = 0; i < body[list].size(); ++i) {
    const Json& row = body[list][i];
    if (!row.is_object()) return Refuse(Where(i) + "采集信息不是对象！");
    RowCheck c(row, Where(i));
    // The result is ignored here: a failure is recorded in the checker and surfaces through
    // error() below.
    if (with_config) c.Config(config, "");
    c.Str("zgswskfjDm", swjgdm);
    c.Str("djxh", djxh);
    if (kind == Grid::kLand) {
      c.Str("nsrsbh", Text(sender.place, "shxydm"));
      c.Str("tdsyqrdjxh", djxh);
      c.Str("tdsyqrmc", Text(sender.place, "nsrmc"));
      c.Str("tdsyqrnsrsbh", Text(sender.place, "shxydm"));
      c.Str("yxbz", "Y");
    } else {
      c.Str("jsbl", "0.7");
    }
    c.Str("yxqz", "2099-12-31");
    // xh must number the rows consecutively from 1, in list order.
    c.Number("xh", static_cast<long>(i + 1));
    c.Str("dlrsfzjzlDm1", "201");
    c.Str("slr", "25214jcdjx5");
    // The two grids name the accepting-office member differently.
    c.Str(kind == Grid::kLand ? "slswjg" : "slswjgDm", swjgdm);
    c.Str("slrq", today);
    c.Str("bgbm", "1");
    // The number member must be present as an empty string.
    c.Str(kind == Grid::kLand ? "tdsybh" : "fybh", "");
    if (!c.error().empty()) return Refuse(c.error());
  }
  return {};
}

// Checks vehicle bodies when vessels is false and vessel bodies when it is true. The members must
// appear exactly in the fixed order, with nothing missing and nothing extra.
Verdict CheckVehicles(bool vessels, const Json& body, const Sender& sender,
                      const std::vector<ConfigRow>& config, bool with_config) {
  const std::string prefix = vessels ? "cbqkxxs" : "clqkxxs";
  const std::vector<std::string> order = {"nsrxxForm", "xzorxg", prefix + "_update",
                                          prefix + "_delete", prefix + "_insert"};
  // Names are collected in the order items() yields them and compared with order as one list. A
  // missing, extra or misplaced member therefore refuses.
  std::vector<std::string> members;
  if (body.is_object())
    for (const auto& [key, value] : body.items()) members.push_back(key);
  if (members != order) {
    std::string expected;
    for (const std::string& m : order) expected += (expected.empty() ? "" : ",") + m;
    return Refuse("请求成员及顺序应为" + expected + "！");
  }
  const Json& form = body["nsrxxForm"];
  // The period must be the whole current calendar year, from year-01-01 to year-12-31.
  const std::string year = Year();
  if (!form.is_object() || Text(form, "skssqq") != year + "-01-01" ||
      Text(form, "skssqz") != year + "-12-31" || Text(form, "cxfs") != "0")
    return Refuse("nsrxxForm应为本年度属期且cxfs为“0”！");
  if (Text(body, "xzorxg") != "xz") return Refuse("xzorxg应为“xz”！");
  // The update and delete lists must exist as empty arrays, so only insertion is accepted.
  for (const std::string& empty : {prefix + "_update", prefix + "_delete"})
    if (!body[empty].is_array() || !body[empty].empty()) return Refuse(empty + "应为空列表！");
  const Json& rows = body[prefix + "_insert"];
  if (!rows.is_array() || rows.empty()) return Refuse("请至少上传一条采集信息！");
  // Holds the ccsxh values of earlier rows, so a repeated row number refuses.
  std::set<long> seen_rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    if (!row.is_object()) return Refuse(Where(i) + "采集信息不是对象！");
    RowCheck c(row, Where(i));
    if (with_config) c.Config(config, "");
    c.Str("djxh", Text(sender.place, "djxh"));
    // Today is read per row here, unlike CheckGrid.
    c.Str("lrrq", Today());
    // jldwDm need only be present as a string; any value passes.
    c.Str("jldwDm", "", false);
    c.Str("sjgsdq", Text(sender.place, "swjgdm"));
    const auto ccsxh = row.find("ccsxh");
    // insert's second member is false for a number already seen. Because of short-circuiting, a
    // missing, non-integer or below-1 value never reaches insert.
    if (ccsxh == row.end() || !ccsxh->is_number_integer() || ccsxh->get<long>() < 1 ||
        !seen_rows.insert(ccsxh->get<long>()).second)
      c.Fail("ccsxh应为不重复的行号数字");
    // When present, these members must not be empty. Text reads a non-string as empty, so a
    // numeric value here also fails.
    for (const char* zero : vessels ? std::vector<const char*>{"cbjdw"}
                                    : std::vector<const char*>{"pql", "hdzkrs", "zbzl"})
      if (row.contains(zero) && Text(row, zero).empty()) c.Fail(std::string(zero) + "不能为空");
    if (!c.error().empty()) return Refuse(c.error());
  }
  return {};
}

// The inner document of a part: compact JSON whose first member is the version.
bool PartData(const Json& part, const char* version, Json* data, std::string* error) {
  if (!part.is_object() || !part.contains("data") || !part["data"].is_string()) {
    *error = "data应为字符串";
    return false;
  }
  *data = Json::parse(part["data"].get<std::string>(), nullptr, false);
  if (data->is_discarded() || !data->is_object()) {
    *error = "data不是JSON对象";
    return false;
  }
  // The empty check comes first because begin().key() needs at least one member.
  if (data->empty() || data->begin().key() != version) {
    *error = std::string("data的第一个成员应为") + version;
    return false;
  }
  return true;
}

// The three lists must be arrays, sbxxList must be non-empty with numbered rows and distinct
// uuids, and every detail row's syuuid must be one of those uuids.
Verdict CheckStampData(const Json& data, const std::vector<ConfigRow>& config, bool with_config) {
  for (const char* list : {"sbxxList", "sbxxmxList", "hzsbxxList"})
    if (!data.contains(list) || !data[list].is_array())
      return Refuse(std::string("data缺少") + list + "！");
  const Json& main = data["sbxxList"];
  if (main.empty()) return Refuse("请至少上传一条采集信息！");
  std::set<std::string> uuids;
  for (size_t i = 0; i < main.size(); ++i) {
    const Json& row = main[i];
    if (!row.is_object()) return Refuse(Where(i) + "采集信息不是对象！");
    RowCheck c(row, Where(i));
    if (with_config) c.Config(config, kStampMain);
    // A code's whole text travels beside it only when the cell held one.
    for (const auto& [name, code] : {std::pair{"zspmmc", "zspm_dm"}, std::pair{"zszmmc", "zszm_dm"},
                                     std::pair{"jmxzmc", "ssjmxz_dm"}})
      if (!Text(row, code).empty() || row.contains(name)) c.Str(name, "", false);
    // xh and hc must both equal the one-based position.
    c.Number("xh", static_cast<long>(i + 1));
    c.Number("hc", static_cast<long>(i + 1));
    // A uuid is recorded only after it passed as a string, and a failed insert marks it as a
    // duplicate.
    if (c.Str("uuid", "", false) && !uuids.insert(Text(row, "uuid")).second) c.Fail("uuid重复");
    if (!c.error().empty()) return Refuse(c.error());
  }
  const Json& details = data["sbxxmxList"];
  // Details are checked only after all main rows passed, so uuids holds the full set. hzsbxxList
  // is only required to be an array.
  for (size_t i = 0; i < details.size(); ++i) {
    const Json& row = details[i];
    if (!row.is_object() || !uuids.contains(Text(row, "syuuid")))
      return Refuse("第" + std::to_string(i + 1) + "条明细信息的syuuid不属于任何采集信息！");
  }
  return {};
}

Verdict CheckPartList(const std::filesystem::path& appdir, const Json& body, const Sender& sender) {
  if (!body.is_object()) return Refuse("请求不是JSON对象！");
  const std::string sbxmdm = Text(body, "sbxmdm");
  if (!body.contains("sjdata") || !body["sjdata"].is_array() || body["sjdata"].empty())
    return Refuse("请求缺少sjdata！");
  // The ledger's own upload names its period instead of pzxh; the ledger check looks into it.
  if (sbxmdm == "yhslfsycj" && body.contains("sssq_q") && !body.contains("pzxh")) {
    // On this path only the framing of the parts is checked: each data must parse with
    // clientVersion first. No function, pzxh or configuration check applies.
    for (size_t i = 0; i < body["sjdata"].size(); ++i) {
      Json data;
      std::string error;
      if (!PartData(body["sjdata"][i], "clientVersion", &data, &error))
        return Refuse("第" + std::to_string(i + 1) + "部分" + error + "！");
    }
    return {};
  }
  // Only these two items are known. Any other item refuses, including a missing sbxmdm, which
  // reads as empty.
  if (sbxmdm != "yhslfsycj" && sbxmdm != "ndywwl")
    return Refuse("未知的申报项目：" + sbxmdm + "！");
  const Json* function = FunctionOf(sender, sbxmdm);
  if (function == nullptr) return Refuse("纳税人未开通该功能：" + sbxmdm + "！");
  // pzxh must be a string equal to the one in the sender's function entry. An entry without pzxh
  // expects an empty string.
  if (!body.contains("pzxh") || !body["pzxh"].is_string() ||
      body["pzxh"].get<std::string>() != Text(*function, "pzxh"))
    return Refuse("pzxh应为“" + Text(*function, "pzxh") + "”！");
  std::vector<ConfigRow> config;
  std::string error;
  const bool with_config = !appdir.empty();
  // The configuration is read once for the whole item, with an empty sbbddm covering all forms,
  // and reused for every part.
  if (with_config && !ReadConfig(appdir, sbxmdm, "", &config, &error)) return Refuse(error);
  for (size_t i = 0; i < body["sjdata"].size(); ++i) {
    const Json& part = body["sjdata"][i];
    const std::string where = "第" + std::to_string(i + 1) + "部分";
    Json data;
    if (!PartData(part, "csVersion", &data, &error)) return Refuse(where + error + "！");
    // Each part must name the same item as the body.
    if (Text(part, "sbxmdm") != sbxmdm) return Refuse(where + "sbxmdm应为“" + sbxmdm + "”！");
    const std::string sbbddm = Text(part, "sbbddm");
    if (with_config) {
      bool known = false;
      // The part's form must appear among the configured rows; without a configuration this check
      // is skipped.
      for (const ConfigRow& c : config) known = known || c.sbbddm == sbbddm;
      if (!known) return Refuse(where + "sbbddm“" + sbbddm + "”未配置！");
    }
    // Only stamp-duty parts get their inner data checked; ndywwl parts stop after the framing
    // checks.
    if (sbxmdm == "yhslfsycj") {
      Verdict v = CheckStampData(data, config, with_config);
      if (!v.ok) return v;
    }
  }
  return {};
}

}  // namespace

// An accepted verdict serialises as the bare string "ok", and a refusal as an object with code and
// msg.
Json Verdict::ToJson() const {
  if (ok) return "ok";
  return Json{{"code", code}, {"msg", msg}};
}

Verdict CheckImport(const std::filesystem::path& appdir, const std::string& path, const Json& body,
                    const Sender& sender) {
  struct Kind {
    const char* path;
    const char* sbxmdm;  // of the configuration rows
    const char* sbbddm;
  };
  // Each import path paired with the configuration item and form whose rows it checks. Land and
  // house share one item.
  static const Kind kKinds[] = {
      {endpoints::kLandImport, "cztdsysfcs", "cztdsys_syxxcj"},
      {endpoints::kHouseImport, "cztdsysfcs", "fcs_syxxcj"},
      {endpoints::kVehicleImport, "ccssyxxcj", "ccssyxxcj_clxxcj"},
      {endpoints::kVesselImport, "ccssyxxcj", "ccssyxxcj_cbxxcj"},
  };
  // The data-import path reads its own configuration for the item named in the body.
  if (path == endpoints::kDataImport) return CheckPartList(appdir, body, sender);
  for (const Kind& kind : kKinds) {
    if (path != kind.path) continue;
    std::vector<ConfigRow> config;
    std::string error;
    const bool with_config = !appdir.empty();
    if (with_config && !ReadConfig(appdir, kind.sbxmdm, kind.sbbddm, &config, &error))
      return Refuse(error);
    // The position in kKinds decides the checker: entries 0 and 1 are the grids, 2 is vehicles and
    // 3 is vessels. Reordering the table therefore changes the dispatch.
    if (path == kKinds[0].path) return CheckGrid(Grid::kLand, body, sender, config, with_config);
    if (path == kKinds[1].path)
      return CheckGrid(Grid::kProperty, body, sender, config, with_config);
    return CheckVehicles(path == kKinds[3].path, body, sender, config, with_config);
  }
  // Paths not listed are accepted unchecked.
  return {};
}

}  // namespace sim
