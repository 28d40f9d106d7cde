/*
 * Scans worksheet text with plain string searches instead of a parser. MarkupEnd finds where a
 * tag, comment, CDATA section or processing instruction ends, NameAt reads a tag name, and
 * ElementEnd finds the matching close tag. SplitSheetData uses them to find the first sheetData
 * start tag and cut the text into the rows region and the rest of the document. SliceEnd then
 * walks that region one whole element at a time. Text that does not fit makes SplitSheetData
 * return false and SliceEnd return end, leaving the error to the XML parser.
 */
#include "core/sheet/xlsx/xlsx_sheet_split.h"

#include <string_view>

namespace mbtq::sheet::xlsx {
namespace {

constexpr size_t npos = std::string::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The '>' that ends the markup starting at `lt` (quotes, comments, CDATA and processing
// instructions respected), or npos.
size_t MarkupEnd(const std::string& d, size_t lt, size_t end) {
  std::string_view s(d.data(), end);
  if (s.substr(lt, 4) == "<!--") {
    size_t e = s.find("-->", lt + 4);
    return e == npos ? npos : e + 2;
  }
  if (s.substr(lt, 9) == "<![CDATA[") {
    size_t e = s.find("]]>", lt + 9);
    return e == npos ? npos : e + 2;
  }
  if (s.substr(lt, 2) == "<?") {
    size_t e = s.find("?>", lt + 2);
    return e == npos ? npos : e + 1;
  }
  char quote = 0;
  for (size_t i = lt + 1; i < end; ++i) {
    char c = d[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return npos;
}

std::string_view NameAt(const std::string& d, size_t lt, size_t tag_end) {
  size_t i = lt + 1;
  while (i < tag_end && !IsSpace(d[i]) && d[i] != '/' && d[i] != '>') ++i;
  return std::string_view(d.data() + lt + 1, i - lt - 1);
}

// The position just after the element whose start tag spans [lt, tag_end], or npos.
size_t ElementEnd(const std::string& d, size_t lt, size_t tag_end, size_t end) {
  // Self-closing tags, and markup opening with "<!" or "<?", end at their own '>'.
  if (d[tag_end - 1] == '/' || d[lt + 1] == '!' || d[lt + 1] == '?') return tag_end + 1;
  std::string close = "</" + std::string(NameAt(d, lt, tag_end));
  std::string_view s(d.data(), end);
  // The first "</name" followed only by spaces and '>' closes the element, and nesting of the same
  // name is not counted. For "</row", the text "</rows>" is skipped because 's' follows.
  for (size_t at = tag_end + 1;;) {
    size_t c = s.find(close, at);
    if (c == npos) return npos;
    size_t i = c + close.size();
    while (i < end && IsSpace(d[i])) ++i;
    if (i < end && d[i] == '>') return i + 1;
    at = c + 1;
  }
}

bool IsLocal(std::string_view name, std::string_view local) {
  size_t colon = name.find(':');
  return (colon == npos ? name : name.substr(colon + 1)) == local;
}

}  // namespace

bool SplitSheetData(const std::string& d, SheetDataSplit* split) {
  // Refuses an empty text, a leading NUL byte, or a first byte of 0xFE or 0xFF, which is how
  // UTF-16 byte order marks begin.
  if (d.empty() || d[0] == '\0' || static_cast<unsigned char>(d[0]) >= 0xFE) return false;
  // The first start tag named sheetData (any prefix), outside comments and CDATA.
  size_t pos = 0;
  while (true) {
    size_t lt = d.find('<', pos);
    if (lt == npos) return false;
    size_t tag_end = MarkupEnd(d, lt, d.size());
    if (tag_end == npos) return false;
    if (d[lt + 1] != '/' && d[lt + 1] != '!' && d[lt + 1] != '?' &&
        IsLocal(NameAt(d, lt, tag_end), "sheetData")) {
      if (d[tag_end - 1] == '/') return false;  // empty: nothing to slice
      std::string name(NameAt(d, lt, tag_end));
      // The last closing tag with this name in the whole text is taken as the end of the rows.
      size_t close = d.rfind("</" + name);
      if (close == npos || close < tag_end) return false;
      size_t close_end = d.find('>', close);
      if (close_end == npos) return false;
      split->rows_begin = tag_end + 1;
      split->rows_end = close;
      // outside is the text before the start tag, then "<name/>", then the text after the closing
      // '>'.
      split->outside.reserve(lt + (d.size() - close_end) + name.size() + 4);
      split->outside.assign(d, 0, lt);
      split->outside += "<" + name + "/>";
      split->outside.append(d, close_end + 1);
      return true;
    }
    pos = tag_end + 1;
  }
}

size_t SliceEnd(const std::string& d, size_t pos, size_t end, size_t max_rows, size_t max_bytes) {
  size_t rows = 0;
  size_t at = pos;
  // The byte limit is checked before each element, so one large element can carry a slice past
  // max_bytes. For example, max_bytes 100 with a first row of 500 bytes gives a 500-byte slice.
  while (at < end && rows < max_rows && at - pos < max_bytes) {
    size_t lt = d.find('<', at);
    if (lt == npos || lt >= end) return end;
    size_t tag_end = MarkupEnd(d, lt, end);
    if (tag_end == npos) return end;  // broken: the parser will say so
    size_t e = ElementEnd(d, lt, tag_end, end);
    if (e == npos) return end;
    at = e;
    ++rows;
  }
  // at equals pos only when the loop never ran, for example when max_rows is 0; end is returned
  // then so the caller still moves forward.
  return at > pos ? at : end;
}

}  // namespace mbtq::sheet::xlsx
