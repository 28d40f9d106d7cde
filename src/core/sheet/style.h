// Cell styles: font, fill, border, number format, alignment and protection, kept in one
// de-duplicated table per workbook so cells share a style by index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mbtq::sheet {

// A colour as the file stores it: explicit ARGB, a theme colour with tint, a legacy palette
// index, or automatic. kNone means "not given".
struct Color {
  enum class Kind : uint8_t { kNone, kRgb, kTheme, kIndexed, kAuto };
  Kind kind = Kind::kNone;
  uint32_t argb = 0;  // kRgb: 0xAARRGGBB
  int index = 0;      // kTheme: theme colour; kIndexed: palette index
  double tint = 0;

  static Color Rgb(uint32_t rgb) { return Color{Kind::kRgb, 0xFF000000u | (rgb & 0xFFFFFFu)}; }
  bool IsSet() const { return kind != Kind::kNone; }
  // 0xRRGGBB; theme and palette colours resolve through the default Office palette.
  uint32_t ToRgb() const;
  friend bool operator==(const Color&, const Color&) = default;
};

// Delphi TColor (0x00BBGGRR, e.g. 14277081) and 0xRRGGBB convert into each other.
uint32_t TColorToRgb(int tcolor);
int RgbToTColor(uint32_t rgb);
// "D9D9D9" (upper case hex, 6 digits).
std::string RgbHex(uint32_t rgb);

struct Font {
  std::string name = "Calibri";
  double size = 11;
  bool bold = false;
  bool italic = false;
  bool strike = false;
  std::string underline;  // "", "single", "double", "singleAccounting", "doubleAccounting"
  Color color;
  int family = 0;          // kept as read (0: not given)
  int charset = -1;        // kept as read (-1: not given)
  std::string scheme;      // "minor", "major" or ""
  std::string vert_align;  // "superscript", "subscript" or ""
  friend bool operator==(const Font&, const Font&) = default;
};

struct Fill {
  std::string pattern = "none";  // "none", "solid", "gray125", ...
  Color fg;
  Color bg;
  // Solid fills: the colour shown; other patterns: none.
  bool IsSolid() const { return pattern == "solid"; }
  static Fill Solid(uint32_t rgb) {
    return Fill{"solid", Color::Rgb(rgb), Color{Color::Kind::kIndexed, 0, 64}};
  }
  friend bool operator==(const Fill&, const Fill&) = default;
};

struct BorderSide {
  std::string style;  // "" none, "thin", "medium", "thick", "dashed", "dotted", "double", ...
  Color color;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

struct Border {
  BorderSide left, right, top, bottom, diagonal;
  bool diagonal_up = false;
  bool diagonal_down = false;
  friend bool operator==(const Border&, const Border&) = default;
};

struct Alignment {
  std::string horizontal;  // "" general, "left", "center", "right", "fill", "justify", ...
  std::string vertical;    // "" bottom, "top", "center", "justify", "distributed"
  bool wrap = false;
  bool shrink_to_fit = false;
  int indent = 0;
  int rotation = 0;
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

struct Style {
  Font font;
  Fill fill;
  Border border;
  int num_fmt_id = 0;   // built-in id (0..163) or custom (164 and up)
  std::string num_fmt;  // the format code; "" for a built-in id (see BuiltinNumberFormat)
  Alignment alignment;
  bool locked = true;
  bool hidden = false;
  int xf_id = 0;  // the named cell style it is based on, kept as read
  friend bool operator==(const Style&, const Style&) = default;
};

// The format code of a built-in number format id ("" when the id has none).
std::string_view BuiltinNumberFormat(int id);

// Index 0 is the default style; Intern returns an existing equal style's index or adds one
// (a built-in format's code is dropped first: the id says it all).
class StyleTable {
 public:
  StyleTable();
  uint32_t Intern(const Style& style);
  // The style at `index`; an index beyond the table gives the default style.
  const Style& Get(uint32_t index) const;
  size_t size() const { return styles_.size(); }
  // `base` changed by `change`, interned: "unlock this cell and paint it white".
  template <class F>
  uint32_t Derive(uint32_t base, F&& change) {
    Style s = Get(base);
    change(s);
    return Intern(s);
  }
  // Drops every style; index 0 becomes `default_style`. For the reader.
  void Reset(const Style& default_style);

  // The formats of the named cell styles (the file's cellStyleXfs), which styles refer to
  // by xf_id; empty means one default.
  std::vector<Style> named_styles;

 private:
  std::vector<Style> styles_;
  std::unordered_multimap<size_t, uint32_t> by_hash_;
};

}  // namespace mbtq::sheet
