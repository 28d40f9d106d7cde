/*
 * Builds the text that opens the quick-selection picker: the parameter object is dumped to a
 * string first, then nested as the "parm" string inside the launch object, so SetInfo receives
 * JSON text inside JSON.
 */
#include "core/workbook/rules/quick_launch.h"

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

std::string QuickSelectionParm(const ReportBook& book) {
  const std::filesystem::path basedir =
      bureau::Session().SavedDir() / std::filesystem::path(book.sTemplateTitle());
  return base::Json{{"quick", "true"},
                    {"sbxmdm", book.sbxmdm()},
                    {"sbbddm", book.sbbddm()},
                    {"basedir", basedir.string()}}
      .dump();
}

std::string QuickSelectionLaunch(const ReportBook& book) {
  return base::Json{
      {"formname", kQuickSelClass}, {"funname", "SetInfo"}, {"parm", QuickSelectionParm(book)}}
      .dump();
}

}  // namespace mbtq::workbook
