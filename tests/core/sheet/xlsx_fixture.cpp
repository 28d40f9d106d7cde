/*
 * Builds small .xlsx packages for reader and writer tests. Entries assembles the package parts as
 * strings from a MiniBook, and Bytes writes them to a temporary file and reads the bytes back.
 * Load passes those bytes to the in-memory reader. SavedEntries goes the other way: it saves a
 * Workbook and reads its parts back so that FindEntry can pick one out by name.
 */
#include "xlsx_fixture.h"

#include <gtest/gtest.h>

#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "temp_dir.h"

namespace mbtq::sheet::testing {

std::vector<PackageEntry> Entries(const MiniBook& book) {
  const std::string main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rel_type = rel_ns + "/";
  // absolute_targets makes relationship targets start at "/xl/" instead of being relative to xl/,
  // so tests can produce both forms.
  std::string prefix = book.absolute_targets ? "/xl/" : "";
  std::string types =
      "<?xml version=\"1.0\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/"
      ">";
  std::string wb = "<?xml version=\"1.0\"?><workbook xmlns=\"" + main_ns + "\" xmlns:r=\"" +
                   rel_ns + "\"><sheets>";
  std::string rels =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<PackageEntry> out;
  // Sheet i is numbered i+1 everywhere: sheetId, relationship id rId<n>, part name sheet<n>.xml
  // and its content-type override all use the same n, which ties the workbook entry, relationship
  // and part together. The state attribute is written only when set.
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    const MiniSheet& s = book.sheets[i];
    std::string n = std::to_string(i + 1);
    wb += "<sheet name=\"" + s.name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"" +
          (s.state.empty() ? "" : " state=\"" + s.state + "\"") + "/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel_type + "worksheet\" Target=\"" +
            prefix + "worksheets/sheet" + n + ".xml\"/>";
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    out.push_back({"xl/worksheets/sheet" + n + ".xml",
                   "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main_ns + "\" xmlns:r=\"" +
                       rel_ns + "\"" + s.root_extra + ">" + s.body + "</worksheet>"});
  }
  wb += "</sheets>" + book.workbook_extra + "</workbook>";
  // The shared strings and styles parts, and their relationships, are added only when their
  // strings are non-empty. The styles string is used as the whole part, while shared strings are
  // wrapped in <sst>.
  if (!book.shared_strings.empty()) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel_type + "sharedStrings\" Target=\"" + prefix +
            "sharedStrings.xml\"/>";
    out.push_back({"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"" + main_ns +
                                               "\">" + book.shared_strings + "</sst>"});
  }
  if (!book.styles.empty()) {
    rels += "<Relationship Id=\"rIdT\" Type=\"" + rel_type + "styles\" Target=\"" + prefix +
            "styles.xml\"/>";
    out.push_back({"xl/styles.xml", book.styles});
  }
  rels += "</Relationships>";
  types += "</Types>";
  // Each insert goes to the front, so the final order is [Content_Types].xml, _rels/.rels,
  // xl/workbook.xml, its .rels, the sheets, sharedStrings, styles and then the extra parts.
  out.insert(out.begin(), {"xl/_rels/workbook.xml.rels", rels});
  out.insert(out.begin(), {"xl/workbook.xml", wb});
  out.insert(out.begin(),
             {"_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"" +
                  rel_type + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  out.insert(out.begin(), {"[Content_Types].xml", types});
  // Extra parts are appended as given, without relationships or content-type overrides.
  for (const PackageEntry& e : book.extra) out.push_back(e);
  return out;
}

std::string Bytes(const std::vector<PackageEntry>& entries) {
  test::TempDir dir;
  std::string error;
  // A failed write fails the test through EXPECT_TRUE but does not stop it; the file is still read
  // afterwards.
  EXPECT_TRUE(WritePackage(dir / "p.xlsx", entries, &error)) << error;
  return test::ReadFile(dir / "p.xlsx");
}

std::unique_ptr<Workbook> Load(const MiniBook& book, std::string* error) {
  std::string bytes = Bytes(Entries(book));
  return LoadXlsxMemory(bytes.data(), bytes.size(), error);
}

std::vector<PackageEntry> SavedEntries(const Workbook& book) {
  test::TempDir dir;
  std::string error;
  EXPECT_TRUE(SaveXlsx(book, dir / "saved.xlsx", &error)) << error;
  std::vector<PackageEntry> entries;
  EXPECT_TRUE(ReadPackage(dir / "saved.xlsx", &entries, &error)) << error;
  return entries;
}

// Returns the first part whose name matches exactly, or nullptr.
const PackageEntry* FindEntry(const std::vector<PackageEntry>& entries, const std::string& name) {
  for (const PackageEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace mbtq::sheet::testing
