// The criteria of SUMIF, SUMIFS and COUNTIF: ">0", "<>x", "=abc", "a*b?", 5, TRUE; text
// compares without regard to case, "*" and "?" are wildcards ("~" escapes them).
#pragma once

#include <string>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {

class Criterion {
 public:
  explicit Criterion(const CellValue& criteria);

  bool Matches(const CellValue& value) const;
  // Whether an empty cell matches, so callers know they must walk the empty cells too.
  bool MatchesEmpty() const { return matches_empty_; }

 private:
  enum class Compare { kEq, kNe, kLt, kLe, kGt, kGe };
  enum class Kind { kNumber, kText, kBoolean, kError };

  bool Equal(const CellValue& value) const;
  bool Ordered(const CellValue& value) const;

  Compare compare_ = Compare::kEq;
  Kind kind_ = Kind::kText;
  double number_ = 0;
  std::string text_;        // kText; kError: the code
  std::u32string pattern_;  // kText with wildcards, folded
  bool wildcards_ = false;
  bool matches_empty_ = false;
};

// Whether `text` matches a wildcard pattern ("*" any run, "?" one character, "~" escapes)
// without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace mbtq::sheet
