/*
 * Builds the option list of an in-cell editor from a list code (pzdm). CodeTableList first asks
 * ListSourceOf whether the code gives any list on this template and sheet caption, and only then
 * lets ListOf build the list. ListOf tries, in order, the entrusted bureau answer for zsxm, the
 * fixed SQL tables, the single fixed options, the branches of each code, and last the code's array
 * in valself. SQL lists go through RunSql, which turns query rows into "code=name" texts and
 * reports a failure as an unprepared result with its error text. Lists that depend on the row read
 * the active row's cells and keep only the code piece before "|".
 */
#include "core/workbook/address/code_lists.h"

#include <exception>
#include <optional>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/db/operations.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/address/list_sources.h"
#include "core/workbook/address/option_lists.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

using K = TemplateKind;

// The code piece of the active row's cell under a column title, so a cell showing "01|name" gives
// "01". Without a sheet the result is "".
std::string RowText(const ListContext& c, std::string_view title) {
  return c.sheet ? FirstPiece(RowCellText(*c.sheet, c.row, title)) : std::string();
}

// The same as RowText, but by 0-based column index: 3 is column D, 4 is E and 8 is I. The result
// is "" when there is no sheet or no active row.
std::string LetterText(const ListContext& c, int col) {
  return c.sheet && c.row >= 0 ? FirstPiece(c.sheet->DisplayText(c.row, col)) : std::string();
}

// With two_per_row, each of the first two columns becomes its own option, as the two rate columns
// of ZspmRateListSql do. Otherwise a row of two or more columns gives "first=second", a one-column
// row gives its only value, and an empty row is skipped.
ListResult RunSql(const ListContext& c, const base::ExpandedSql& sql, bool two_per_row = false) {
  ListResult result;
  try {
    db::TArr_vals rows;
    std::string error;
    if (!db::QueryRows(c.lookup, sql.sql, sql.params, false, &rows, &error))
      throw std::runtime_error(error);
    for (const auto& row : rows) {
      if (two_per_row) {
        for (size_t i = 0; i < 2 && i < row.size(); ++i) result.options.push_back(row[i]);
      } else if (row.size() >= 2) {
        result.options.push_back(row[0] + "=" + row[1]);
      } else if (!row.empty()) {
        result.options.push_back(row[0]);
      }
    }
    // prepared is set only after every row is read, so a failed query leaves it false.
    result.prepared = true;
  } catch (const std::exception& e) {
    // Clearing here means a failure never returns a partly filled list beside the error.
    result.options.clear();
    result.error = std::string("获取选择项异常！\r\n") + e.what();
    base::LogError("error^" + result.error);
  }
  return result;
}

// A prepared result even when `options` is empty, so the editor still opens, just with nothing to
// choose.
ListResult Options(std::vector<std::string> options) {
  ListResult result;
  result.prepared = true;
  result.options = std::move(options);
  return result;
}

// The bureau's collectable item whose dzszjfj is the first piece of column I.
const Json* EntrustedItem(const ListContext& c) {
  // The first match wins. nullptr comes back when there is no answer, when resultObj.zsxm is
  // missing or not an array, or when no item matches.
  if (c.bureau_answer == nullptr) return nullptr;
  const Json* obj = base::MemberOf(*c.bureau_answer, "resultObj");
  const Json* items = obj ? base::MemberOf(*obj, "zsxm") : nullptr;
  if (items == nullptr || !items->is_array()) return nullptr;
  const std::string wanted = LetterText(c, 8);
  for (const Json& item : *items)
    if (base::MemberText(item, "dzszjfj") == wanted) return &item;
  return nullptr;
}

// Each array element gives "code=name" from its two named members. A null or non-array list gives
// no options.
std::vector<std::string> BureauPairs(const Json* list, std::string_view code,
                                     std::string_view name) {
  std::vector<std::string> options;
  if (list == nullptr || !list->is_array()) return options;
  for (const Json& item : *list)
    options.push_back(base::MemberText(item, code) + "=" + base::MemberText(item, name));
  return options;
}

