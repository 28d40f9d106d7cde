// The streets of a division for the position picker: the province's streets are read once
// per run and filtered by division.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::pickers {

struct Street {
  std::string code;
  std::string name;
};

// The division's streets in code order. A failing query is logged (with its name and SQL)
// and gives none; it is asked again next time.
std::vector<Street> StreetsOf(std::string_view division);

}  // namespace mbtq::pickers
