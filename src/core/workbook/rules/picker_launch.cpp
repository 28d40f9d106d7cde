/*
 * Builds the PickerStart for a kPicker request: the window class to open, its parameter text and
 * the same parameter wrapped as a "SetInfo" call. Each picker code gets its parameter from the
 * entry, the cell text or the row's tax-source record. The tax-source and detail pickers may
 * instead return only a prerequisite message and a cell to select. Any other code, or a request
 * that is not a picker, returns an empty PickerStart.
 */
#include "core/workbook/rules/picker_launch.h"

#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/bureau/grid_schemas.h"
#include "core/bureau/session.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/detail_rows.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr int kSourceRecordColumn = 27;  // AB: the row's tax-source record
constexpr int kNoColumn = 0;             // A: the stamp-duty row's 序号

// The environmental computation sheets whose tax-source choice needs the row's month.
bool NeedsMonth(std::string_view sheet) {
  // Sheet names are compared case-insensitively here.
  for (std::string_view name : {kAirWaterSheet, kSolidWasteSheet, kNoiseSheet, kSamplingSheet})
    if (base::EqualsNoCase(sheet, name)) return true;
  return false;
}

void Launch(PickerStart* start, std::string_view form_class, std::string parm) {
  start->form_class = std::string(form_class);
  // The parameter is stored twice: raw in `parm` and inside the SetInfo call JSON in
  // `launch_json`.
  start->launch_json = base::CompactText(Json{{"funname", "SetInfo"}, {"parm", parm}});
  start->parm = std::move(parm);
}

void SourceChoice(ReportBook& book, const sheet::Sheet& sheet, const EditorRequest& request,
                  PickerStart* start) {
  const std::string month = RowCellText(sheet, request.row, kColMonth);
  // A month of blanks counts as empty; the month is sent unchanged otherwise.
  if (NeedsMonth(sheet.caption()) && base::Trim(month).empty()) {
    start->message = "请先选择“月份”！";
    start->select_row = request.row;
    start->select_col = ColumnIndexOf(kColMonth);
    return;
  }
  Json record = base::ParseOutsideJson(sheet.DisplayText(request.row, kSourceRecordColumn));
  if (record.is_discarded() || !record.is_object()) {
    // An empty record cell is not an error; the picker still opens with an empty "syxx" object.
    if (!sheet.DisplayText(request.row, kSourceRecordColumn).empty())
      base::LogError("error^税源信息有误，第 " + std::to_string(request.row + 1) + " 行");
    record = Json::object();
  }
  Json parm{{"mon", month},
            {"sbxmdm", book.sbxmdm()},
            {"sbbddm", book.sbbddm()},
            {"syxx", std::move(record)}};
  Launch(start, "TfrmSyChoose", base::CompactText(parm));
}

void DetailGrid(ReportBook& book, const sheet::Sheet& sheet, const EditorRequest& request,
                DetailKind kind, Json* cache, PickerStart* start) {
  // Outside the stamp-duty main sheet the start stays empty and nothing opens.
  if (book.kind() != TemplateKind::kStamp || sheet.caption() != kStampMainSheet) return;
  const std::string xh = base::Trim(sheet.DisplayText(request.row, kNoColumn));
  if (xh.empty()) {
    start->message = "请先填入“序号”！";
    start->clear_selection = true;
    return;
  }
  // The cache is marked for this 序号 before the grid opens, so the later kDetailRows answer finds
  // the edit it belongs to.
  MarkDetailEdit(cache, kind, xh);
  const std::string_view schema =
      kind == DetailKind::kSettlement ? bureau::kSjjsxxSchema : bureau::kSlrxxSchema;
  Launch(start, "TfrmGridInput", std::string(schema));
}

}  // namespace

PickerStart PickerLaunch(ReportBook& book, const EditorRequest& request, Json* cache) {
  PickerStart start;
  sheet::Workbook* workbook = book.Book();
  if (request.kind != EditorKind::kPicker || workbook == nullptr || request.sheet < 0 ||
      request.sheet >= workbook->SheetCount())
    return start;
  const sheet::Sheet& sheet = workbook->GetSheet(request.sheet);
  const std::string& pzdm = request.pzdm;
  const std::string cell_text = sheet.DisplayText(request.row, request.col);
  if (pzdm == "dlwz") {
    // A copy of the entry is sent; on the environmental sources template it gains the enterprise's
    // "wz_xzqh".
    Json entry = request.entry.is_object() ? request.entry : Json::object();
    if (book.kind() == TemplateKind::kEnvSources)
      entry["wz_xzqh"] = bureau::Session().Enterprise().xzqh;
    Launch(&start, "TfrmDlwz", base::CompactText(entry));
  } else if (pzdm == "hydm") {
    // Only the first piece of the cell text is passed as the current code.
    Launch(&start, "TfrmHydm", FirstPiece(cell_text));
  } else if (pzdm == "dlzb_jd" || pzdm == "dlzb_wd") {
    const Json parm{
        {"text", base::MemberText(request.entry, "text")}, {"type", pzdm}, {"val", cell_text}};
    Launch(&start, "TfrmDlzb", base::CompactText(parm));
  } else if (pzdm == "swjg") {
    Launch(&start, "TfrmSwjg", FirstPiece(cell_text));
  } else if (pzdm == "sybh") {
    SourceChoice(book, sheet, request, &start);
  } else if (DetailKind kind; DetailKindOf(pzdm, &kind)) {
    DetailGrid(book, sheet, request, kind, cache, &start);
  }
  return start;
}

}  // namespace mbtq::workbook
