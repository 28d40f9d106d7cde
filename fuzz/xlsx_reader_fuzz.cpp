// libFuzzer target of the .xlsx reader. An input starting with "PK" is a package and goes
// through the whole reader; an input starting with "XLSX" lists unpacked parts
// ("\n==> name <==\n" before each), so mutations reach the XML readers instead of dying
// in the deflate and CRC checks. Whatever loads is also displayed and written again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet/format/number_format.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"

namespace {

using namespace mbtq::sheet;

std::vector<PackageEntry> SplitParts(std::string_view text) {
  std::vector<PackageEntry> out;
  const std::string_view mark = "\n==> ", end_mark = " <==\n";
  size_t pos = text.find(mark);
  while (pos != std::string_view::npos) {
    size_t name_start = pos + mark.size();
    size_t name_end = text.find(end_mark, name_start);
    if (name_end == std::string_view::npos) break;
    size_t data_start = name_end + end_mark.size();
    size_t next = text.find(mark, data_start);
    size_t data_end = next == std::string_view::npos ? text.size() : next;
    out.push_back({std::string(text.substr(name_start, name_end - name_start)),
                   std::string(text.substr(data_start, data_end - data_start))});
    pos = next;
  }
  return out;
}

void Exercise(const Workbook& book) {
  size_t total = 0;
  for (int i = 0; i < book.SheetCount(); ++i) {
    const Sheet& s = book.GetSheet(i);
    s.ForEachCell([&](int row, int col, const Cell&) {
      total += s.DisplayText(row, col).size() + s.PlainText(row, col).size();
      s.MergeTopLeft(row, col);
    });
  }
  for (const PackageEntry& e : XlsxEntries(book)) total += e.data.size();
  if (total == static_cast<size_t>(-1)) __builtin_trap();  // keeps the work observable
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<Workbook> book;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, 4) == "XLSX")
    book = LoadXlsxEntries(SplitParts(text), &error);
  else
    book = LoadXlsxMemory(data, size, &error);
  if (book) {
    Exercise(*book);
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