const Json* AnswerMember(const ListContext& c, std::string_view name) {
  if (c.bureau_answer == nullptr) return nullptr;
  const Json* obj = base::MemberOf(*c.bureau_answer, "resultObj");
  return obj ? base::MemberOf(*obj, name) : nullptr;
}

// "" when the dataset has no such field (negative index) or the row is shorter than the field's
// index.
std::string DatasetText(const db::Dataset& data, const db::Row& row, std::string_view field) {
  const int index = data.FieldIndex(field);
  return index < 0 || index >= static_cast<int>(row.size()) ? std::string()
                                                            : db::ValueText(row[index]);
}

// With with_item an option reads "jmxzdm|swsx_dm=[jmxzmc][swsxmc]", so "A1", "S1", "N", "M" give
// "A1|S1=[N][M]". Without it the option is "jmxzdm=jmxzmc". A null dataset gives a prepared but
// empty list.
ListResult ReliefList(const db::Dataset* data, bool with_item) {
  std::vector<std::string> options;
  if (data != nullptr) {
    for (const db::Row& row : data->AllRecords()) {
      const std::string code = DatasetText(*data, row, "jmxzdm");
      const std::string name = DatasetText(*data, row, "jmxzmc");
      options.push_back(with_item ? code + "|" + DatasetText(*data, row, "swsx_dm") + "=[" + name +
                                        "][" + DatasetText(*data, row, "swsxmc") + "]"
                                  : code + "=" + name);
    }
  }
  return Options(std::move(options));
}

std::optional<ListResult> ZspmList(const ListContext& c) {
  if (c.kind == K::kEntrusted) {
    const Json* item = EntrustedItem(c);
    return Options(
        BureauPairs(item ? base::MemberOf(*item, "zspmlist") : nullptr, "zspm_dm", "zspmmc"));
  }
  // A vehicle-tax withholding sheet is neither kVehicles nor kVessels, so it gets the whole item
  // scope.
  if (c.kind == K::kVehicleTaxWithholding || base::EqualsNoCase(c.sbxmdm, "ccssyxxcj")) {
    ZspmScope scope = c.kind == K::kVehicles  ? ZspmScope::kVehicles
                      : c.kind == K::kVessels ? ZspmScope::kVessels
                                              : ZspmScope::kItem;
    return RunSql(c, ZspmListSql("10114", scope));
  }
  if (c.kind == K::kWithholdingReport)
    return RunSql(c, ZspmListSql(LetterText(c, 3), ZspmScope::kItem));
  if (c.kind == K::kStamp) {
    // "aq" lists only the enterprise's recognised stamp items. Any other qualifier lists the items
    // not among them.
    return RunSql(c, ZspmListSql("10111",
                                 c.qualifier == "aq" ? ZspmScope::kStampRecognised
                                                     : ZspmScope::kStampUnrecognised,
                                 c.stamp_items));
  }
  // No branch applies: the caller turns nullopt into an unprepared result.
  return std::nullopt;
}

