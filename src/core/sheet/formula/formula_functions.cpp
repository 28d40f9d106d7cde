/*
 * Merges all five function families into one name-keyed table, built once on first lookup, and
 * finds a function after upper-casing its name and stripping one version prefix.
 */
#include "core/sheet/formula/formula_functions.h"

#include <string>
#include <unordered_map>

#include "core/base/text_utils.h"
#include "core/sheet/formula/formula_function_families.h"

namespace mbtq::sheet {
namespace {

using Table = std::unordered_map<std::string, const FunctionInfo*>;

Table BuildTable() {
  Table table;
  for (auto family :
       {MathFunctions(), LogicFunctions(), TextFunctions(), LookupFunctions(), DateFunctions()}) {
    // emplace keeps the first entry when two families share a name.
    for (const FunctionInfo& f : family) table.emplace(std::string(f.name), &f);
  }
  return table;
}

}  // namespace

const FunctionInfo* FindFunction(std::string_view name) {
  static const Table table = BuildTable();
  std::string key = base::ToUpperAscii(name);
  // Files written by newer Excel versions prefix functions added after 2007.
  for (std::string_view prefix : {"_XLFN._XLWS.", "_XLFN."}) {
    // The longer prefix is tried first, and break strips only one.
    if (key.starts_with(prefix)) {
      key.erase(0, prefix.size());
      break;
    }
  }
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace mbtq::sheet
