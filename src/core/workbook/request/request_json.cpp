/*
 * Builds the JSON upload request from a workbook for the function in a FilingContext.
 * BuildJsonRequest holds a Batch for the whole build and dispatches on the template kind. Land,
 * property, vehicles and vessels go through BuildSimple, which reads each data row with a
 * RowReader and adds kind-specific members through Extras into one list. The related-party report
 * and stamp duty go through PartListBuilder. It walks each chosen sheet with a "check" entry and
 * gathers its values into parts under sjdata keyed by sbxmdm_sbbddm. It then summarizes the stamp
 * main rows and finally turns each part's data into compact JSON text. An exception anywhere gives
 * an empty result with a row error message.
 */
#include "core/workbook/request/request_json.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/base/date_text.h"
#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/checks/check_support.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/registry/template_config.h"
#include "core/workbook/registry/templates.h"
#include "core/workbook/request/request_rows.h"

namespace mbtq::workbook {
namespace {

using base::Json;

// A configuration row whose xh equals this value names a list column read on every data row;
// smaller non-negative xh values name fixed cells.
constexpr int kListXh = 999999;

enum class Kind { kLand, kProperty, kVehicles, kVessels };

struct SimpleKind {
  TemplateKind template_kind;
  std::string_view sheet;
  const char* list;
  Kind kind;
};

// The kinds BuildSimple handles: the sheet it reads and the request member that receives the row
// list.
constexpr SimpleKind kSimpleKinds[] = {
    {TemplateKind::kLand, kLandSheet, "tdsyxxdrGrid", Kind::kLand},
    {TemplateKind::kProperty, kPropertySheet, "fcsyxxdrGrid", Kind::kProperty},
    {TemplateKind::kVehicles, kVehiclesSheet, "clqkxxs_insert", Kind::kVehicles},
    {TemplateKind::kVessels, kVesselsSheet, "cbqkxxs_insert", Kind::kVessels},
};

// One batch update; the sheet active before is active again afterwards.
struct Batch {
  // The active sheet is recorded before the batch starts, so the builders can switch sheets
  // freely.
  explicit Batch(sheet::Workbook& book) : book(book), active(book.active_sheet()) {
    book.BeginBatch();
  }
  ~Batch() {
    // This runs on every return path, thrown exceptions included, and restores the sheet only if
    // its index still exists.
    if (active >= 0 && active < book.SheetCount()) book.SetActiveSheet(active);
    book.EndBatch();
  }
  sheet::Workbook& book;
  int active;
};

// The member `key` of an object (added at the end when missing). Growing the members by hand
// moves their values: the standard growth copies every member, lists included, because the
// member names are const.
Json& MemberFor(Json& object, const std::string& key) {
  // A non-object, null included, is replaced by an empty object, discarding what it held.
  if (!object.is_object()) object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  // Linear search: members keep insertion order, and with duplicate names the first one is used.
  for (auto& member : members)
    if (member.first == key) return member.second;
  // Growth happens before emplace_back would reallocate: doubling with a floor of 8, so a full 8
  // becomes 16.
  if (members.size() == members.capacity()) {
    Json::object_t grown;
    grown.reserve(std::max<size_t>(8, members.size() * 2));
    for (auto& member : members) grown.emplace_back(member.first, std::move(member.second));
    members.swap(grown);
  }
  // A new member starts as null; callers assign or convert it.
  members.emplace_back(key, Json());
  return members.back().second;
}

// The compact JSON text of a part's data. The buffer is sized from the lists' first rows so
// that a large request is not copied again and again while it grows.
std::string CompactText(const Json& data) {
  // 256 plus, for each non-empty array member, rows × (first row's text + 8). For example, 100
  // rows whose first row dumps to 200 characters give 256 + 100 × 208 = 21056.
  size_t estimate = 256;
  if (data.is_object() || data.is_array())
    for (const Json& member : data)
      if (member.is_array() && !member.empty())
        estimate += member.size() * (member.front().dump().size() + 8);
  std::string text;
  text.reserve(estimate);
  // Writes straight into `text` with no indent and no ASCII escaping; invalid UTF-8 is replaced
  // instead of throwing.
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(text), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(data, false, false, 0);
  return text;
}

// A whole sum as a JSON integer, else a real.
Json NumberValue(double x) {
  // Within ±9e15 a double holds integers exactly: 12.0 becomes 12, while 12.5 and larger
  // magnitudes stay reals.
  if (x == static_cast<double>(static_cast<int64_t>(x)) && x > -9e15 && x < 9e15)
    return static_cast<int64_t>(x);
  return x;
}

std::string Today(const FilingContext& context) {
  // The date comes from the context's clock, not the system time, in yyyy-mm-dd form.
  return base::FormatDate(base::Today(context.clock), "yyyy-mm-dd");
}

// The members every row of a kind gets after its configured ones.
class Extras {
 public:
  // The date and the hidden column are looked up once and shared by every row of the build.
  Extras(const FilingContext& context, Kind kind, const RowReader& reader)
      : context_(context),
        kind_(kind),
        reader_(reader),
        today_(Today(context)),
        hidden_col_(context.Column(kColHidden)) {}