std::optional<ListResult> ListOf(std::string_view pzdm, const ListContext& c) {
  // This must come before FixedListSql, because "zsxm" is also a fixed table and would otherwise
  // be read from SQL on the entrusted template.
  if (pzdm == "zsxm" && c.kind == K::kEntrusted)
    return Options(BureauPairs(AnswerMember(c, "zsxm"), "dzszjfj", "zsxmjc"));
  if (const char* sql = FixedListSql(pzdm)) return RunSql(c, {sql, {}});
  if (const char* option = SingleOption(pzdm)) return Options({option});
  if (pzdm == "zspm") return ZspmList(c);
  if (pzdm == "zspm_sl") {
    // Entrusted: each zspmlist entry's slhdwse becomes a plain option. Withholding report: the two
    // rate columns of the item in column E.
    if (c.kind == K::kEntrusted) {
      std::vector<std::string> options;
      const Json* item = EntrustedItem(c);
      const Json* list = item ? base::MemberOf(*item, "zspmlist") : nullptr;
      if (list && list->is_array())
        for (const Json& entry : *list) options.push_back(base::MemberText(entry, "slhdwse"));
      return Options(std::move(options));
    }
    if (c.kind == K::kWithholdingReport) return RunSql(c, ZspmRateListSql(LetterText(c, 4)), true);
    return std::nullopt;
  }
  if (pzdm == "tddj") {
    // District, street and validity date come from the row and are bound, so any of them empty
    // still runs the query.
    return RunSql(c, LandGradeListSql(RowText(c, kColLandDistrict), RowText(c, kColLandStreet),
                                      RowText(c, kColValidFrom)));
  }
  if (pzdm == "swlzl") {
    if (c.kind == K::kEnvSources && RowText(c, kColPollutantClass) == "W")
      return RunSql(c, {kWaterKindListSql, {}});
    return std::nullopt;
  }
  if (pzdm == "wlwmc") {
    if (c.kind != K::kEnvSources) return std::nullopt;
    auto sql = PollutantListSql(RowText(c, kColPollutantClass), RowText(c, kColWaterPollutantKind));
    if (!sql) return std::nullopt;
    return RunSql(c, *sql);
  }
  if (pzdm == "zszm_dm") {
    if (c.kind == K::kEnvSources)
      return RunSql(c, SubItemDetailListSql(RowText(c, kColPollutantName), c.authorities));
    if (c.kind == K::kStamp)
      return RunSql(c, SubItemDetailListSql(RowText(c, kColTaxItem), c.authorities));
    return std::nullopt;
  }
  if (pzdm == "jmxz") {
    if (c.kind == K::kEntrusted)
      return Options(BureauPairs(AnswerMember(c, "jmxz"), "jmxz_dm", "jmxm_mc"));
    if (base::EqualsNoCase(c.sbxmdm, "ccssyxxcj") || c.kind == K::kStamp)
      return ReliefList(c.code_a, true);
    return std::nullopt;
  }
  if (pzdm == "jmxz2") {
    if (base::EqualsNoCase(c.sbxmdm, "ccssyxxcj")) return ReliefList(c.code_b, false);
    return std::nullopt;
  }
  // No branch above knows this code. It is logged, then the valself array is used: string elements
  // as they stand, any other element as its JSON text.
  base::LogInfo("内部选择数据项未设置：" + std::string(pzdm));
  const Json* fallback = c.valself ? base::MemberOf(*c.valself, pzdm) : nullptr;
  if (fallback == nullptr || !fallback->is_array()) return std::nullopt;
  std::vector<std::string> options;
  for (const Json& item : *fallback)
    options.push_back(item.is_string() ? item.get<std::string>() : item.dump());
  return Options(std::move(options));
}

}  // namespace

ListResult CodeTableList(std::string_view pzdm, const ListContext& context) {
  const std::string caption = context.sheet ? context.sheet->caption() : std::string();
  // kNone returns a default ListResult (prepared false), so no query runs and no editor opens. The
  // sheet caption is what ListSourceOf compares with kLandSheet and kStampMainSheet.
  if (ListSourceOf(pzdm, context.kind, caption, context.sbxmdm) == ListSource::kNone) return {};
  return ListOf(pzdm, context).value_or(ListResult{});
}

std::vector<std::string> MonthOptions(std::string_view sssq_q, std::string_view sssq_z) {
  base::CivilDate from;
  base::CivilDate to;
  std::vector<std::string> months;
  if (!base::ParseDate(sssq_q, &from) || !base::ParseDate(sssq_z, &to)) return months;
  // Only the month fields are compared, so a period from month 1 to month 3 gives "1", "2", "3". A
  // start month later than the end month gives nothing.
  for (int m = from.month; m <= to.month; ++m) months.push_back(std::to_string(m));
  return months;
}

}  // namespace mbtq::workbook
