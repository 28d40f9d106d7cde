// Where the list of a configured cell comes from: which list codes (pzdm) give a list on
// which template, so a configuration can be checked before a clerk meets a dead cell.
#pragma once

#include <string_view>

#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {

enum class ListSource {
  kNone,         // no list on this template: the cell opens no editor
  kSql,          // a code-table query (option_lists.h)
  kBureau,       // the bureau's answer of the function (委托代征)
  kCodeDataset,  // the rows of a code dataset the window opened (jmxz, jmxz2)
  kFixed,        // options the code knows (sbqx, jkqx, nsqx, the months of sbyf)
  kPicker,       // a picker window
  kFallback      // the code's array in valself.json
};

// The source of list code `pzdm` in a cell of `sheet` on the template of `kind`, opened
// for the function `sbxmdm`.
ListSource ListSourceOf(std::string_view pzdm, TemplateKind kind, std::string_view sheet,
                        std::string_view sbxmdm);

}  // namespace mbtq::workbook
