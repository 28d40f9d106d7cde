// Splitting a worksheet's text into the part around <sheetData> and slices of whole rows, so
// the rows of a large sheet are parsed a slice at a time instead of as one document tree.
#pragma once

#include <cstddef>
#include <string>

namespace mbtq::sheet::xlsx {

struct SheetDataSplit {
  std::string outside;    // the worksheet with an empty sheetData element
  size_t rows_begin = 0;  // the text between <sheetData> and </sheetData>
  size_t rows_end = 0;
};

// False when the text has no non-empty sheetData element or is not plain UTF-8: then the
// whole part is parsed at once.
bool SplitSheetData(const std::string& data, SheetDataSplit* split);

// The end of a slice of whole elements starting at `pos`: at most `max_rows` elements or
// about `max_bytes` bytes; always beyond `pos` and at most `end`.
size_t SliceEnd(const std::string& data, size_t pos, size_t end, size_t max_rows, size_t max_bytes);

}  // namespace mbtq::sheet::xlsx
