// The parts of an .xlsx package as the writer builds them: styles, worksheets and the
// shared strings they collect.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/sheet/workbook.h"

namespace mbtq::sheet::xlsx {

inline constexpr std::string_view kMainNs =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kXmlDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Texts of cells, each once, in first-use order. The views point into the workbook.
class SharedStrings {
 public:
  uint32_t Add(std::string_view text);
  size_t uses() const { return uses_; }
  std::string Xml() const;

 private:
  std::vector<std::string_view> list_;
  std::unordered_map<std::string_view, uint32_t> index_;
  size_t uses_ = 0;
};

// Opens the root element: the given namespaces first, then the kept attributes that don't
// repeat them.
void OpenRoot(std::string& out, std::string_view name,
              const std::vector<std::pair<std::string, std::string>>& kept_attributes,
              bool with_rel_ns);
// Kept elements of `rank` in their order.
void AppendKept(std::string& out, const std::vector<KeptXml>& kept, int rank);

// styles.xml; cell style index i is written as cellXfs entry i.
std::string StylesXml(const Workbook& book);
std::string WorksheetXml(const Sheet& sheet, bool selected, SharedStrings& strings);

}  // namespace mbtq::sheet::xlsx
