/*
 * Turns the criteria value of a conditional function into a Criterion once, then tests each cell
 * value against it. The constructor strips a comparison prefix from text criteria, sorts the rest
 * into a number, boolean, error or text kind, and compiles text with wildcards into a code-point
 * pattern. Matches sends "=" and "<>" to Equal and the order comparisons to Ordered.
 */
#include "core/sheet/formula/formula_criteria.h"

#include <array>
#include <utility>

#include "core/base/case_fold.h"
#include "core/sheet/formula/formula_value.h"

namespace mbtq::sheet {
namespace {

// A pattern as code points; "~" before "*", "?" or "~" makes it literal (kept as a marker).
constexpr char32_t kAnyRun = 0xFFFFFFFE;
// Both markers lie above the largest Unicode code point, so no folded character can equal them,
// while an escaped "*" or "?" stays an ordinary character.
constexpr char32_t kAnyOne = 0xFFFFFFFD;

std::u32string CompilePattern(std::string_view pattern) {
  const std::u32string raw = base::FoldedCodePoints(pattern);
  std::u32string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const char32_t c = raw[i];
    // Only these three characters can be escaped; a "~" before anything else, or at the end, stays
    // a literal "~". Example: "a~*b*" compiles to a, literal *, b, kAnyRun.
    if (c == U'~' && i + 1 < raw.size() &&
        (raw[i + 1] == U'*' || raw[i + 1] == U'?' || raw[i + 1] == U'~')) {
      out.push_back(raw[++i]);
    } else if (c == U'*') {
      out.push_back(kAnyRun);
    } else if (c == U'?') {
      out.push_back(kAnyOne);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Greedy matching with one backtrack point per "*": linear for the patterns people write.
bool MatchCompiled(const std::u32string& p, const std::u32string& t) {
  size_t pi = 0;
  size_t ti = 0;
  size_t star = std::u32string::npos;
  size_t star_t = 0;
  // Only the latest "*" is remembered: on a mismatch, the text position after it moves on by one
  // and matching resumes just past that star. Example: "a*c" against "abc" fails c against b,
  // retries from c and succeeds.
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == kAnyOne || p[pi] == t[ti])) {
      ++pi, ++ti;
    } else if (pi < p.size() && p[pi] == kAnyRun) {
      star = pi++;
      star_t = ti;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == kAnyRun) ++pi;
  return pi == p.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  return MatchCompiled(CompilePattern(pattern), base::FoldedCodePoints(text));
}

Criterion::Criterion(const CellValue& criteria) {
  switch (criteria.type) {
    case CellType::kNumber:
      kind_ = Kind::kNumber;
      number_ = criteria.number;
      break;
    case CellType::kBoolean:
      kind_ = Kind::kBoolean;
      number_ = criteria.number;
      break;
    case CellType::kError:
      kind_ = Kind::kError;
      text_ = criteria.text;
      break;
    case CellType::kEmpty:
      kind_ = Kind::kText;
      break;
    case CellType::kText: {
      std::string_view rest = criteria.text;
      // Two-character prefixes come first, so ">=5" is read as Ge with 5, not as Gt with "=5".
      static constexpr std::array<std::pair<std::string_view, Compare>, 6> kPrefixes = {{
          {">=", Compare::kGe},
          {"<=", Compare::kLe},
          {"<>", Compare::kNe},
          {">", Compare::kGt},
          {"<", Compare::kLt},
          {"=", Compare::kEq},
      }};
      for (const auto& [prefix, compare] : kPrefixes) {
        if (rest.starts_with(prefix)) {
          compare_ = compare;
          rest.remove_prefix(prefix.size());
          break;
        }
      }
      std::string code;
      if (TextToNumber(rest, &number_)) {
        kind_ = Kind::kNumber;
      } else if (EqualsTextNoCase(rest, "TRUE") || EqualsTextNoCase(rest, "FALSE")) {
        kind_ = Kind::kBoolean;
        number_ = EqualsTextNoCase(rest, "TRUE") ? 1 : 0;
      } else if (IsErrorCode(rest, &code)) {
        kind_ = Kind::kError;
        text_ = code;
      } else {
        kind_ = Kind::kText;
        text_ = std::string(rest);
        // Wildcards apply only to equality and inequality; an ordered criterion such as ">a*"
        // compares those characters as written.
        wildcards_ = (compare_ == Compare::kEq || compare_ == Compare::kNe) &&
                     text_.find_first_of("*?~") != std::string::npos;
        if (wildcards_) pattern_ = CompilePattern(text_);
      }
      break;
    }
  }
  // Computed last because Matches reads every field set above. Example: "*" gives false, since a
  // wildcard criterion only matches text cells, while "" and "<>5" give true.
  matches_empty_ = Matches(CellValue());
}

bool Criterion::Equal(const CellValue& value) const {
  double x = 0;
  switch (kind_) {
    case Kind::kNumber:
      // Numbers kept as text count too, as they do in Excel.
      if (value.type == CellType::kNumber) return value.number == number_;
      // Boolean and empty cells never equal a number criterion, so 5 matches neither TRUE nor a
      // blank.
      return value.type == CellType::kText && TextToNumber(value.text, &x) && x == number_;
    case Kind::kBoolean:
      return value.type == CellType::kBoolean && value.number == number_;
    case Kind::kError:
      return value.type == CellType::kError && value.text == text_;
    case Kind::kText:
      if (value.type == CellType::kEmpty) return text_.empty();
      if (value.type != CellType::kText) return false;
      if (wildcards_) return MatchCompiled(pattern_, base::FoldedCodePoints(value.text));
      return EqualsTextNoCase(value.text, text_);
  }
  return false;
}

bool Criterion::Ordered(const CellValue& value) const {
  int c = 0;
  // The value must have the criterion's own type: ">5" skips text and booleans, and error criteria
  // never order.
  if (kind_ == Kind::kNumber || kind_ == Kind::kBoolean) {
    const CellType want = kind_ == Kind::kNumber ? CellType::kNumber : CellType::kBoolean;
    if (value.type != want) return false;
    c = value.number < number_ ? -1 : value.number > number_ ? 1 : 0;
  } else if (kind_ == Kind::kText) {
    if (value.type != CellType::kText) return false;
    c = CompareTextNoCase(value.text, text_);
  } else {
    return false;
  }
  switch (compare_) {
    case Compare::kLt:
      return c < 0;
    case Compare::kLe:
      return c <= 0;
    case Compare::kGt:
      return c > 0;
    case Compare::kGe:
      return c >= 0;
    default:
      return false;
  }
}

bool Criterion::Matches(const CellValue& value) const {
  if (compare_ == Compare::kEq) return Equal(value);
  if (compare_ == Compare::kNe) {
    // "<>" alone means "not blank".
    if (value.type == CellType::kEmpty) return !(kind_ == Kind::kText && text_.empty());
    return !Equal(value);
  }
  return Ordered(value);
}

}  // namespace mbtq::sheet
