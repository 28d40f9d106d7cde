/*
 * Turns sheet rows into request data. RequestDataRows picks the rows to send from the template's
 * check entry, and RowReader reads one row into a JSON object with one member per configuration
 * row's DYZB. The constructor works out the columns, the stamp main sheet's name members and which
 * names more than one field writes. Read then appends members in configuration order and searches
 * the object only for those repeated names, so a later value replaces an earlier one in place. Put
 * applies the same rule to members added afterwards, and RowObject is the one-shot form for a
 * single row.
 */
#include "core/workbook/request/request_rows.h"

#include <unordered_set>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/registry/template_config.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {
namespace {

// Stamp main-sheet fields cut to their code; the others keep the whole text.
bool StampCodedField(std::string_view dyzb) {
  return dyzb == "zspm_dm" || dyzb == "zszm_dm" || dyzb == "ssjmxz_dm" || dyzb == "sbqxlx";
}

// The member that receives the uncut cell text of a coded field. sbqxlx is coded but returns
// nullptr here, so it gets no name member, and neither does any other field.
const char* StampNameField(std::string_view dyzb) {
  if (dyzb == "zspm_dm") return "zspmmc";
  if (dyzb == "zszm_dm") return "zszmmc";
  if (dyzb == "ssjmxz_dm") return "jmxzmc";
  return nullptr;
}

}  // namespace

std::string NoRowsLocatedMessage() {
  return "生成请求信息出错，无法定位行，请联系客服热线" + std::string(base::kHotline) + "！";
}

std::string RowErrorMessage(std::string_view why) {
  return "生成请求信息异常，请联系客服热线" + std::string(base::kHotline) + "！" + std::string(why);
}

bool RequestDataRows(const FilingContext& context, const sheet::Sheet& sheet,
                     std::vector<int>* rows) {
  rows->clear();
  // A template without a check member locates no rows; the caller turns false into
  // NoRowsLocatedMessage.
  if (base::MemberOf(context.entry, "check") == nullptr) return false;
  const base::Json* entry = SheetMember(context.entry, "check", sheet.caption());
  if (entry == nullptr || !entry->is_object()) return false;
  std::vector<int> columns;
  const base::Json* checkcol = base::MemberOf(*entry, "checkcol");
  if (checkcol == nullptr || !ColumnList(checkcol, &columns)) return false;
  // rowb is 1-based; when it is missing or not an integer, row 1 is used. Example: rowb 6 starts
  // the loop at 0-based row 5, and rowb 0 or a negative value is clamped to row 0 by std::max.
  int first = 1;
  if (const base::Json* rowb = base::MemberOf(*entry, "rowb"); rowb && !ConfigInt(*rowb, &first))
    first = 1;
  // The used range's bottom is inclusive, so the loop runs up to and including it.
  const int last = sheet.UsedRange().bottom;
  for (int row = std::max(first, 1) - 1; row <= last; ++row)
    if (IsDataRow(sheet, row, columns, false)) rows->push_back(row);
  return true;
}

// "A" gives 0 and "C" gives 2; anything that is not letters comes out negative.
int ConfigColumn(const ConfigRow& config) { return base::ColumnNumber(base::Trim(config.lc)) - 1; }

std::string ConfiguredValue(const sheet::Sheet& sheet, int row, const ConfigRow& config) {
  const int col = ConfigColumn(config);
  if (col < 0 || row < 0) return {};
  return ConfiguredCellText(sheet, row, col, config.sjgs);
}

RowReader::RowReader(const FilingContext& context, const sheet::Sheet& sheet,
                     std::vector<const ConfigRow*> rows)
    : sheet_(sheet) {
  // Only the stamp main sheet gets name members and the whole flag; on every other sheet each
  // field is read with whole false.
  const bool stamp_main =
      context.kind == TemplateKind::kStamp && sheet.caption() == kStampMainSheet;
  // seen gathers every name an object can receive, name members included. A name inserted twice
  // lands in repeated_, so a configured DYZB equal to, say, zspmmc is also set in place rather
  // than appended twice.
  std::unordered_set<std::string> seen;
  const auto note = [&](const std::string& name) {
    if (!seen.insert(name).second) repeated_.insert(name);
  };
  for (const ConfigRow* config : rows) {
    Field field{config, ConfigColumn(*config), nullptr, false};
    if (stamp_main) {
      field.name_field = StampNameField(config->dyzb);
      field.whole = !StampCodedField(config->dyzb);
      if (field.name_field) note(field.name_field);
    }
    note(config->dyzb);
    fields_.push_back(field);
  }
  // names_ becomes every name Read may write; Put uses it to decide whether it must search the
  // object.
  names_ = std::move(seen);
}

void RowReader::NoteRepeated() const {
  for (const Field& field : fields_)
    if (repeated_.contains(field.row->dyzb))
      base::LogInfo("配置行重复的字段 " + field.row->dyzb + "，取后一个值");
}

base::Json RowReader::Read(int row) const {
  base::Json object = base::Json::object();
  // object_t is an ordered sequence here, so emplace_back appends without looking for an existing
  // key. The spare capacity leaves room for name members and for the members that callers Put
  // later.
  object.get_ref<base::Json::object_t&>().reserve(fields_.size() + 16);
  for (const Field& field : fields_) {
    const ConfigRow& config = *field.row;
    // A negative column or row gives empty text, which still goes through the value rule and the
    // format, so the member is always present.
    const std::string text = field.col < 0 || row < 0
                                 ? std::string()
                                 : ConfiguredCellText(sheet_, row, field.col, config.sjgs);
    // The name member takes the text before ApplyValueRule cuts it, only when the cell is not
    // empty, and it comes before the code member.
    if (field.name_field && !text.empty()) Add(object, field.name_field, text);
    Add(object, config.dyzb,
        ApplyDataFormat(ApplyValueRule(text, config.qzgz, field.whole), config.sjgs));
  }
  return object;
}

// operator[] finds the existing member and overwrites it, so the later configuration row wins
// while the member keeps the position of its first appearance.
void RowReader::Add(base::Json& object, const std::string& name, base::Json value) const {
  if (repeated_.contains(name)) {
    object[name] = std::move(value);
    return;
  }
  object.get_ref<base::Json::object_t&>().emplace_back(name, std::move(value));
}

void RowReader::Put(base::Json& object, const std::string& name, base::Json value) const {
  // Only a name that can already be there needs the search of the ordered members.
  if (names_.contains(name)) {
    object[name] = std::move(value);
    return;
  }
  object.get_ref<base::Json::object_t&>().emplace_back(name, std::move(value));
}

// A DYZB filled by three rows logs two lines here. NoteRepeated, by contrast, logs once for each
// of the three fields.
void NoteRepeatedFields(const std::vector<const ConfigRow*>& rows) {
  std::unordered_set<std::string_view> seen;
  for (const ConfigRow* config : rows)
    if (!seen.insert(config->dyzb).second)
      base::LogInfo("配置行重复的字段 " + config->dyzb + "，取后一个值");
}

// A fresh reader is built on every call; for many rows, one RowReader avoids rebuilding the name
// sets.
base::Json RowObject(const FilingContext& context, const sheet::Sheet& sheet, int row,
                     const std::vector<const ConfigRow*>& rows) {
  return RowReader(context, sheet, rows).Read(row);
}

}  // namespace mbtq::workbook
