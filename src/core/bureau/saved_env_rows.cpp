/*
 * Turns saved environmental-tax workbooks back into JSON rows and checks that a saved workbook
 * still matches its template. LoadSavedEnvRows reads the first sheet and takes its start row and
 * columns from the opened menu entry's attributes. It emits one item per row whose hidden column
 * parses as a JSON object. TemplateUnchanged loads both workbooks and compares the given rows cell
 * by cell through SameCell, each row bounded by the template's LastUsedColumn. Both turn an
 * exception into a notice on the current work window and return false.
 */
#include "core/bureau/saved_env_rows.h"

#include <exception>
#include <map>
#include <vector>

#include "core/base/json.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/notice_target.h"
#include "core/bureau/settings.h"
#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_reader.h"

namespace mbtq::bureau {
namespace {

using base::Json;

// One-based columns read per form of the environmental-tax report.
const std::map<std::string, std::vector<int>> kSavedColumns = {
    {"hbsdqsjsb", {1, 2, 9, 10, 11, 12, 13, 14, 15, 16, 19}},
    {"hbsgfjsb", {1, 2, 7, 8, 9, 10, 12}},
    {"hbszcjsb", {1, 2, 5, 6, 7, 8, 12}},
    {"hbscycsjsb", {1, 2, 8, 9, 10, 16}},
};

// The last column of the row that holds a value, -1 when none.
int LastUsedColumn(const sheet::Sheet& sheet, int row) {
  // ForEachRow visits every stored row, so each call walks the whole sheet. cols and cells are
  // read by the same index, and -1 stays when the row is absent or all its cells are blank.
  int last = -1;
  sheet.ForEachRow([&](int index, const auto&, const std::vector<int32_t>& cols,
                       const std::vector<sheet::Cell>& cells) {
    if (index != row) return;
    for (size_t i = 0; i < cols.size(); ++i)
      if (!cells[i].IsBlank()) last = std::max(last, static_cast<int>(cols[i]));
  });
  return last;
}

bool SameCell(const sheet::Sheet& a, const sheet::Sheet& b, int row, int col) {
  if (a.IsLocked(row, col) != b.IsLocked(row, col)) return false;
  const sheet::Cell* x = a.Find(row, col);
  const sheet::Cell* y = b.Find(row, col);
  // A missing cell and a present blank cell count alike: absent in the template and blank in the
  // saved file match, but blank against "1" does not.
  const bool x_blank = x == nullptr || x->IsBlank();
  const bool y_blank = y == nullptr || y->IsBlank();
  if (x_blank || y_blank) return x_blank == y_blank;
  return a.PlainText(row, col) == b.PlainText(row, col);
}

}  // namespace

bool LoadSavedEnvRows(const std::filesystem::path& path, Json* target) {
  *target = Json::array();
  try {
    if (!std::filesystem::exists(path)) return true;
    std::string error;
    auto book = sheet::LoadXlsx(path, &error);
    if (!book) throw std::runtime_error(error);
    if (book->SheetCount() == 0) return true;
    const sheet::Sheet& sheet = book->GetSheet(0);
    // Environmental reports keep four heading rows; other workbooks are read from their
    // first row, since no columns are listed for them.
    const bool env = GetMenuAttr("sbxmdm") == "hbssycj";
    // Zero-based 4 is the fifth row, the first after the headings. For other workbooks, or a form
    // code not in kSavedColumns, `columns` stays empty and the items carry only the id and the
    // period.
    const int first_row = env ? 4 : 0;
    std::vector<int> columns;
    if (env) {
      const auto it = kSavedColumns.find(GetMenuAttr("sbbddm"));
      if (it != kSavedColumns.end()) columns = it->second;
    }
    // The period comes from the folder name: for "A_B_C", ssq_q is "A" and ssq_z is "C". With no
    // '_', both are the whole name.
    const std::string folder = path.parent_path().filename().string();
    const std::string ssq_q = folder.substr(0, folder.find('_'));
    const size_t last_bar = folder.rfind('_');
    const std::string ssq_z = last_bar == std::string::npos ? folder : folder.substr(last_bar + 1);
    const sheet::Range used = sheet.UsedRange();
    for (int row = first_row; used.IsValid() && row <= used.bottom; ++row) {
      // Parsing with exceptions off yields a discarded value instead of throwing, so a row whose
      // hidden text is empty, bad or not an object is skipped.
      const Json info = Json::parse(sheet.PlainText(row, HiddenInfoColumn), nullptr, false);
      if (info.is_discarded() || !info.is_object()) continue;
      Json item = Json::object();
      const auto id = info.find("唯一编号");
      item["唯一编号"] = id != info.end() && id->is_string() ? id->get<std::string>() : "";
      item["ssq_q"] = ssq_q;
      item["ssq_z"] = ssq_z;
      // Keys are the one-based numbers from kSavedColumns while the sheet is zero-based: column 9
      // is stored under "9", read from index 8.
      for (const int col : columns) item[std::to_string(col)] = sheet.DisplayText(row, col - 1);
      target->push_back(std::move(item));
    }
    return true;
  } catch (const std::exception& e) {
    base::Ui().Notify(CurrentWindowRef(), base::NoticeCode::kShowText,
                      std::string("获取上次保存信息出错！") + e.what());
    return false;
  }
}

bool TemplateUnchanged(const std::filesystem::path& template_path,
                       const std::filesystem::path& saved_path, int first, int last,
                       std::string* error) {
  // Cleared first, so an exception reported by notice returns false with an empty `error`, unlike
  // a missing file or a changed cell.
  error->clear();
  if (!std::filesystem::exists(template_path) || !std::filesystem::exists(saved_path)) {
    *error = "无法校验需要申报的内容是否一致！";
    return false;
  }
  try {
    std::string why;
    auto tmpl = sheet::LoadXlsx(template_path, &why);
    if (!tmpl) throw std::runtime_error(why);
    auto saved = sheet::LoadXlsx(saved_path, &why);
    if (!saved) throw std::runtime_error(why);
    if (tmpl->SheetCount() == 0 || saved->SheetCount() == 0) throw std::runtime_error("no sheet");
    const sheet::Sheet& a = tmpl->GetSheet(0);
    const sheet::Sheet& b = saved->GetSheet(0);
    for (int row = first - 1; row <= last - 1; ++row) {
      // A template row with no used cell gives -1, so that row is not compared, and saved cells
      // right of the template's last used column are not looked at.
      const int last_col = LastUsedColumn(a, row);
      for (int col = 0; col <= last_col; ++col) {
        if (!SameCell(a, b, row, col)) {
          *error = "税源需要申报的内容已发生变化，不予加载之前的数据！";
          return false;
        }
      }
    }
    return true;
  } catch (const std::exception& e) {
    base::Ui().Notify(CurrentWindowRef(), base::NoticeCode::kShowText,
                      std::string("校验需要申报的内容出错！") + e.what());
    return false;
  }
}

}  // namespace mbtq::bureau