  void Add(const sheet::Sheet& sheet, int row, size_t position, Json& object) const {
    const auto put = [&](const char* name, Json value) {
      reader_.Put(object, name, std::move(value));
    };
    // xh is the row's 1-based place in the list (1, 2, 3...), not its sheet row.
    const Json xh = static_cast<int64_t>(position + 1);
    switch (kind_) {
      case Kind::kLand:
        put("zgswskfjDm", context_.swjgdm);
        put("djxh", context_.djxh);
        put("nsrsbh", context_.shxydm);
        put("tdsyqrdjxh", context_.djxh);
        put("tdsyqrmc", context_.nsrmc);
        put("tdsyqrnsrsbh", context_.shxydm);
        put("yxbz", "Y");
        put("yxqz", "2099-12-31");
        put("xh", xh);
        put("dlrsfzjzlDm1", "201");
        put("slr", "25214jcdjx5");
        put("slswjg", context_.swjgdm);
        put("slrq", today_);
        put("bgbm", "1");
        put("tdsybh", "");
        break;
      case Kind::kProperty:
        put("zgswskfjDm", context_.swjgdm);
        put("djxh", context_.djxh);
        put("jsbl", "0.7");
        put("yxqz", "2099-12-31");
        put("xh", xh);
        put("dlrsfzjzlDm1", "201");
        put("slr", "25214jcdjx5");
        put("slswjgDm", context_.swjgdm);
        put("slrq", today_);
        put("bgbm", "1");
        put("fybh", "");
        break;
      case Kind::kVehicles:
      case Kind::kVessels: {
        put("djxh", context_.djxh);
        put("lrrq", today_);
        // The unit code comes from the hidden column's cell on the same row.
        put("jldwDm", CellText(sheet, row, hidden_col_));
        put("sjgsdq", context_.swjgdm);
        // Unlike xh, this is the 1-based sheet row.
        put("ccsxh", row + 1);
        const auto zero_when_empty = [&](const char* name) {
          auto it = object.find(name);
          // Only an existing empty string becomes "0"; absent or non-string members stay as they
          // are.
          if (it != object.end() && it->is_string() && it->get<std::string>().empty()) *it = "0";
        };
        if (kind_ == Kind::kVehicles)
          for (const char* name : {"pql", "hdzkrs", "zbzl"}) zero_when_empty(name);
        else
          zero_when_empty("cbjdw");
        break;
      }
    }
  }

