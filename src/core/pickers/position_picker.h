// The position picker's rules: which rows the cell's configuration shows, with which labels,
// an optional fixed division, and the answer with its three members.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::pickers {

inline constexpr char kDivisionMember[] = "wz_xzqh";
inline constexpr char kStreetMember[] = "wz_jdxz";
inline constexpr char kDetailMember[] = "wz_xxdz";

// One row of the window: shown or not, and the label's caption ("" keeps the one it has).
struct PositionRow {
  bool shown = false;
  std::string label;
};

struct PositionSetup {
  std::string caption;
  PositionRow division;
  PositionRow street;
  PositionRow detail;
  std::string fixed_division;  // "" when the clerk chooses the division
};

// Reads the cell's configuration object: `text`, the `child` entries by `valdm`, and a fixed
// `wz_xzqh`. A text that is not a JSON object shows no row.
PositionSetup ReadPositionSetup(std::string_view parm);

// {"wz_xzqh":…,"wz_jdxz":…,"wz_xxdz":…}, always with the three members.
std::string PositionAnswer(std::string_view division, std::string_view street,
                           std::string_view detail);

}  // namespace mbtq::pickers
