// Writing styles.xml: fonts, fills, borders and number formats of the style table, each
// list de-duplicated, one cellXfs entry per style.
#include <map>

#include "core/sheet/xlsx/xlsx_write_parts.h"
#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet::xlsx {
namespace {

// Linear search by operator==; an item not found is appended, so the returned index is its
// position in a list that holds each distinct value once. Quadratic in the number of distinct
// items.
template <class T>
int IndexOf(std::vector<T>& list, const T& item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<int>(i);
  list.push_back(item);
  return static_cast<int>(list.size() - 1);
}

// An unset colour writes nothing. Otherwise one self-closing element with exactly one colour
// attribute: rgb as eight uppercase hex digits of argb (0xFF0000FF gives "FF0000FF"), theme or
// indexed as the index, or auto="1" for any other kind. tint is added only when nonzero.
void AppendColor(std::string& out, std::string_view element, const Color& c) {
  if (!c.IsSet()) return;
  out += '<';
  out += element;
  switch (c.kind) {
    case Color::Kind::kRgb: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08X", c.argb);
      AppendAttr(out, "rgb", buf);
      break;
    }
    case Color::Kind::kTheme:
      AppendAttr(out, "theme", std::to_string(c.index));
      break;
    case Color::Kind::kIndexed:
      AppendAttr(out, "indexed", std::to_string(c.index));
      break;
    default:
      AppendAttr(out, "auto", "1");
      break;
  }
  if (c.tint != 0) {
    out += " tint=\"";
    AppendNumber(out, c.tint);
    out += '"';
  }
  out += "/>";
}

void AppendVal(std::string& out, std::string_view element, std::string_view value) {
  out += '<';
  out += element;
  AppendAttr(out, "val", value);
  out += "/>";
}

// Children follow a fixed order. A "single" underline is written as a bare <u/>, any other
// underline style as its val. size and family appear only when positive, and charset when
// nonnegative, so charset 0 is still written.
void AppendFont(std::string& out, const Font& f) {
  out += "<font>";
  if (f.bold) out += "<b/>";
  if (f.italic) out += "<i/>";
  if (f.strike) out += "<strike/>";
  if (!f.underline.empty()) {
    if (f.underline == "single")
      out += "<u/>";
    else
      AppendVal(out, "u", f.underline);
  }
  if (!f.vert_align.empty()) AppendVal(out, "vertAlign", f.vert_align);
  if (f.size > 0) {
    out += "<sz val=\"";
    AppendNumber(out, f.size);
    out += "\"/>";
  }
  AppendColor(out, "color", f.color);
  if (!f.name.empty()) AppendVal(out, "name", f.name);
  if (f.family > 0) AppendVal(out, "family", std::to_string(f.family));
  if (f.charset >= 0) AppendVal(out, "charset", std::to_string(f.charset));
  if (!f.scheme.empty()) AppendVal(out, "scheme", f.scheme);
  out += "</font>";
}

// An empty pattern is written as "none". The colour children appear only when either colour is
// set; otherwise patternFill closes itself.
void AppendFill(std::string& out, const Fill& f) {
  out += "<fill><patternFill";
  AppendAttr(out, "patternType", f.pattern.empty() ? "none" : f.pattern);
  if (f.fg.IsSet() || f.bg.IsSet()) {
    out += '>';
    AppendColor(out, "fgColor", f.fg);
    AppendColor(out, "bgColor", f.bg);
    out += "</patternFill></fill>";
  } else {
    out += "/></fill>";
  }
}

void AppendSide(std::string& out, std::string_view element, const BorderSide& s) {
  out += '<';
  out += element;
  // A side with no style is written empty, and any colour it holds is dropped.
  if (s.style.empty()) {
    out += "/>";
    return;
  }
  AppendAttr(out, "style", s.style);
  out += '>';
  AppendColor(out, "color", s.color);
  out += "</";
  out += element;
  out += '>';
}