 private:
  const FilingContext& context_;
  Kind kind_;
  const RowReader& reader_;
  std::string today_;
  int hidden_col_;
};

RequestResult BuildSimple(sheet::Workbook& book, const FilingContext& context,
                          const SimpleKind& kind) {
  RequestResult result;
  sheet::Sheet* sheet = book.FindSheet(kind.sheet);
  std::vector<int> rows;
  // A missing sheet or unlocatable rows give the "not located" message; located but empty rows get
  // their own message below.
  if (sheet == nullptr || !RequestDataRows(context, *sheet, &rows)) {
    result.message = NoRowsLocatedMessage();
    return result;
  }
  // The sheet is made active before reading; the Batch restores the earlier one on return.
  book.SetActiveSheet(sheet->index());
  if (rows.empty()) {
    result.message = "请至少填写一行数据！";
    return result;
  }
  std::vector<const ConfigRow*> config;
  // Every configuration row of the context is handed to the reader, whatever sheet it names.
  for (const ConfigRow& c : context.config) config.push_back(&c);
  const RowReader reader(context, *sheet, std::move(config));
  reader.NoteRepeated();
  const Extras extras(context, kind.kind, reader);
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(rows.size());
  for (int row : rows) {
    Json object = reader.Read(row);
    // The list size before the push is the row's 0-based position, which Extras turns into xh.
    extras.Add(*sheet, row, list.size(), object);
    list.push_back(std::move(object));
  }
  if (kind.kind == Kind::kVehicles || kind.kind == Kind::kVessels) {
    // The period is the whole current year by the context's clock: year Y gives Y-01-01 to
    // Y-12-31, with empty update and delete lists.
    const int year = base::Today(context.clock).year;
    const std::string prefix = kind.kind == Kind::kVehicles ? "clqkxxs" : "cbqkxxs";
    result.json = Json::object();
    result.json["nsrxxForm"] = Json{{"skssqq", std::to_string(year) + "-01-01"},
                                    {"skssqz", std::to_string(year) + "-12-31"},
                                    {"cxfs", "0"}};
    result.json["xzorxg"] = "xz";
    result.json[prefix + "_update"] = Json::array();
    result.json[prefix + "_delete"] = Json::array();
    result.json[kind.list] = std::move(list);
  } else {
    result.json = Json::object();
    result.json[kind.list] = std::move(list);
  }
  // ok is set only when a request was built.
  result.ok = true;
  return result;
}

// --- part lists: the related-party report and the stamp duty ---

bool IsTransactionTable(std::string_view caption) {
  // These six tables put their fixed members in a one-element gljymxbs array.
  return caption == "G102000有形资产所有权交易表" || caption == "G103000无形资产所有权交易表" ||
         caption == "G104000有形资产使用权交易表" || caption == "G105000无形资产使用权交易表" ||
         caption == "G106000金融资产交易表" || caption == "G108000关联劳务表";
}

constexpr std::string_view kFundsIn = "G107000融通资金表融入资金";
constexpr std::string_view kFundsOut = "G107000融通资金表融出资金";
constexpr std::string_view kCost100 = "G110000成本分摊协议表-100";
constexpr std::string_view kCost200 = "G110000成本分摊协议表-200";
constexpr std::string_view kCost300 = "G110000成本分摊协议表-(300-400)";
constexpr std::string_view kSettled = "实际结算信息";
constexpr std::string_view kCounterparts = "对方书立人信息";

bool IsFunds(std::string_view caption) { return caption == kFundsIn || caption == kFundsOut; }
bool IsStampDetail(std::string_view caption) {
  return caption == kSettled || caption == kCounterparts;
}

int XhOf(const ConfigRow& row) {
  double value = 0;
  // Unreadable xh gives -1, which Sheet ignores; "3.7" truncates to 3.
  if (!base::ParseNumber(row.xh, &value)) return -1;
  return static_cast<int>(value);
}

// The year of a date cell; last year when the text is no date.
std::string YearOf(const FilingContext& context, const sheet::Sheet& sheet, int row, int col) {
  base::CivilDate date;
  if (DateOf(CellText(sheet, row, col), &date)) return std::to_string(date.year);
  // With no readable date the year before the clock's year is used.
  return std::to_string(base::Today(context.clock).year - 1);
}

class PartListBuilder {
 public:
  PartListBuilder(sheet::Workbook& book, const FilingContext& context)
      : book_(book), context_(context) {}

