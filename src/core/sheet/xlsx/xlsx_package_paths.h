// Part names and relationships inside an .xlsx package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::sheet::xlsx {

inline constexpr std::string_view kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view kRelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kRelSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::string_view kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // as written
  std::string part;    // resolved part name; "" for external or unresolvable targets
};

// The relationships part of `part`: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelsPartOf(std::string_view part);
// A target relative to `source_part` (or absolute, "/xl/...") as a part name; "" when it
// leaves the package.
std::string ResolveTarget(std::string_view source_part, std::string_view target);
// The target of `part` written relative to the folder of `source_part`.
std::string RelativeTarget(std::string_view source_part, std::string_view part);
// Relationship types compare by their last segment, so the strict namespace matches too.
bool TypeIs(std::string_view type, std::string_view wanted);

// Parses a .rels part; false on broken XML.
bool ParseRelationships(const std::string& data, std::string_view source_part,
                        std::vector<Relationship>* rels);

}  // namespace mbtq::sheet::xlsx
