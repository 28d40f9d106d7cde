/*
 * Builds the cigarette wholesale sales list's taxML request. It locates the data rows of the sales
 * sheet through the check entry, then writes a public head from the filing context, one item
 * element per data row with a child per configured DYZB, a totals element read from fixed cells,
 * and a fixed head affix. All the work runs inside one batch, and the active sheet is restored
 * afterwards whether the build succeeds or throws. The result carries either the UTF-8 text or a
 * message.
 */
#include "core/workbook/request/request_xml.h"

#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/base/codepage.h"
#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/text_utils.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/checks/check_support.h"
#include "core/workbook/registry/templates.h"
#include "core/workbook/request/request_rows.h"

namespace mbtq::workbook {
namespace {

constexpr char kRequestName[] = "slXfs2008YlxfsJypfyfXsmxRequest";
constexpr char kVersion[] = "SW5001-2006";

// pugixml writes text as given: invalid UTF-8 from a cell is replaced, as the JSON writer does.
std::string Valid(std::string_view text) {
  // Valid text skips the round trip. Other text is written as a quoted JSON string and parsed
  // back, which brings back the JSON writer's replacement.
  if (base::IsValidUtf8(text)) return std::string(text);
  const std::string quoted = base::CompactText(base::Json(std::string(text)));
  return base::Json::parse(quoted).get<std::string>();
}

// Each value becomes a new child element; an empty value still gives the element, just with no
// text.
void Text(pugi::xml_node parent, const char* name, std::string_view text) {
  parent.append_child(name).text().set(Valid(text).c_str());
}

}  // namespace

RequestResult BuildXmlRequest(sheet::Workbook& book, const FilingContext& context) {
  RequestResult result;
  // Remembered because the sales sheet is made active below and this sheet is put back at the end.
  const int active = book.active_sheet();
  book.BeginBatch();
  try {
    sheet::Sheet* sheet = book.FindSheet(kCigaretteSalesSheet);
    std::vector<int> rows;
    // When rows are located but none is filled, the build still succeeds with an empty item list.
    if (base::MemberOf(context.entry, "check") == nullptr || sheet == nullptr ||
        !RequestDataRows(context, *sheet, &rows)) {
      result.message = NoRowsLocatedMessage();
    } else {
      book.SetActiveSheet(sheet->index());
      pugi::xml_document doc;
      auto decl = doc.append_child(pugi::node_declaration);
      decl.append_attribute("version") = "1.0";
      decl.append_attribute("encoding") = "UTF-8";
      pugi::xml_node root = doc.append_child("taxML");
      root.append_attribute("xmlns") = std::string(kTaxMlNamespace).c_str();
      root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
      root.append_attribute("xsi:type") = kRequestName;
      root.append_attribute("cnName") = "String";
      root.append_attribute("name") = kRequestName;
      root.append_attribute("version") = kVersion;
      pugi::xml_node form = root.append_child("sbbXfs2008YlxfsJypfyfXsmx");
      form.append_attribute("cnName") = "String";
      form.append_attribute("name") = "String";
      form.append_attribute("version") = kVersion;
      pugi::xml_node head = form.append_child("head").append_child("publicHead");
      Text(head, "nsrsbh", context.shxydm);
      Text(head, "nsrmc", context.nsrmc);
      // tbrq is the date only, while sbrq below is local time to the second. Both come from
      // context.clock, so a fixed clock fixes both.
      Text(head, "tbrq", base::FormatDate(base::Today(context.clock), "yyyymmdd"));
      pugi::xml_node period = head.append_child("sssq");
      Text(period, "rqQ", context.sssq_q);
      Text(period, "rqZ", context.sssq_z);
      pugi::xml_node list = form.append_child("body").append_child("sbbXfs2008YlxfsJypfYfXsmx");
      for (int row : rows) {
        pugi::xml_node item = list.append_child("JypfYfMxxx");
        // Every configuration row of the context is applied, not a per-sheet list; a row with an
        // empty DYZB is skipped.
        for (const ConfigRow& config : context.config) {
          if (config.dyzb.empty()) continue;
          std::string value = ApplyDataFormat(
              ApplyValueRule(ConfiguredValue(*sheet, row, config), config.qzgz, false),
              config.sjgs);
          // The zero goes on after formatting: "1" becomes "01", and an empty value becomes "0".
          if (config.dyzb == "jylb" || config.dyzb == "jylx") value = "0" + value;
          Text(item, config.dyzb.c_str(), value);
        }
      }
      pugi::xml_node total = list.append_child("JypfYfHjxx");
      // The totals come from fixed cells at 0-based row 2, columns 6 and 7, and do not pass
      // through the configuration's value rules.
      Text(total, "xssl", CellText(*sheet, 2, 6));
      Text(total, "xse", CellText(*sheet, 2, 7));
      pugi::xml_node affix = root.append_child("headAffix");
      Text(affix, "sbfsDm", "34");
      Text(affix, "zsxmDm", "03");
      Text(affix, "pzzlDm", "293");
      Text(affix, "lsbBz", "N");
      Text(affix, "sbrq", base::FormatDate(base::LocalNow(context.clock), "yyyymmddhhnnss"));
      std::ostringstream out;
      doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
      result.xml = out.str();
      result.ok = true;
    }
  } catch (const std::exception& e) {
    // An exception discards any partial result, so ok is false and xml is empty; the message ends
    // with the exception text.
    result = {};
    result.message = RowErrorMessage(e.what());
  }
  // The old sheet is restored only if its index is still in range. This happens before EndBatch,
  // so the switch lands in the same update.
  if (active >= 0 && active < book.SheetCount()) book.SetActiveSheet(active);
  book.EndBatch();
  return result;
}

}  // namespace mbtq::workbook