  RequestResult Build() {
    RequestResult result;
    root_ = Json::object();
    // sbxmdm comes from the first configuration row when there is one, else from the context.
    root_["sbxmdm"] = context_.config.empty() ? context_.sbxmdm : context_.config.front().sbxmdm;
    root_["pzxh"] = context_.pzxh;
    root_["sjdata"] = Json::array();
    const Json* checks = base::MemberOf(context_.entry, "check");
    // The stamp duty's detail rows hang on its main sheet: without it nothing can be built.
    if (checks == nullptr ||
        (context_.kind == TemplateKind::kStamp && book_.FindSheet(kStampMainSheet) == nullptr)) {
      result.message = NoRowsLocatedMessage();
      return result;
    }
    // Sheets are handled in workbook order, which sets the order of parts in sjdata. Stamp detail
    // sheets depend on uuids collected from the main sheet, so the main sheet must come before
    // them.
    for (int index = 0; index < book_.SheetCount(); ++index) {
      sheet::Sheet& sheet = book_.GetSheet(index);
      if (SheetMember(context_.entry, "check", sheet.caption()) == nullptr) continue;
      if (!SheetChosen(book_, context_, sheet)) continue;
      // The first sheet that fails ends the build with its message, and result.json stays empty.
      if (!Sheet(sheet, &result.message)) return result;
    }
    // Summarize runs while each part's data is still an object, before it becomes text.
    Summarize();
    for (Json& part : root_["sjdata"]) {
      Json& data = part["data"];
      // csVersion is rebuilt as the first member; any csVersion already in the data is dropped.
      if (data.is_object()) {
        Json versioned = Json::object();
        auto& members = versioned.get_ref<Json::object_t&>();
        members.reserve(data.size() + 1);
        members.emplace_back("csVersion", context_.app_version);
        for (auto& member : data.get_ref<Json::object_t&>())
          if (member.first != "csVersion")
            members.emplace_back(member.first, std::move(member.second));
        data = std::move(versioned);
      }
      // Each part's data is replaced by its compact JSON text, so the request carries the data as
      // a string.
      data = CompactText(data);
    }
    result.json = std::move(root_);
    result.ok = true;
    return result;
  }

 private:
  // The part of (sbxmdm, sbbddm): its data, appended when new.
  Json& Part(const ConfigRow& row, bool* fresh) {
    // Codes "A" and "B" give key "A_B"; part_index_ maps it to the part's place in sjdata.
    const std::string key = row.sbxmdm + "_" + row.sbbddm;
    Json& parts = root_["sjdata"];
    auto it = part_index_.find(key);
    *fresh = it == part_index_.end();
    if (*fresh) {
      part_index_[key] = parts.size();
      parts.push_back(
          Json{{"sbxmdm", row.sbxmdm}, {"sbbddm", row.sbbddm}, {"data", Json::object()}});
      // The reference points into the sjdata array, so it is only valid until the next part is
      // appended.
      return parts.back()["data"];
    }
    return parts[it->second]["data"];
  }

