// Small .xlsx packages written part by part, for reader and writer tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_package.h"

namespace mbtq::sheet::testing {

struct MiniSheet {
  std::string name;
  std::string body;        // children of <worksheet>
  std::string state;       // "", "hidden", "veryHidden"
  std::string root_extra;  // attributes of <worksheet>
};

struct MiniBook {
  std::vector<MiniSheet> sheets;
  std::string shared_strings;  // <si> elements; none: no sharedStrings part
  std::string styles;          // the whole styles.xml; empty: no styles part
  bool absolute_targets = false;
  std::string workbook_extra;  // elements after <sheets>
  std::vector<PackageEntry> extra;
};

std::vector<PackageEntry> Entries(const MiniBook& book);
// The package as bytes (through a temporary file).
std::string Bytes(const std::vector<PackageEntry>& entries);
std::unique_ptr<Workbook> Load(const MiniBook& book, std::string* error);
// Saves `book` and reads the package back.
std::vector<PackageEntry> SavedEntries(const Workbook& book);
const PackageEntry* FindEntry(const std::vector<PackageEntry>& entries, const std::string& name);

}  // namespace mbtq::sheet::testing
