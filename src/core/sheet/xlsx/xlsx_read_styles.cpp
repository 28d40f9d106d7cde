// Reading styles.xml and the shared strings into the model.
#include <charconv>
#include <cstdlib>
#include <map>

#include "core/sheet/xlsx/xlsx_read_parts.h"
#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet::xlsx {
namespace {

// The order of styles.xml children the file format demands.
int StylesRank(std::string_view name) {
  // Ranks are one-based positions in this list, so -1 marks an unknown name and 0 stays free for
  // elements that come before any known one; for example, "cellXfs" gives 6 and "extLst" gives 11.
  static const char* const kOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                       "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                       "tableStyles",  "colors",  "extLst"};
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (name == kOrder[i]) return i + 1;
  return -1;
}

// A missing attribute, a value that does not start with digits (a leading '+' or a space counts as
// such) or a value beyond int range yields the fallback. Trailing text after the digits is
// ignored, so "12px" gives 12.
int IntAttr(const pugi::xml_node& n, std::string_view name, int fallback) {
  pugi::xml_attribute a = Attr(n, name);
  if (!a) return fallback;
  std::string_view v = a.value();
  int x = fallback;
  auto r = std::from_chars(v.data(), v.data() + v.size(), x);
  return r.ec == std::errc() ? x : fallback;
}

// Once the attribute is present, only "1" and "true" count as true, so "TRUE" or "on" read as
// false. Only a missing attribute gives the fallback.
bool BoolAttr(const pugi::xml_node& n, std::string_view name, bool fallback) {
  pugi::xml_attribute a = Attr(n, name);
  if (!a) return fallback;
  std::string_view v = a.value();
  return v == "1" || v == "true";
}

// <b/>, <b val="1"/>: on; <b val="0"/>: off.
bool Flag(const pugi::xml_node& n) { return n && BoolAttr(n, "val", true); }

// Attributes are tried in the order rgb, theme, indexed, auto, and tint is read for any present
// node. If rgb is present but does not parse as hex, the colour keeps its default kind and theme
// or indexed are not tried.
Color ReadColor(const pugi::xml_node& n) {
  Color c;
  if (!n) return c;
  c.tint = Attr(n, "tint").as_double(0);
  if (pugi::xml_attribute rgb = Attr(n, "rgb")) {
    std::string_view v = rgb.value();
    uint32_t x = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), x, 16);
    if (r.ec == std::errc()) {
      c.kind = Color::Kind::kRgb;
      // Six digits or fewer get an opaque alpha: "FF0000" becomes 0xFFFF0000, while "80FF0000" is
      // kept as it is.
      c.argb = v.size() <= 6 ? (0xFF000000u | x) : x;
    }
  } else if (pugi::xml_attribute t = Attr(n, "theme")) {
    c.kind = Color::Kind::kTheme;
    c.index = t.as_int();
  } else if (pugi::xml_attribute ix = Attr(n, "indexed")) {
    c.kind = Color::Kind::kIndexed;
    c.index = ix.as_int();
  } else if (BoolAttr(n, "auto", false)) {
    c.kind = Color::Kind::kAuto;
  }
  return c;
}

Font ReadFont(const pugi::xml_node& n) {
  Font f;
  // Name and size are cleared so that a <font> without <name> or <sz> reads as empty and 0, not as
  // Font's own defaults.
  f.name.clear();
  f.size = 0;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    std::string_view k = LocalName(c.name());
    if (k == "b")
      f.bold = Flag(c);
    else if (k == "i")
      f.italic = Flag(c);
    else if (k == "strike")
      f.strike = Flag(c);
    else if (k == "u")
      f.underline = Attr(c, "val") ? Attr(c, "val").value() : "single";
    else if (k == "sz")
      f.size = Attr(c, "val").as_double(0);
    else if (k == "color")
      f.color = ReadColor(c);
    else if (k == "name" || k == "rFont")
      f.name = Attr(c, "val").value();
    else if (k == "family")
      f.family = IntAttr(c, "val", 0);
    else if (k == "charset")
      f.charset = IntAttr(c, "val", -1);
    else if (k == "scheme")
      f.scheme = Attr(c, "val").value();
    else if (k == "vertAlign")
      f.vert_align = Attr(c, "val").value();
  }
  // A bare <u/> reads as "single" in the loop, and an explicit "none" is cleared here, so "none"
  // and no <u> compare equal.
  if (f.underline == "none") f.underline.clear();
  return f;
}