  bool Sheet(sheet::Sheet& sheet, std::string* message) {
    const std::string& caption = sheet.caption();
    std::vector<const ConfigRow*> fixed, list;
    // Rows of other sheets are skipped; negative (unreadable) xh rows are dropped entirely.
    for (const ConfigRow& row : context_.config) {
      if (row.sheet != caption) continue;
      const int xh = XhOf(row);
      if (xh == kListXh)
        list.push_back(&row);
      else if (xh >= 0 && xh < kListXh)
        fixed.push_back(&row);
    }
    Json* target = nullptr;
    // Fixed members are written only when the first fixed row names both codes.
    if (!fixed.empty() && !fixed.front()->sbxmdm.empty() && !fixed.front()->sbbddm.empty()) {
      bool fresh = false;
      Json& data = Part(*fixed.front(), &fresh);
      // A new part's data is the target itself; a part made earlier by another sheet gets a member
      // named by this caption, so several sheets can share one part.
      target = fresh ? &data : &MemberFor(data, caption);
      if (!target->is_object()) *target = Json::object();
      if (IsTransactionTable(caption) || caption == "G109000权益性投资表") {
        Json& array = MemberFor(*target, IsTransactionTable(caption) ? "gljymxbs" : "qyxtzbs");
        // Assignment replaces whatever an earlier sheet left in this array.
        array = Json::array({Json::object()});
        target = &array[0];
      }
      for (const ConfigRow* row : fixed) {
        const int xh = XhOf(*row);
        std::string value;
        // A fixed row with xh 0 or no lc gives an empty string. Otherwise its value is read at
        // 0-based row xh-1, then passed through the value rule and the data format.
        if (xh > 0 && !row->lc.empty()) {
          const std::string text = ConfiguredValue(sheet, xh - 1, *row);
          value = ApplyDataFormat(ApplyValueRule(text, row->qzgz, false), row->sjgs);
        }
        MemberFor(*target, row->dyzb) = std::move(value);
      }
      // The first 7 UTF-8 characters of the caption, e.g. "G102000".
      MemberFor(*target, "bblx") = base::Utf8Left(caption, 7);
      // The year comes from the date in F4, or E4 on the English table.
      if (caption == "G114010营业收入、税收和经营活动国别分布表")
        MemberFor(*target, "ssnd") = YearOf(context_, sheet, 3, 5);
      else if (caption == "G114011营业收入、税收和经营活动国别分布表（英文表）")
        MemberFor(*target, "ssnd") = YearOf(context_, sheet, 3, 4);
    }
    // A sheet without list columns is finished once its fixed members are written.
    if (list.empty()) return true;
    Json* container = nullptr;
    if (target == nullptr) {
      bool fresh = false;
      Json& data = Part(*list.front(), &fresh);
      // The part was created by an earlier sheet, so this sheet's rows go into a named member of
      // it.
      if (!fresh) {
        if (IsFunds(caption))
          container = &MemberFor(data, "rtzjbs");
        else if (caption == kCost200)
          (container = &MemberFor(data, "cyfxxs"))->clear();
        else if (IsStampDetail(caption))
          container = &MemberFor(data, "sbxxmxList");
        else
          container = &MemberFor(data, caption);
      } else if (IsFunds(caption)) {
        container = &(MemberFor(data, "rtzjbs") = Json::array());
      } else if (caption == kCost100) {
        container = &(MemberFor(data, "jbxxs") = Json::array());
      } else if (caption == kStampMainSheet) {
        container = &(MemberFor(data, "sbxxList") = Json::array());
      } else {
        container = &data;
      }
    } else {
      container = target;
      // Other sheets put their rows under MX beside their fixed members.
      if (!IsFunds(caption) && !IsStampDetail(caption) && caption != kCost100 && !target->empty())
        container = &MemberFor(*target, "MX");
    }
    // Anything that is not yet an array, null or an object, becomes an empty array.
    if (!container->is_array()) *container = Json::array();
    std::vector<int> rows;
    if (!RequestDataRows(context_, sheet, &rows)) {
      *message = NoRowsLocatedMessage();
      return false;
    }
    book_.SetActiveSheet(sheet.index());
    const RowReader reader(context_, sheet, list);
    reader.NoteRepeated();
    const bool stamp_main = caption == kStampMainSheet;
    int count = 0;
    for (int row : rows) {
      // A detail row is kept only when its first column equals a uuid collected from the stamp
      // main sheet.
      if (IsStampDetail(caption) && !included_.contains(CellText(sheet, row, 0))) continue;
      Json object = reader.Read(row);
      ++count;
      // xh and hc count the kept rows from 1.
      reader.Put(object, "xh", count);
      reader.Put(object, "hc", count);
      if (caption == kFundsIn) reader.Put(object, "gljylx", "1");
      if (caption == kFundsOut) reader.Put(object, "gljylx", "2");
      // Cost 100 rows copy four values from the fourth row of the 300-400 sheet: the first pieces
      // of columns A and G, and the texts of C and I.
      if (caption == kCost100)
        if (const sheet::Sheet* shared = book_.FindSheet(kCost300)) {
          object["sfczfxycyf"] = FirstPiece(CellText(*shared, 3, 0));
          object["fxycyfsm"] = CellText(*shared, 3, 2);
          object["bgzzqk"] = FirstPiece(CellText(*shared, 3, 6));
          object["bgzzsm"] = CellText(*shared, 3, 8);
        }
      if (caption == "G112000境外关联方信息表") object["bbxh"] = count;
      // zjsr = fglfsr + glfsr: "100" and "20.5" give 120.5, while "100" and "20" give the integer
      // 120.
      if (caption == "G114010营业收入、税收和经营活动国别分布表" ||
          caption == "G114011营业收入、税收和经营活动国别分布表（英文表）")
        object["zjsr"] = NumberValue(NumberOf(base::MemberText(object, "fglfsr")) +
                                     NumberOf(base::MemberText(object, "glfsr")));
      if (stamp_main) included_.insert(base::MemberText(object, "uuid"));
      container->push_back(std::move(object));
    }
    // Funds sheets end with a closing row, hc 9999, built from the fourth row's columns H and I,
    // and J for funds received.
    if (IsFunds(caption)) {
      Json closing = Json::object();
      closing["hc"] = 9999;
      closing["jdje"] = 0;
      closing["bnsjzyts"] = 0;
      closing["jwgljyjelx"] = CellText(sheet, 3, 7);
      closing["jngljyjelx"] = CellText(sheet, 3, 8);
      if (caption == kFundsIn)
        closing["ndpjglzqtzje"] = CellText(sheet, 3, 9);
      else
        closing["ndpjglzqtzje"] = 0;
      closing["gljylx"] = caption == kFundsIn ? "1" : "2";
      container->push_back(std::move(closing));
    }
    return true;
  }

