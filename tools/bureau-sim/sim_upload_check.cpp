// The validation of multipart uploads and the entrusted-collection answer.
#include <algorithm>
#include <cctype>

#include "core/bureau/endpoints.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "sim_validate.h"

namespace sim {
namespace {

// The result code that every refusal from CheckUpload carries.
constexpr char kUploadRefused[] = "1";

Verdict Refuse(const std::string& msg) { return Verdict{false, kUploadRefused, msg}; }

// Returns empty for a missing key or a non-string value.
std::string Text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The data sheet of each uploaded function, as the bureau reads it.
std::string DataSheetOf(const std::string& sbxmdm, const std::string& sbbddm) {
  // Entries are matched case-insensitively in table order. An entry with an empty sbbddm accepts
  // any form code. An unknown function gives an empty name, which CheckUpload takes as no sheet to
  // check.
  struct Entry {
    const char* sbxmdm;
    const char* sbbddm;
    const char* sheet;
  };
  static const Entry kSheets[] = {
      {"hbssyxxcj", "", "环保税基础信息采集"},
      {"hbssycj", "hbsdqsjsb", "大气、水"},
      {"hbssycj", "hbsgfjsb", "固废"},
      {"hbssycj", "hbszcjsb", "噪声"},
      {"hbssycj", "hbscycsjsb", "抽样测算"},
      {"WSBS168", "", "代扣代缴车船税申报表模板"},
      {"sb_dkdj", "", "代扣代缴、代收代缴税款明细报告表"},
      {"wtdz", "", "委托代征明细报告表"},
      {"sb_qysdsfpb", "", "企业所得税分配表"},
      {"ylxfs", "", "合作生产卷烟消费税情况报告表"},
      {"jlxfs", "", "已核定最低计税价格白酒清单"},
  };
  for (const Entry& e : kSheets)
    if (EqualsNoCase(e.sbxmdm, sbxmdm) && (*e.sbbddm == 0 || EqualsNoCase(e.sbbddm, sbbddm)))
      return e.sheet;
  return {};
}

// Matches sbxmdm case-insensitively against the sender's functions and returns the first match; a
// non-array list gives null.
const Json* FunctionOf(const Sender& sender, const std::string& sbxmdm) {
  if (!sender.functions.is_array()) return nullptr;
  for (const Json& entry : sender.functions)
    if (entry.is_object() && EqualsNoCase(Text(entry, "sbxmdm"), sbxmdm)) return &entry;
  return nullptr;
}

bool HasForm(const Json& function, const std::string& sbbddm) {
  const auto forms = function.find("sbbd");
  // A function listing no forms accepts only an empty sbbddm. Otherwise sbbddm must equal one
  // listed code exactly, case included.
  if (forms == function.end() || !forms->is_array() || forms->empty()) return sbbddm.empty();
  for (const Json& form : *forms)
    if (form.is_object() && Text(form, "sbbddm") == sbbddm) return true;
  return false;
}

}  // namespace

Verdict CheckUpload(const std::string& path, const Json& query,
                    const std::vector<std::string>& part_names, const std::filesystem::path& stored,
                    const Sender& sender) {
  // The checks run in a fixed order and the first failure gives the refusal message. The order is:
  // type, enabled function, whether the function belongs at this address, form and pzxh for
  // ordinary uploads, the single file part, then the workbook and its data sheet.
  const bool entrusted = path == mbtq::bureau::endpoints::kEntrustedUpload;
  const std::string type = Text(query, "type");
  if (type != (entrusted ? "wtdz" : "sbwjdr"))
    return Refuse(std::string("type应为") + (entrusted ? "wtdz" : "sbwjdr") + "！");
  const std::string sbxmdm = Text(query, "sbxmdm");
  const std::string sbbddm = Text(query, "sbbddm");
  const Json* function = FunctionOf(sender, sbxmdm);
  if (function == nullptr) return Refuse("纳税人未开通该功能：" + sbxmdm + "！");
  // wtdz may only come through the entrusted address, and the entrusted address accepts only wtdz.
  if (entrusted != EqualsNoCase(sbxmdm, "wtdz")) return Refuse("该功能不能从此地址上传！");
  if (!entrusted) {
    if (!HasForm(*function, sbbddm)) return Refuse("申报表单代码有误：" + sbbddm + "！");
    if (Text(query, "pzxh") != Text(*function, "pzxh"))
      return Refuse("pzxh应为“" + Text(*function, "pzxh") + "”！");
  }
  if (part_names.size() != 1 || part_names.front() != "file")
    return Refuse("应只上传一个名为file的文件！");
  std::string error;
  // The stored file must open as an xlsx workbook before its sheets are looked up.
  auto book = mbtq::sheet::LoadXlsx(stored, &error);
  if (!book) return Refuse("上传的文件无法打开：" + error);
  const std::string sheet = DataSheetOf(sbxmdm, sbbddm);
  if (!sheet.empty() && book->FindSheet(sheet) == nullptr)
    return Refuse("上传的文件缺少工作表“" + sheet + "”！");
  return {};
}

// The checks mode returns a fixed pair of messages. An empty mode computes the messages from the
// stored workbook. Other modes leave both lists empty.
Json EntrustedAnswer(const std::string& mode, const std::filesystem::path& stored) {
  Json must = Json::array();
  Json advice = Json::array();
  if (mode == "checks") {
    must.push_back("第9行被代征单位纳税人识别号不能为空 ");
    advice.push_back(" 第9行计税依据为0，请确认");
  } else if (mode.empty()) {
    std::string error;
    auto book = mbtq::sheet::LoadXlsx(stored, &error);
    const mbtq::sheet::Sheet* sheet = book ? book->FindSheet("委托代征明细报告表") : nullptr;
    if (sheet != nullptr) {
      const mbtq::sheet::Range used = sheet->UsedRange();
      // Row index 8 is where data starts. Messages number rows from 1, so index 8 reads 第9行. A row
      // counts only if one of its first 27 columns shows text.
      for (int row = 8; used.IsValid() && row <= used.bottom; ++row) {
        bool filled = false;
        for (int col = 0; col < 27 && !filled; ++col)
          filled = !sheet->DisplayText(row, col).empty();
        if (!filled) continue;
        const std::string line = "第" + std::to_string(row + 1) + "行";
        // Columns 0 and 8 must be filled; column 13 empty or "0" only draws advice.
        if (sheet->DisplayText(row, 0).empty())
          must.push_back(line + "被代征单位纳税人识别号不能为空");
        if (sheet->DisplayText(row, 8).empty()) must.push_back(line + "征收项目不能为空");
        const std::string base = sheet->DisplayText(row, 13);
        if (base.empty() || base == "0") advice.push_back(line + "计税依据为0，请确认");
      }
    }
  }
  // ok always succeeds. The computed mode succeeds only with both lists empty, which includes a
  // workbook that fails to load or lacks the sheet. The empty mode fails with empty lists; checks
  // and any unknown mode fail with the other message.
  if (mode == "ok" || (mode.empty() && must.empty() && advice.empty()))
    return Json{{"code", "0"}, {"msg", "上传成功！"}, {"msgList", must}, {"tsmsgList", advice}};
  return Json{{"code", "000999"},
              {"msg", mode == "empty" ? "校验未通过！" : "校验未通过，请查看校验结果！"},
              {"msgList", must},
              {"tsmsgList", advice}};
}

}  // namespace sim