Fill ReadFill(const pugi::xml_node& n) {
  Fill f;
  pugi::xml_node p = Child(n, "patternFill");
  if (!p) return f;  // gradients are not modelled: shown without fill
  // A patternFill without patternType reads as "none".
  f.pattern = Attr(p, "patternType") ? Attr(p, "patternType").value() : "none";
  f.fg = ReadColor(Child(p, "fgColor"));
  f.bg = ReadColor(Child(p, "bgColor"));
  return f;
}

BorderSide ReadSide(const pugi::xml_node& n) {
  BorderSide s;
  if (!n) return s;
  s.style = Attr(n, "style").value();
  // An explicit "none" is cleared so that it matches an absent side.
  if (s.style == "none") s.style.clear();
  s.color = ReadColor(Child(n, "color"));
  return s;
}

Border ReadBorder(const pugi::xml_node& n) {
  Border b;
  b.left = ReadSide(Child(n, "left"));
  // start and end are used only when the left or right element is missing entirely; an empty
  // <left/> still wins over <start>.
  if (!Child(n, "left")) b.left = ReadSide(Child(n, "start"));
  b.right = ReadSide(Child(n, "right"));
  if (!Child(n, "right")) b.right = ReadSide(Child(n, "end"));
  b.top = ReadSide(Child(n, "top"));
  b.bottom = ReadSide(Child(n, "bottom"));
  b.diagonal = ReadSide(Child(n, "diagonal"));
  b.diagonal_up = BoolAttr(n, "diagonalUp", false);
  b.diagonal_down = BoolAttr(n, "diagonalDown", false);
  return b;
}

// Returns a reference into the list or to the fallback. A negative or too-large id, such as
// fontId="7" with three fonts, takes the fallback.
template <class T>
const T& Pick(const std::vector<T>& list, int index, const T& fallback) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : fallback;
}

// Filled from styles.xml before any xf is resolved. num_fmts is keyed by numFmtId; the other
// tables are indexed by their position in the file.
struct Tables {
  std::map<int, std::string> num_fmts;
  std::vector<Font> fonts;
  std::vector<Fill> fills;
  std::vector<Border> borders;
};

Style ReadXf(const pugi::xml_node& xf, const Tables& t) {
  // Static fallbacks outlive the reference Pick returns.
  static const Font kFont;
  static const Fill kFill;
  static const Border kBorder;
  Style s;
  s.font = Pick(t.fonts, IntAttr(xf, "fontId", 0), kFont);
  s.fill = Pick(t.fills, IntAttr(xf, "fillId", 0), kFill);
  s.border = Pick(t.borders, IntAttr(xf, "borderId", 0), kBorder);
  s.num_fmt_id = IntAttr(xf, "numFmtId", 0);
  // A custom format code overrides the built-in one with the same id.
  if (auto it = t.num_fmts.find(s.num_fmt_id); it != t.num_fmts.end())
    s.num_fmt = it->second;
  else
    s.num_fmt = std::string(BuiltinNumberFormat(s.num_fmt_id));
  s.xf_id = IntAttr(xf, "xfId", 0);
  if (pugi::xml_node a = Child(xf, "alignment")) {
    s.alignment.horizontal = Attr(a, "horizontal").value();
    s.alignment.vertical = Attr(a, "vertical").value();
    // An explicit general or bottom is cleared so it reads the same as no attribute.
    if (s.alignment.horizontal == "general") s.alignment.horizontal.clear();
    if (s.alignment.vertical == "bottom") s.alignment.vertical.clear();
    s.alignment.wrap = BoolAttr(a, "wrapText", false);
    s.alignment.shrink_to_fit = BoolAttr(a, "shrinkToFit", false);
    s.alignment.indent = IntAttr(a, "indent", 0);
    s.alignment.rotation = IntAttr(a, "textRotation", 0);
  }
  // Inside <protection>, locked defaults to true and hidden to false; without the element, Style's
  // own defaults stay.
  if (pugi::xml_node p = Child(xf, "protection")) {
    s.locked = BoolAttr(p, "locked", true);
    s.hidden = BoolAttr(p, "hidden", false);
  }
  return s;
}

}  // namespace

