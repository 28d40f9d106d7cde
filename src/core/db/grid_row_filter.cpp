#include "core/db/grid_row_filter.h"

#include <utility>

#include "core/base/text_utils.h"

namespace mbtq::db {
namespace {

// Lower case of the capital letters a clerk's data holds (pinyin tone letters included).
char32_t FoldLetter(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A)) {
    return c + 32;
  }
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  const bool even = c % 2 == 0;
  if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && even) return c + 1;
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !even) return c + 1;
  return c;
}

void Append(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Folds the two- and three-byte letters FoldLetter knows; every other byte stays as it is, so
// invalid UTF-8 still compares byte for byte.
std::string Fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(FoldLetter(b0)));
      ++i;
      continue;
    }
    const auto next = [&](size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    if ((b0 & 0xE0) == 0xC0 && (next(1) & 0xC0) == 0x80) {
      Append(FoldLetter(((b0 & 0x1F) << 6) | (next(1) & 0x3F)), &out);
      i += 2;
    } else if ((b0 & 0xF0) == 0xE0 && (next(1) & 0xC0) == 0x80 && (next(2) & 0xC0) == 0x80) {
      const char32_t c = ((b0 & 0x0F) << 12) | ((next(1) & 0x3F) << 6) | (next(2) & 0x3F);
      if (c >= 0x800) {
        Append(FoldLetter(c), &out);
      } else {
        out.append(text.substr(i, 3));
      }
      i += 3;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

struct Check {
  int field;
  CellFormat format;
  std::string needle;  // folded
};

bool CellContains(const Check& check, const Row& row) {
  return Fold(FormatCell(check.format, row[check.field])).find(check.needle) != std::string::npos;
}

}  // namespace

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return Fold(text).find(Fold(needle)) != std::string::npos;
}

MemTable::RowFilter GridRowFilter(const std::vector<GridFilterColumn>& columns,
                                  std::string_view search) {
  std::vector<Check> column_checks;
  std::vector<Check> search_checks;
  const std::string needle = Fold(base::Trim(search));
  for (const GridFilterColumn& column : columns) {
    if (column.field < 0) continue;
    const std::string filter = base::Trim(column.filter);
    if (!filter.empty()) column_checks.push_back({column.field, column.format, Fold(filter)});
    if (!needle.empty()) search_checks.push_back({column.field, column.format, needle});
  }
  if (column_checks.empty() && search_checks.empty()) return {};
  return [column_checks = std::move(column_checks), search_checks = std::move(search_checks)](
             const MemTable&, const Row& row) {
    for (const Check& check : column_checks) {
      if (check.field >= static_cast<int>(row.size()) || !CellContains(check, row)) return false;
    }
    if (search_checks.empty()) return true;
    for (const Check& check : search_checks) {
      if (check.field < static_cast<int>(row.size()) && CellContains(check, row)) return true;
    }
    return false;
  };
}

}  // namespace mbtq::db
