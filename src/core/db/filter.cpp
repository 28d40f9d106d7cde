/*
 * Matches typed conditions against table rows and renders them as log text. And and Or only append
 * conditions; Matches reads them as OR-separated AND groups, resolving each field with FindField
 * and handing each cell test to MatchesCondition, which branches on the filter value's type: NULL,
 * LIKE, text, day, then integer or floating number. Text builds the same conditions back into a
 * string with OpText and Literal. Case folding covers ASCII letters only, and field names are
 * always looked up without regard to case.
 */
#include "core/db/filter.h"

#include <compare>
#include <cstdio>

namespace mbtq::db {
namespace {

// Only a to z are folded, so the bytes of multi-byte UTF-8 characters pass through unchanged.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameChar(char a, char b, bool case_insensitive) {
  return case_insensitive ? FoldAscii(a) == FoldAscii(b) : a == b;
}

// Length of the UTF-8 character starting at `at`, so that "_" takes a whole Chinese character.
size_t CharLength(std::string_view text, size_t at) {
  // Lead bytes 0xC0 to 0xDF give 2, 0xE0 to 0xEF give 3 and 0xF0 to 0xF7 give 4; a continuation or
  // invalid lead byte counts as 1.
  auto lead = static_cast<unsigned char>(text[at]);
  size_t n = lead < 0x80           ? 1
             : (lead >> 5) == 0x6  ? 2
             : (lead >> 4) == 0xE  ? 3
             : (lead >> 3) == 0x1E ? 4
                                   : 1;
  // Clamps a truncated character to the bytes left, e.g. lead 0xE4 with only 2 bytes remaining
  // gives 2, so callers never step past the end.
  return at + n > text.size() ? text.size() - at : n;
}

// Greedy matcher with one backtrack point: after a mismatch following a '%', the '%' takes one
// more character and matching resumes. E.g. "abc" LIKE "a%c": '%' is seen at t=1, 'c' fails
// against 'b', star_t moves to 2, 'c' matches, and the pattern ends with the text, so the result
// is true.
bool Like(std::string_view text, std::string_view pattern, bool case_insensitive) {
  size_t t = 0;
  size_t p = 0;
  size_t star_p = std::string_view::npos;
  size_t star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      star_p = p++;
      star_t = t;
    } else if (p < pattern.size() && pattern[p] == '_') {
      ++p;
      // '_' consumes a whole UTF-8 character, not one byte.
      t += CharLength(text, t);
    } else if (p < pattern.size() && SameChar(pattern[p], text[t], case_insensitive)) {
      ++p;
      ++t;
    } else if (star_p != std::string_view::npos) {
      p = star_p + 1;
      // Backtracking also advances by whole characters, so '%' never stops inside a multi-byte
      // character.
      star_t += CharLength(text, star_t);
      t = star_t;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

std::weak_ordering CompareText(std::string_view a, std::string_view b, bool case_insensitive) {
  // Byte order via string_view::compare.
  if (!case_insensitive) return a.compare(b) <=> 0;
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Folded bytes are compared as unsigned, so non-ASCII bytes sort above all ASCII letters; a
    // shorter common prefix sorts first.
    auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

// Maps an ordering onto the operator; kLike has no ordering meaning and yields false. For a
// partial_ordering from a NaN comparison, only kNotEqual holds.
template <typename Ordering>
bool Holds(Ordering order, FilterOp op) {
  switch (op) {
    case FilterOp::kEqual:
      return order == 0;
    case FilterOp::kNotEqual:
      return order != 0;
    case FilterOp::kLess:
      return order < 0;
    case FilterOp::kLessEqual:
      return order <= 0;
    case FilterOp::kGreater:
      return order > 0;
    case FilterOp::kGreaterEqual:
      return order >= 0;
    case FilterOp::kLike:
      break;
  }
  return false;
}

std::string NumberText(double number) {
  char buffer[40];
  // Fifteen significant digits, e.g. 0.1 gives "0.1" and 1e20 gives "1e+20".
  std::snprintf(buffer, sizeof buffer, "%.15g", number);
  return buffer;
}

// The value's text as LIKE reads it (unquoted).
std::string PlainText(const FilterValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return NumberText(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* day = std::get_if<Date>(&value)) return DateText(*day);
  // A NULL value has no text and gives "".
  return {};
}

std::string Literal(const FilterValue& value) {
  // Texts and days are single-quoted; integers and doubles are written bare.
  if (std::holds_alternative<std::string>(value) || std::holds_alternative<Date>(value)) {
    return QuoteText(PlainText(value));
  }
  return PlainText(value);
}

const char* OpText(FilterOp op) {
  switch (op) {
    case FilterOp::kEqual:
      return "=";
    case FilterOp::kNotEqual:
      return "<>";
    case FilterOp::kLess:
      return "<";
    case FilterOp::kLessEqual:
      return "<=";
    case FilterOp::kGreater:
      return ">";
    case FilterOp::kGreaterEqual:
      return ">=";
    case FilterOp::kLike:
      // LIKE carries its own spaces because Text joins field, operator and literal with no
      // separators.
      return " LIKE ";
  }
  // Reached only for a value outside the enumerators.
  return "=";
}

}  // namespace

Filter& Filter::And(std::string field, FilterOp op, FilterValue value) {
  conditions_.push_back({FilterJoin::kAnd, std::move(field), op, std::move(value)});
  return *this;
}

Filter& Filter::Or(std::string field, FilterOp op, FilterValue value) {
  conditions_.push_back({FilterJoin::kOr, std::move(field), op, std::move(value)});
  return *this;
}

std::string Filter::Text() const {
  std::string text;
  for (size_t i = 0; i < conditions_.size(); ++i) {
    const FilterCondition& c = conditions_[i];
    // The first condition's join is never printed; no parentheses are needed because AND binds
    // tighter than OR in both the text and Matches.
    if (i > 0) text += c.join == FilterJoin::kAnd ? " AND " : " OR ";
    text += c.field;
    // NULL with = or <> is written IS [NOT] NULL, the only two NULL forms that can match; other
    // operators print e.g. "A<NULL", which MatchesCondition never satisfies.
    if (std::holds_alternative<std::monostate>(c.value) &&
        (c.op == FilterOp::kEqual || c.op == FilterOp::kNotEqual)) {
      text += c.op == FilterOp::kEqual ? " IS NULL" : " IS NOT NULL";
    } else if (std::holds_alternative<std::monostate>(c.value)) {
      text += std::string(OpText(c.op)) + "NULL";
    } else {
      text += OpText(c.op) + Literal(c.value);
    }
  }
  return text;
}

std::string Filter::MissingField(const std::vector<Field>& fields) const {
  for (const FilterCondition& c : conditions_) {
    // Uses the same case-insensitive lookup as Matches, so a field is reported missing exactly
    // when its conditions cannot match.
    if (FindField(fields, c.field) < 0) return c.field;
  }
  return {};
}

bool Filter::Matches(const std::vector<Field>& fields, const Row& row) const {
  if (conditions_.empty()) return true;
  // Sum of products: each OR starts a new AND group.
  bool any_group = false;
  // E.g. "A AND B OR C": group becomes A&&B; at C that result moves into any_group and group
  // restarts with C; the answer is any_group || group.
  bool group = true;
  for (size_t i = 0; i < conditions_.size(); ++i) {
    const FilterCondition& c = conditions_[i];
    if (i > 0 && c.join == FilterJoin::kOr) {
      any_group = any_group || group;
      group = true;
    }
    // Once a group has failed, its remaining conditions are skipped until the next OR.
    if (!group) continue;
    int index = FindField(fields, c.field);
    // A missing field, or a row shorter than the field index, fails the group instead of reading
    // out of range.
    group = index >= 0 && static_cast<size_t>(index) < row.size() &&
            MatchesCondition(row[static_cast<size_t>(index)], c.op, c.value, case_insensitive_);
  }
  return any_group || group;
}

int FindField(const std::vector<Field>& fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& candidate = fields[i].name;
    // Folding is per ASCII byte, so only names of equal byte length can match.
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) same = SameChar(candidate[k], name[k], true);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

bool MatchesCondition(const Value& cell, FilterOp op, const FilterValue& value,
                      bool case_insensitive) {
  // A NULL value answers only = and <>; every other operator matches nothing.
  if (std::holds_alternative<std::monostate>(value)) {
    if (op == FilterOp::kEqual) return IsNull(cell);
    if (op == FilterOp::kNotEqual) return !IsNull(cell);
    return false;
  }
  // A NULL cell fails every typed comparison, <> included.
  if (IsNull(cell)) return false;
  // LIKE always compares text forms, so numbers and days can be matched with patterns, e.g. a day
  // cell against "2024-%".
  if (op == FilterOp::kLike) return Like(ValueText(cell), PlainText(value), case_insensitive);

  if (const auto* text = std::get_if<std::string>(&value)) {
    return Holds(CompareText(ValueText(cell), *text, case_insensitive), op);
  }
  if (const auto* day = std::get_if<Date>(&value)) {
    std::optional<Date> cell_day = ValueDate(cell);
    // Cells without a day, as decided by ValueDate, match nothing.
    return cell_day && Holds(*cell_day <=> *day, op);
  }
  const auto* cell_int = std::get_if<int64_t>(&cell);
  const auto* value_int = std::get_if<int64_t>(&value);
  // Two integers compare exactly, avoiding the rounding a double would bring to large values.
  if (cell_int && value_int) return Holds(*cell_int <=> *value_int, op);
  std::optional<double> number = ValueNumber(cell);
  if (!number) return false;
  // Only int64_t and double are left here, since NULL, text and day values returned above. E.g.
  // cell 3 against 2.5 with kGreater compares 3.0 with 2.5 and holds.
  double wanted = value_int ? static_cast<double>(*value_int) : std::get<double>(value);
  return Holds(*number <=> wanted, op);
}

std::string QuoteText(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted.push_back(c);
    // E.g. O'Brien becomes 'O''Brien'.
    if (c == '\'') quoted.push_back('\'');
  }
  quoted.push_back('\'');
  return quoted;
}

}  // namespace mbtq::db
