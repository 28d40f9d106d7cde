/*
 * Resolves cell colours to 0xRRGGBB, names the built-in number formats by id and keeps the
 * workbook's distinct styles in a table. A colour comes from its RGB value or from one of two
 * fixed palettes by index, then passes through ApplyTint. StyleTable::Intern normalizes a style,
 * looks for an equal one through a hash index and otherwise appends it. Index 0 is the default
 * style set by Reset and the fallback of Get, and indices stay fixed until the next Reset.
 */
#include "core/sheet/style.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace mbtq::sheet {
namespace {

// The Office 2007 theme in the order the file indexes it (light 1 and dark 1 swapped).
constexpr uint32_t kThemeColors[] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                     0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};

// The legacy 64-colour palette of indexed colours.
constexpr uint32_t kIndexedColors[] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000,
    0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC,
    0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF,
    0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF,
    0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600,
    0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333, 0x000000, 0xFFFFFF};

// Tint moves the lightness in HSL space, as the file format defines it.
uint32_t ApplyTint(uint32_t rgb, double tint) {
  // Converts to HSL, moves only the lightness and converts back; zero tint returns the colour
  // unchanged.
  if (tint == 0) return rgb;
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0,
         b = (rgb & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  if (mx != mn) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  // Negative tint darkens toward 0, positive lightens toward 1: lightness 0.5 with tint 0.4 gives
  // 0.5*0.6+0.4 = 0.7, with tint -0.5 gives 0.25.
  l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
  // The usual HSL-to-RGB step for one channel, with t wrapped into [0, 1].
  auto hue = [](double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  // A grey, with no saturation, keeps r = g = b at the new lightness.
  if (s == 0) {
    r = g = b = l;
  } else {
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    r = hue(p, q, h + 1.0 / 3);
    g = hue(p, q, h);
    b = hue(p, q, h - 1.0 / 3);
  }
  auto c = [](double v) {
    // Each channel is clamped to [0, 1] and rounded to 0-255.
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Combines v into the running hash h; the order of calls changes the result.
void Mix(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
void Mix(size_t& h, const std::string& s) { Mix(h, std::hash<std::string>{}(s)); }
void Mix(size_t& h, double d) { Mix(h, std::hash<double>{}(d)); }
void Mix(size_t& h, const Color& c) {
  Mix(h, static_cast<size_t>(c.kind));
  Mix(h, static_cast<size_t>(c.argb));
  Mix(h, static_cast<size_t>(c.index));
  Mix(h, c.tint);
}
void Mix(size_t& h, const BorderSide& s) {
  Mix(h, s.style);
  Mix(h, s.color);
}

// Equal styles hash alike; different ones may collide, which Intern settles by a full comparison.
size_t HashStyle(const Style& s) {
  size_t h = 0;
  const Font& f = s.font;
  Mix(h, f.name);
  Mix(h, f.size);
  // The flags are packed into separate bits so each one changes the hash.
  Mix(h, static_cast<size_t>(f.bold | f.italic << 1 | f.strike << 2));
  Mix(h, f.underline);
  Mix(h, f.color);
  Mix(h, s.fill.pattern);
  Mix(h, s.fill.fg);
  Mix(h, s.fill.bg);
  for (const BorderSide* side :
       {&s.border.left, &s.border.right, &s.border.top, &s.border.bottom, &s.border.diagonal})
    Mix(h, *side);
  Mix(h, static_cast<size_t>(s.num_fmt_id));
  Mix(h, s.num_fmt);
  Mix(h, s.alignment.horizontal);
  Mix(h, s.alignment.vertical);
  Mix(h, static_cast<size_t>(s.alignment.wrap | s.locked << 1 | s.hidden << 2));
  Mix(h, static_cast<size_t>(s.xf_id));
  return h;
}

}  // namespace

uint32_t Color::ToRgb() const {
  switch (kind) {
    case Kind::kRgb:
      // The alpha byte is dropped.
      return ApplyTint(argb & 0xFFFFFF, tint);
    case Kind::kTheme:
      if (index >= 0 && index < static_cast<int>(std::size(kThemeColors)))
        return ApplyTint(kThemeColors[index], tint);
      // An index outside the palette gives black (0), as does an unknown kind.
      return 0;
    case Kind::kIndexed:
      if (index >= 0 && index < static_cast<int>(std::size(kIndexedColors)))
        return ApplyTint(kIndexedColors[index], tint);
      return 0;
    default:
      return 0;
  }
}

uint32_t TColorToRgb(int tcolor) {
  uint32_t t = static_cast<uint32_t>(tcolor);
  // Swaps the lowest and third bytes, 0x00BBGGRR to 0xRRGGBB: 0x0000FF gives 0xFF0000, and the top
  // byte is dropped. RgbToTColor is the same swap back.
  return ((t & 0xFF) << 16) | (t & 0xFF00) | ((t >> 16) & 0xFF);
}

int RgbToTColor(uint32_t rgb) {
  return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

std::string RgbHex(uint32_t rgb) {
  char buf[8];
  // Six upper-case hex digits with the top byte masked off, which fit buf with its terminator.
  std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFFu);
  return buf;
}

std::string_view BuiltinNumberFormat(int id) {
  switch (id) {
    case 0:
      return "General";
    case 1:
      return "0";
    case 2:
      return "0.00";
    case 3:
      return "#,##0";
    case 4:
      return "#,##0.00";
    case 9:
      return "0%";
    case 10:
      return "0.00%";
    case 11:
      return "0.00E+00";
    case 12:
      return "# ?/?";
    case 13:
      return "# ?\?/?\?";
    // Dates and times as a Chinese-locale Excel shows them.
    case 14:
      return "yyyy/m/d";
    case 15:
      return "d-mmm-yy";
    case 16:
      return "d-mmm";
    case 17:
      return "mmm-yy";
    case 18:
      return "h:mm AM/PM";
    case 19:
      return "h:mm:ss AM/PM";
    case 20:
      return "h:mm";
    case 21:
      return "h:mm:ss";
    case 22:
      return "yyyy/m/d h:mm";
    case 27:
    case 36:
    case 50:
    case 57:
      return "yyyy\"年\"m\"月\"";
    case 28:
    case 29:
    case 51:
    case 53:
    case 58:
      return "m\"月\"d\"日\"";
    case 30:
      return "m-d-yy";
    case 31:
    case 52:
    case 54:
      return "yyyy\"年\"m\"月\"d\"日\"";
    case 32:
    case 55:
      return "h\"时\"mm\"分\"";
    case 33:
    case 56:
      return "h\"时\"mm\"分\"ss\"秒\"";
    case 34:
      return "AM/PM h\"时\"mm\"分\"";
    case 35:
      return "AM/PM h\"时\"mm\"分\"ss\"秒\"";
    case 37:
      return "#,##0 ;(#,##0)";
    case 38:
      return "#,##0 ;[Red](#,##0)";
    case 39:
      return "#,##0.00;(#,##0.00)";
    case 40:
      return "#,##0.00;[Red](#,##0.00)";
    case 45:
      return "mm:ss";
    case 46:
      return "[h]:mm:ss";
    case 47:
      return "mmss.0";
    case 48:
      return "##0.0E+0";
    case 49:
      return "@";
    default:
      // Ids with no built-in text give an empty string.
      return "";
  }
}

StyleTable::StyleTable() { Reset(Style{}); }

void StyleTable::Reset(const Style& default_style) {
  styles_.clear();
  by_hash_.clear();
  styles_.push_back(default_style);
  // The default style is stored in the normalized form Intern uses, so interning an equal style
  // finds index 0.
  if (default_style.num_fmt_id < 164 &&
      default_style.num_fmt == BuiltinNumberFormat(default_style.num_fmt_id))
    styles_[0].num_fmt.clear();
  by_hash_.emplace(HashStyle(styles_[0]), 0);
}

uint32_t StyleTable::Intern(const Style& in) {
  // A built-in format is known by its id alone, so "0%" with id 9 and id 9 are one style.
  const Style* p = &in;
  Style normalized;
  // Only ids below 164 are looked up; a higher id keeps its text, and so does an id whose text
  // differs from the built-in one.
  if (!in.num_fmt.empty() && in.num_fmt_id < 164 &&
      in.num_fmt == BuiltinNumberFormat(in.num_fmt_id)) {
    normalized = in;
    normalized.num_fmt.clear();
    p = &normalized;
  }
  const Style& style = *p;
  size_t h = HashStyle(style);
  // by_hash_ can hold several indices under one hash; each is checked by full equality.
  auto [first, last] = by_hash_.equal_range(h);
  for (auto it = first; it != last; ++it)
    if (styles_[it->second] == style) return it->second;
  // New styles are appended, so earlier indices stay valid.
  uint32_t index = static_cast<uint32_t>(styles_.size());
  styles_.push_back(style);
  by_hash_.emplace(h, index);
  return index;
}

const Style& StyleTable::Get(uint32_t index) const {
  // An unknown index falls back to the default style.
  return index < styles_.size() ? styles_[index] : styles_[0];
}

}  // namespace mbtq::sheet