  // hzsbxxList: main rows without a settlement date merged per item, sub-item and relief.
  void Summarize() {
    Json& parts = root_["sjdata"];
    if (parts.empty()) return;
    Json& data = parts[0]["data"];
    if (!data.is_object() || !data.contains("sbxxList") || !data["sbxxList"].is_array()) return;
    Json summary = Json::array();
    std::unordered_map<std::string, size_t> merged;
    // Member texts are read in place: the summary looks at every main row.
    const auto text = [](const Json& o, const char* name) -> std::string_view {
      const auto it = o.find(name);
      return it != o.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                              : std::string_view();
    };
    const auto count = [&](const Json& o) {
      double n = 0;
      // A count that cannot be parsed counts as 1, so "" merged with "3" gives 4.
      return base::ParseNumber(text(o, "yspzsl"), &n) ? n : 1.0;
    };
    for (const Json& row : data["sbxxList"]) {
      if (!text(row, "sjjsrq").empty()) {
        summary.push_back(row);
        continue;
      }
      std::string key(text(row, "zspm_dm"));
      key.append("_").append(text(row, "zszm_dm")).append("_").append(text(row, "ssjmxz_dm"));
      auto it = merged.find(key);
      if (it == merged.end()) {
        merged[key] = summary.size();
        summary.push_back(row);
        continue;
      }
      Json& into = summary[it->second];
      const auto sum = [&](const char* name) {
        // Sums are formatted with 2 decimals; both addends are read before `into` is changed.
        return base::FormatRounded(2, NumberOf(text(into, name)) + NumberOf(text(row, name)));
      };
      // A merged row loses its per-document details: voucher number and counterparty are blanked,
      // and the period becomes the context's.
      into["ynspzbh"] = "";
      into["yspzmc"] = std::string(text(into, "zspmmc"));
      into["yspzsl"] = base::NumberText(count(into) + count(row));
      into["skssqq"] = context_.sssq_q;
      into["skssqz"] = context_.sssq_z;
      into["ynspzsllsrq"] = context_.sssq_z;
      into["dfslrnsrsbh"] = "";
      into["dfslrmc"] = "";
      into["dfslrsjje"] = "";
      into["ynse"] = sum("ynse");
      const std::string jmse = sum("jmse");
      // A zero relief sum with no relief code is sent as an empty text.
      into["jmse"] = NumberOf(jmse) == 0 && text(into, "ssjmxz_dm").empty() ? "" : jmse;
      into["jsjehjs"] = sum("jsjehjs");
    }
    // The summary is added beside sbxxList, which is left unchanged.
    MemberFor(data, "hzsbxxList") = std::move(summary);
  }

  sheet::Workbook& book_;
  const FilingContext& context_;
  Json root_;
  // Part key "sbxmdm_sbbddm" to its index in sjdata.
  std::map<std::string, size_t> part_index_;
  // uuids of the stamp main rows read so far; detail rows are filtered against them.
  std::set<std::string> included_;
};

}  // namespace

RequestResult BuildJsonRequest(sheet::Workbook& book, const FilingContext& context) {
  RequestResult result;
  try {
    // Held for the whole call, so the active sheet is restored and the batch ended even when a
    // builder throws.
    Batch batch(book);
    for (const SimpleKind& kind : kSimpleKinds)
      if (context.kind == kind.template_kind) return BuildSimple(book, context, kind);
    if (context.kind == TemplateKind::kRelatedParty || context.kind == TemplateKind::kStamp)
      return PartListBuilder(book, context).Build();
    // A kind with no builder gets this message and ok stays false.
    result.message =
        "生成JSON请求信息出错，无法定位，请联系客服热线" + std::string(base::kHotline) + "！";
  } catch (const std::exception& e) {
    // The result is reset, so nothing partly built survives an exception.
    result = {};
    result.message = RowErrorMessage(e.what());
  }
  return result;
}

}  // namespace mbtq::workbook