void AppendBorder(std::string& out, const Border& b) {
  out += "<border";
  if (b.diagonal_up) out += " diagonalUp=\"1\"";
  if (b.diagonal_down) out += " diagonalDown=\"1\"";
  out += '>';
  AppendSide(out, "left", b.left);
  AppendSide(out, "right", b.right);
  AppendSide(out, "top", b.top);
  AppendSide(out, "bottom", b.bottom);
  AppendSide(out, "diagonal", b.diagonal);
  out += "</border>";
}

// One Lists object is shared by every AppendXf call of a stylesheet, so every xf's indices point
// into the same lists. Fills begin with the two reserved entries, so a style's own fill lands at
// index 2 or later unless it equals one of them. Fonts begin empty; StylesXml seeds index 0.
struct Lists {
  std::vector<Font> fonts;
  std::vector<Fill> fills{Fill{}, Fill{"gray125"}};  // the two fills the format reserves
  std::vector<Border> borders{Border{}};
  // custom_formats and ids always hold the same pairs, one keyed each way; ids keeps the numFmts
  // output sorted by id.
  std::map<std::string, int> custom_formats;  // code -> id
  std::map<int, std::string> ids;             // id -> code
};

// A built-in id below 164 is kept when the style has no code or its code matches the built-in
// text. Any other code gets a custom id: the one already given to the same code, else the style's
// own id if it is at least 164 and free, else the first free id from 164 upward. Example: two
// different codes that both claim 170 get 170 and then 164 (when 164 is free). Id 14 with a
// changed code also gets an id from 164.
int NumFmtId(const Style& s, Lists& l) {
  std::string_view builtin = BuiltinNumberFormat(s.num_fmt_id);
  if (s.num_fmt_id < 164 && (s.num_fmt.empty() || s.num_fmt == builtin)) return s.num_fmt_id;
  if (auto it = l.custom_formats.find(s.num_fmt); it != l.custom_formats.end()) return it->second;
  int id = s.num_fmt_id >= 164 && !l.ids.count(s.num_fmt_id) ? s.num_fmt_id : 164;
  while (l.ids.count(id)) ++id;
  l.custom_formats[s.num_fmt] = id;
  l.ids[id] = s.num_fmt;
  return id;
}

// The indices are resolved first, which may grow the shared lists. Each apply flag is set when its
// index is not the first entry of its list. Only cellXfs entries (cell_xf) carry xfId.
void AppendXf(std::string& out, const Style& s, Lists& l, bool cell_xf) {
  int fmt = NumFmtId(s, l);
  int font = IndexOf(l.fonts, s.font);
  int fill = IndexOf(l.fills, s.fill);
  int border = IndexOf(l.borders, s.border);
  out += "<xf numFmtId=\"" + std::to_string(fmt) + "\" fontId=\"" + std::to_string(font) +
         "\" fillId=\"" + std::to_string(fill) + "\" borderId=\"" + std::to_string(border) + '"';
  if (cell_xf) out += " xfId=\"" + std::to_string(s.xf_id) + '"';
  if (fmt != 0) out += " applyNumberFormat=\"1\"";
  if (font != 0) out += " applyFont=\"1\"";
  if (fill != 0) out += " applyFill=\"1\"";
  if (border != 0) out += " applyBorder=\"1\"";
  const Alignment& a = s.alignment;
  bool align = !(a == Alignment{});
  // Protection differs from the default when the style is unlocked or hidden; inside <protection>,
  // locked is always written explicitly.
  bool protect = !s.locked || s.hidden;
  if (align) out += " applyAlignment=\"1\"";
  if (protect) out += " applyProtection=\"1\"";
  // With neither alignment nor protection to write, the xf closes itself.
  if (!align && !protect) {
    out += "/>";
    return;
  }
  out += '>';
  if (align) {
    out += "<alignment";
    if (!a.horizontal.empty()) AppendAttr(out, "horizontal", a.horizontal);
    if (!a.vertical.empty()) AppendAttr(out, "vertical", a.vertical);
    if (a.rotation) out += " textRotation=\"" + std::to_string(a.rotation) + '"';
    if (a.wrap) out += " wrapText=\"1\"";
    if (a.indent) out += " indent=\"" + std::to_string(a.indent) + '"';
    if (a.shrink_to_fit) out += " shrinkToFit=\"1\"";
    out += "/>";
  }
  if (protect) {
    out += "<protection";
    out += s.locked ? " locked=\"1\"" : " locked=\"0\"";
    if (s.hidden) out += " hidden=\"1\"";
    out += "/>";
  }
  out += "</xf>";
}

