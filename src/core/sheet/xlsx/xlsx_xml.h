// XML helpers shared by the .xlsx reader and writer: names without namespace prefixes,
// keeping elements we don't model, and escaping text for the parts we write.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sheet/workbook.h"

namespace mbtq::sheet::xlsx {

// Deeper elements are refused: no part of a workbook needs them.
inline constexpr int kMaxKeptDepth = 128;

// "x:c" -> "c".
std::string_view LocalName(const char* name);
inline bool Is(const pugi::xml_node& node, std::string_view local) {
  return LocalName(node.name()) == local;
}
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local);
pugi::xml_attribute Attr(const pugi::xml_node& node, std::string_view local);
// The first element child (the document element of a document).
pugi::xml_node Root(const pugi::xml_document& doc);

// "1"/"true" (the file format's Booleans); a missing attribute is false.
bool AttrTrue(const pugi::xml_attribute& a);
// The whole text as a decimal integer.
bool ParseInteger(std::string_view text, long long* value);
// Our style index of a cellXfs index attribute ("s", "style"); 0 when missing or unknown.
uint32_t XfStyle(const std::vector<uint32_t>& xf_map, const pugi::xml_attribute& index);

// Parses a part; false with "<part>: <reason>" in `error`.
bool ParsePart(const std::string& data, const std::string& part, pugi::xml_document* doc,
               std::string* error);

// The element as raw XML into `kept`; false when it nests deeper than kMaxKeptDepth.
bool KeepElement(const pugi::xml_node& node, int rank, std::vector<KeptXml>* kept);
std::vector<std::pair<std::string, std::string>> Attributes(const pugi::xml_node& node);

// Text of <t> runs (shared strings, inline strings), with "_xHHHH_" escapes decoded;
// phonetic runs are skipped.
std::string RichText(const pugi::xml_node& node);
std::string DecodeEscapes(std::string_view text);

// Appends text escaped for element content or an attribute value; control characters become
// "_xHHHH_" and invalid UTF-8 bytes U+FFFD.
void AppendEscaped(std::string& out, std::string_view text, bool attribute = false);
void AppendAttr(std::string& out, std::string_view name, std::string_view value);
// Shortest text that reads back as the same double ("0.1", "1E+300").
void AppendNumber(std::string& out, double x);

}  // namespace mbtq::sheet::xlsx
