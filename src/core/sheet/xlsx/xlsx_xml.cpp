/*
 * XML helpers shared by reading and writing parts with pugixml. Children and attributes are looked
 * up by local name, so any namespace prefix matches. Parsing reports errors prefixed with the part
 * name, and unmodelled elements can be kept as raw XML text after a depth check. Cell text written
 * out goes through AppendEscaped, which escapes markup, writes control characters as _xHHHH_
 * sequences, protects literal ones and replaces invalid UTF-8. DecodeEscapes turns _xHHHH_ back
 * into characters when reading.
 */
#include "core/sheet/xlsx/xlsx_xml.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mbtq::sheet::xlsx {
namespace {

// -1 for any character that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes at most three bytes, enough for the four-hex-digit code points DecodeEscapes passes in.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of a valid UTF-8 sequence at `i`, 0 when invalid.
size_t ValidUtf8(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. ASCII and
  // continuation bytes give 0. Example: 0xE4 >> 4 is 14, so 3 bytes.
  size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  unsigned cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  // Overlong forms, values past U+10FFFF, surrogates, U+FFFE and U+FFFF are all treated as
  // invalid.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
      cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
    return 0;
  return n;
}

// Matches exactly seven characters: "_x", four hex digits and "_", as in "_x000D_".
bool IsEscapeAt(std::string_view s, size_t i) {
  return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && HexValue(s[i + 2]) >= 0 &&
         HexValue(s[i + 3]) >= 0 && HexValue(s[i + 4]) >= 0 && HexValue(s[i + 5]) >= 0 &&
         s[i + 6] == '_';
}

// Concatenates direct t children and the t elements inside r runs; any other child is skipped.
void CollectRuns(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    std::string_view name = LocalName(c.name());
    if (name == "t")
      out += c.text().get();
    else if (name == "r")
      for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling())
        if (Is(t, "t")) out += t.text().get();
  }
}

}  // namespace

// The text after the first colon, or the whole name when there is no colon.
std::string_view LocalName(const char* name) {
  std::string_view s(name);
  size_t colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
  return {};
}

pugi::xml_attribute Attr(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (LocalName(a.name()) == local) return a;
  return {};
}

// First element child of the document, skipping the declaration, comments and processing
// instructions.
pugi::xml_node Root(const pugi::xml_document& doc) {
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// Only "1" or "true" count; a missing attribute has an empty value and gives false.
bool AttrTrue(const pugi::xml_attribute& a) {
  std::string_view v = a.value();
  return v == "1" || v == "true";
}

// The whole string must parse. Empty text, trailing characters and out-of-range values fail.
bool ParseInteger(std::string_view v, long long* out) {
  auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty();
}

// A missing, non-numeric or out-of-range xf index maps to style 0.
uint32_t XfStyle(const std::vector<uint32_t>& xf_map, const pugi::xml_attribute& index) {
  long long i = 0;
  if (!index || !ParseInteger(index.value(), &i) || i < 0 ||
      i >= static_cast<long long>(xf_map.size()))
    return 0;
  return xf_map[static_cast<size_t>(i)];
}

// parse_ws_pcdata_single keeps whitespace-only text that is an element's only child, so a cell
// text of " " is not lost.
bool ParsePart(const std::string& data, const std::string& part, pugi::xml_document* doc,
               std::string* error) {
  pugi::xml_parse_result r =
      doc->load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                       pugi::encoding_auto);
  if (!r) {
    if (error) *error = part + "：XML 格式错误（" + r.description() + "）";
    return false;
  }
  if (!Root(*doc)) {
    if (error) *error = part + "：内容为空";
    return false;
  }
  return true;
}

// Measures the depth first, iteratively, and returns false without keeping anything when it
// exceeds kMaxKeptDepth. Only then is the subtree printed raw as UTF-8 and stored with its rank.
bool KeepElement(const pugi::xml_node& node, int rank, std::vector<KeptXml>* kept) {
  // Iterative walk: a hostile part must not exhaust the stack here or when printed.
  int depth = 0;
  pugi::xml_node n = node;
  while (n) {
    if (n.first_child()) {
      n = n.first_child();
      if (++depth > kMaxKeptDepth) return false;
      continue;
    }
    // Climbs back up until an ancestor below `node` has a next sibling, undoing the depth count
    // for each level.
    while (n && n != node && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (!n || n == node) break;
    n = n.next_sibling();
  }
  struct Writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } w;
  node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
  kept->push_back({rank, std::move(w.text)});
  return true;
}

// Full names including any prefix, in document order.
std::vector<std::pair<std::string, std::string>> Attributes(const pugi::xml_node& node) {
  std::vector<std::pair<std::string, std::string>> out;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    out.emplace_back(a.name(), a.value());
  return out;
}

// Text without "_x" is returned as is. Each valid escape becomes one character: "_x000D_" gives
// "\r" and "_x005F_" gives "_". A surrogate value becomes U+FFFD.
std::string DecodeEscapes(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (IsEscapeAt(s, i)) {
      unsigned cp = (HexValue(s[i + 2]) << 12) | (HexValue(s[i + 3]) << 8) |
                    (HexValue(s[i + 4]) << 4) | HexValue(s[i + 5]);
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
      AppendUtf8(out, cp);
      i += 7;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string RichText(const pugi::xml_node& node) {
  std::string out;
  CollectRuns(node, out);
  return DecodeEscapes(out);
}

// Quotes are escaped only in attributes. Tab and LF stay literal in text but become character
// references in attributes. CR and other control characters become _xHHHH_ in both. Invalid UTF-8
// bytes are replaced one at a time with U+FFFD.
void AppendEscaped(std::string& out, std::string_view s, bool attribute) {
  size_t i = 0;
  while (i < s.size()) {
    // Plain ASCII runs in one go.
    size_t j = i;
    while (j < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[j]);
      if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' || c == '_') break;
      ++j;
    }
    out.append(s.data() + i, j - i);
    i = j;
    if (i >= s.size()) break;
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&':
        out += "&amp;";
        ++i;
        continue;
      case '<':
        out += "&lt;";
        ++i;
        continue;
      case '>':
        out += "&gt;";
        ++i;
        continue;
      case '"':
        out += attribute ? "&quot;" : "\"";
        ++i;
        continue;
      case '_':
        // A literal "_xHHHH_" would read back as an escape.
        out += IsEscapeAt(s, i) ? "_x005F_" : "_";
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      if (c == '\t' || c == '\n' || (c == '\r' && !attribute)) {
        if (attribute) {
          out += c == '\t' ? "&#9;" : "&#10;";
        } else if (c == '\r') {
          out += "_x000D_";
        } else {
          out += static_cast<char>(c);
        }
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "_x%04X_", c);
        out += buf;
      }
      ++i;
      continue;
    }
    size_t n = ValidUtf8(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.data() + i, n);
      i += n;
    }
  }
}

// Writes a leading space, the name and the escaped value in double quotes.
void AppendAttr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value, true);
  out += '"';
}

// NaN and infinities are written as 0. std::to_chars gives the shortest text that reads back to
// the same double, so 11 gives "11" and 0.1 gives "0.1".
void AppendNumber(std::string& out, double x) {
  if (!std::isfinite(x)) x = 0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  out.append(buf, r.ptr);
}

}  // namespace mbtq::sheet::xlsx