// True when any kept stylesheet element has the given rank.
bool HasKept(const KeptPartXml& kept, int rank) {
  for (const KeptXml& k : kept.elements)
    if (k.rank == rank) return true;
  return false;
}

}  // namespace

// Fonts are seeded with style 0's font so it becomes font 0. Named xfs are appended before cell
// xfs, so their fonts, fills, borders and formats get the lowest indices. Both xf strings must be
// built before any list is printed, because building them fills the lists.
std::string StylesXml(const Workbook& book) {
  const StyleTable& table = book.styles();
  const KeptPartXml& kept = book.kept_styles();
  Lists l;
  l.fonts.push_back(table.Get(0).font);
  // The xf lists first: they decide the font, fill, border and format lists.
  std::string style_xfs, cell_xfs;
  std::vector<Style> named = table.named_styles;
  // Without named styles, style 0 becomes the single named style, with its protection reset to
  // locked and not hidden.
  if (named.empty()) {
    named.push_back(table.Get(0));
    named.back().locked = true;
    named.back().hidden = false;
  }
  for (const Style& s : named) AppendXf(style_xfs, s, l, false);
  for (uint32_t i = 0; i < table.size(); ++i) {
    Style s = table.Get(i);
    // An xfId outside the named list is pointed at named style 0 rather than written out of range.
    if (s.xf_id < 0 || s.xf_id >= static_cast<int>(named.size())) s.xf_id = 0;
    AppendXf(cell_xfs, s, l, true);
  }

  std::string out(kXmlDecl);
  OpenRoot(out, "styleSheet", kept.root_attributes, false);
  AppendKept(out, kept.elements, 0);
  // numFmts is left out when every style used a built-in id.
  if (!l.ids.empty()) {
    out += "<numFmts count=\"" + std::to_string(l.ids.size()) + "\">";
    for (const auto& [id, code] : l.ids) {
      out += "<numFmt numFmtId=\"" + std::to_string(id) + '"';
      AppendAttr(out, "formatCode", code);
      out += "/>";
    }
    out += "</numFmts>";
  }
  AppendKept(out, kept.elements, 1);
  out += "<fonts count=\"" + std::to_string(l.fonts.size()) + "\">";
  for (const Font& f : l.fonts) AppendFont(out, f);
  out += "</fonts>";
  AppendKept(out, kept.elements, 2);
  out += "<fills count=\"" + std::to_string(l.fills.size()) + "\">";
  for (const Fill& f : l.fills) AppendFill(out, f);
  out += "</fills>";
  AppendKept(out, kept.elements, 3);
  out += "<borders count=\"" + std::to_string(l.borders.size()) + "\">";
  for (const Border& b : l.borders) AppendBorder(out, b);
  out += "</borders>";
  AppendKept(out, kept.elements, 4);
  out += "<cellStyleXfs count=\"" + std::to_string(named.size()) + "\">" + style_xfs +
         "</cellStyleXfs>";
  AppendKept(out, kept.elements, 5);
  out += "<cellXfs count=\"" + std::to_string(table.size()) + "\">" + cell_xfs + "</cellXfs>";
  AppendKept(out, kept.elements, 6);
  // The default Normal cell style is written only when the file supplied no rank-7 element of its
  // own.
  if (!HasKept(kept, 7))
    out +=
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
        "</cellStyles>";
  for (int rank = 7; rank <= 11; ++rank) AppendKept(out, kept.elements, rank);
  out += "</styleSheet>";
  return out;
}

}  // namespace mbtq::sheet::xlsx
