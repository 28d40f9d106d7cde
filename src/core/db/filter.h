// Typed filters of in-memory datasets: conditions "field op value" joined by AND/OR, matched
// against the typed cells, and rendered as SQL-like text for log lines (never parsed back).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/db/value.h"

namespace mbtq::db {

// NULL (IS NULL / IS NOT NULL), a number, a text or a day.
using FilterValue = std::variant<std::monostate, int64_t, double, std::string, Date>;

enum class FilterOp { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kLike };
enum class FilterJoin { kAnd, kOr };

struct FilterCondition {
  FilterJoin join = FilterJoin::kAnd;  // how it joins the condition before it
  std::string field;
  FilterOp op = FilterOp::kEqual;
  FilterValue value;
};

// AND binds tighter than OR, as in SQL, so the rendered text means what the filter does.
//
// Matching by the value's type: a number compares numerically with numeric cells and with
// text cells that hold a number; a text compares with the cell's text form (byte order, ASCII
// letters folded when case-insensitive; LIKE takes % and _); a day compares with the day of a
// date cell. A NULL cell matches only IS NULL; a cell that cannot take the value's type
// matches nothing.
class Filter {
 public:
  Filter() = default;
  Filter(std::string field, FilterOp op, FilterValue value) {
    And(std::move(field), op, std::move(value));
  }
  Filter(std::string field, FilterValue value) { And(std::move(field), std::move(value)); }

  Filter& And(std::string field, FilterOp op, FilterValue value);
  Filter& Or(std::string field, FilterOp op, FilterValue value);
  // Shorthands for equality.
  Filter& And(std::string field, FilterValue value) {
    return And(std::move(field), FilterOp::kEqual, std::move(value));
  }
  Filter& Or(std::string field, FilterValue value) {
    return Or(std::move(field), FilterOp::kEqual, std::move(value));
  }

  bool Empty() const { return conditions_.empty(); }
  void Clear() { conditions_.clear(); }
  const std::vector<FilterCondition>& Conditions() const { return conditions_; }
  bool CaseInsensitive() const { return case_insensitive_; }
  void SetCaseInsensitive(bool on) { case_insensitive_ = on; }

  // E.g. "ZSPM_DM='101110200' AND SWJG_DM='13301000000'"; texts are quoted with inner quotes
  // doubled, numbers bare, days as 'yyyy-mm-dd', NULL as IS [NOT] NULL.
  std::string Text() const;

  // The first field a condition names that `fields` lacks ("" when all exist).
  std::string MissingField(const std::vector<Field>& fields) const;
  // An empty filter matches every row; a condition on a missing field matches none.
  bool Matches(const std::vector<Field>& fields, const Row& row) const;

 private:
  std::vector<FilterCondition> conditions_;
  bool case_insensitive_ = false;
};

// Index of the first field with this name, compared ASCII case-insensitively as SQLite
// does; -1 when none.
int FindField(const std::vector<Field>& fields, std::string_view name);
// One condition on one cell (used by Locate too).
bool MatchesCondition(const Value& cell, FilterOp op, const FilterValue& value,
                      bool case_insensitive);
// An SQL text literal: quoted, inner quotes doubled.
std::string QuoteText(std::string_view text);

}  // namespace mbtq::db
