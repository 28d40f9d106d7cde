/*
 * Builds the FilingContext for a report workbook by copying the book's title, kind, function and
 * period codes, the menu's pzxh attribute, the session enterprise's identifiers and the client
 * version. The configuration rows and the column map are optional and are filled only under the
 * conditions checked at the end; otherwise they keep their default values.
 */
#include "core/workbook/book/book_context.h"

#include "core/base/text_utils.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/db/database.h"
#include "core/db/dataset.h"
#include "core/workbook/registry/filing_functions.h"

namespace mbtq::workbook {

FilingContext BookFilingContext(const ReportBook& book) {
  FilingContext context;
  context.title = book.sTemplateTitle();
  context.kind = book.kind();
  context.sbxmdm = book.sbxmdm();
  context.sbbddm = book.sbbddm();
  context.sssq_q = book.sssq_q();
  context.sssq_z = book.sssq_z();
  context.pzxh = bureau::GetMenuAttr("pzxh");
  const bureau::TRNsrxx& enterprise = bureau::Session().Enterprise();
  context.swjgdm = enterprise.swjgdm;
  context.djxh = enterprise.djxh;
  context.shxydm = enterprise.shxydm;
  context.nsrmc = enterprise.nsrmc;
  context.app_version = bureau::AppVersion();
  context.entry = book.jsTemplate();
  // Configuration rows are added only when qryPzConfig yields a dataset and the book has a
  // non-empty sPzSbxmdm.
  if (db::Dataset* config = db::qryPzConfig(); config && !book.sPzSbxmdm().empty())
    context.config = ConfigRowsOf(*config);
  // Testing the first character means an empty column-map text leaves column_map unset; a text
  // like "a=b;c=d" becomes two entries.
  if (const FilingFunction* function = book.Function(); function && *function->column_map())
    context.column_map = base::SplitText(function->column_map(), ";");
  return context;
}

}  // namespace mbtq::workbook
