/*
 * Turns relationship targets into package part names and back, and reads .rels parts into
 * Relationship records. ResolveTarget decodes percent escapes, joins a relative target to the
 * source part's folder and collapses "." and ".." segments, refusing any climb above the package
 * root. ParseRelationships applies it to every non-external target, while RelativeTarget gives the
 * form used to write a target.
 */
#include "core/sheet/xlsx/xlsx_package_paths.h"

#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet::xlsx {
namespace {

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a part at the root gives an empty
// folder.
std::string_view Folder(std::string_view part) {
  size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string RelsPartOf(std::string_view part) {
  std::string_view folder = Folder(part);
  return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

std::string ResolveTarget(std::string_view source_part, std::string_view target) {
  std::string raw;
  // Percent escapes of the URI form.
  for (size_t i = 0; i < target.size(); ++i) {
    // Only a complete two-digit escape is decoded; a trailing "%2" or "%zz" stays literal.
    if (target[i] == '%' && i + 2 < target.size() && Hex(target[i + 1]) >= 0 &&
        Hex(target[i + 2]) >= 0) {
      raw += static_cast<char>(Hex(target[i + 1]) * 16 + Hex(target[i + 2]));
      i += 2;
    } else {
      raw += target[i] == '\\' ? '/' : target[i];
    }
  }
  // A leading slash makes the target package-absolute; otherwise "worksheets/sheet1.xml" from
  // "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml".
  std::string path =
      !raw.empty() && raw[0] == '/' ? raw.substr(1) : std::string(Folder(source_part)) + raw;
  std::vector<std::string> segs;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string seg = path.substr(start, end - start);
    if (seg == "..") {
      // Climbing above the root, as "../../x" from "xl/workbook.xml" does, returns "" for a target
      // outside the package.
      if (segs.empty()) return {};
      segs.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segs.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& s : segs) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

std::string RelativeTarget(std::string_view source_part, std::string_view part) {
  std::string_view folder = Folder(source_part);
  // Only a part inside the source folder is written relative; anything else, a parent folder
  // included, is written absolute with a leading slash instead of "..".
  if (part.substr(0, folder.size()) == folder) return std::string(part.substr(folder.size()));
  return "/" + std::string(part);
}

bool TypeIs(std::string_view type, std::string_view wanted) {
  // Compares from the last slash on, so a type ending in "/worksheet" matches kRelWorksheet
  // whatever its namespace; strings without a slash compare whole.
  size_t a = type.rfind('/'), b = wanted.rfind('/');
  return type.substr(a == std::string_view::npos ? 0 : a) ==
         wanted.substr(b == std::string_view::npos ? 0 : b);
}

bool ParseRelationships(const std::string& data, std::string_view source_part,
                        std::vector<Relationship>* rels) {
  rels->clear();
  pugi::xml_document doc;
  if (!ParsePart(data, "rels", &doc, nullptr)) return false;
  for (pugi::xml_node r = Root(doc).first_child(); r; r = r.next_sibling()) {
    if (!Is(r, "Relationship")) continue;
    Relationship rel;
    rel.id = Attr(r, "Id").value();
    rel.type = Attr(r, "Type").value();
    rel.target = Attr(r, "Target").value();
    // External targets keep part empty; all others are resolved, and that resolution is also empty
    // when the target leaves the package.
    if (std::string_view(Attr(r, "TargetMode").value()) != "External")
      rel.part = ResolveTarget(source_part, rel.target);
    rels->push_back(std::move(rel));
  }
  return true;
}

}  // namespace mbtq::sheet::xlsx