bool ReadStyles(const std::string& data, Workbook& book, std::vector<uint32_t>* xf_map,
                std::string* error) {
  pugi::xml_document doc;
  if (!ParsePart(data, "styles.xml", &doc, error)) return false;
  pugi::xml_node root = Root(doc);
  Tables t;
  KeptPartXml& kept = book.kept_styles();
  // Resetting first keeps a second read from adding to the kept elements of an earlier one.
  kept = {};
  kept.root_attributes = Attributes(root);
  pugi::xml_node cell_xfs, style_xfs;
  int last_rank = 0;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view k = LocalName(c.name());
    int rank = StylesRank(k);
    // An unknown child takes the rank of the last known one, so it is kept in its place after that
    // element.
    if (rank < 0) rank = last_rank;
    last_rank = rank;
    if (k == "numFmts") {
      for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling())
        if (Is(f, "numFmt")) t.num_fmts[IntAttr(f, "numFmtId", -1)] = Attr(f, "formatCode").value();
    } else if (k == "fonts") {
      for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling())
        if (Is(f, "font")) t.fonts.push_back(ReadFont(f));
    } else if (k == "fills") {
      for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling())
        if (Is(f, "fill")) t.fills.push_back(ReadFill(f));
    } else if (k == "borders") {
      for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling())
        if (Is(f, "border")) t.borders.push_back(ReadBorder(f));
    } else if (k == "cellXfs") {
      cell_xfs = c;
    } else if (k == "cellStyleXfs") {
      style_xfs = c;
    } else if (!KeepElement(c, rank, &kept.elements)) {
      if (error) *error = "styles.xml：XML 嵌套过深";
      return false;
    }
  }
  StyleTable& table = book.styles();
  table.named_styles.clear();
  // Xfs are resolved only after the loop, so fonts, fills or borders listed after cellXfs in the
  // file are still found. When a list is absent, its loop does nothing.
  for (pugi::xml_node xf = style_xfs.first_child(); xf; xf = xf.next_sibling())
    if (Is(xf, "xf")) table.named_styles.push_back(ReadXf(xf, t));
  xf_map->clear();
  bool first = true;
  // The first cellXfs entry becomes style 0 through Reset and maps to 0. Each later entry maps to
  // whatever Intern returns, so xf_map[i] is the model index for file xf i.
  for (pugi::xml_node xf = cell_xfs.first_child(); xf; xf = xf.next_sibling()) {
    if (!Is(xf, "xf")) continue;
    Style s = ReadXf(xf, t);
    if (first) {
      table.Reset(s);
      xf_map->push_back(0);
      first = false;
    } else {
      xf_map->push_back(table.Intern(s));
    }
  }
  // With no cellXfs entry, style 0 is a default Style that carries the first font, and xf_map
  // stays empty.
  if (first) {
    Style s;
    if (!t.fonts.empty()) s.font = t.fonts[0];
    table.Reset(s);
  }
  return true;
}

bool ReadSharedStrings(const std::string& data, std::vector<std::string>* strings,
                       std::string* error) {
  pugi::xml_document doc;
  if (!ParsePart(data, "sharedStrings.xml", &doc, error)) return false;
  strings->clear();
  for (pugi::xml_node si = Root(doc).first_child(); si; si = si.next_sibling())
    if (Is(si, "si")) strings->push_back(RichText(si));
  return true;
}

}  // namespace mbtq::sheet::xlsx
