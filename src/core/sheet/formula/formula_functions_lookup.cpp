// SUMIF, SUMIFS, COUNTIF, VLOOKUP.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sheet/formula/formula_criteria.h"
#include "core/sheet/formula/formula_function_families.h"

namespace mbtq::sheet {
namespace {

// How far from the top-left corner of `ranges` (all of the same size) a walk must go to
// see every stored cell of any of them; beyond that all of them are empty.
void WalkExtent(const Evaluator& ev, const std::vector<RefRange>& ranges, int* rows, int* cols) {
  *rows = 0;
  *cols = 0;
  for (const RefRange& r : ranges) {
    const RefRange used = ev.UsedPart(r);
    *rows = std::max(*rows, used.bottom - r.top + 1);
    *cols = std::max(*cols, used.right - r.left + 1);
  }
}

// Calls f(dr, dc) for each cell of `range` (offsets from its top-left) whose value matches.
// Cells that are empty are visited only when the criterion matches empty cells, and then
// only as far as `ranges` hold stored cells. Returns how many cells were looked at that way
// (0 when empty cells were not walked).
template <class F>
double WalkMatches(const Evaluator& ev, const RefRange& range, const Criterion& criterion,
                   const std::vector<RefRange>& ranges, F&& f) {
  if (!criterion.MatchesEmpty()) {
    ev.ForEachValue(range, [&](int row, int col, const Cell& c) {
      if (criterion.Matches(c.value())) f(row - range.top, col - range.left);
    });
    return 0;
  }
  int rows = 0;
  int cols = 0;
  WalkExtent(ev, ranges, &rows, &cols);
  rows = std::min(rows, range.rows());
  cols = std::min(cols, range.cols());
  if (rows <= 0 || cols <= 0) return 0;
  // Stored cells come row-major; the gaps between them are the empty cells.
  int next_r = 0;
  int next_c = 0;
  auto advance = [&] {
    if (++next_c == cols) next_c = 0, ++next_r;
  };
  auto empties_until = [&](int dr, int dc) {
    while (next_r < dr || (next_r == dr && next_c < dc)) {
      f(next_r, next_c);
      advance();
    }
  };
  const Sheet* sheet = ev.SheetAt(range.sheet);
  if (!sheet) return 0;
  const Range area{range.top, range.left, range.top + rows - 1, range.left + cols - 1};
  sheet->ForEachCellIn(area, [&](int row, int col, const Cell& c) {
    const int dr = row - range.top;
    const int dc = col - range.left;
    empties_until(dr, dc);
    if (criterion.Matches(c.value())) f(dr, dc);
    advance();
  });
  empties_until(rows, 0);
  return static_cast<double>(rows) * cols;
}

// A range argument (a value instead of a reference is #VALUE!).
bool RangeArg(CallArgs& args, size_t i, RefRange* range, Operand* error) {
  Operand arg = args.Get(i);
  if (arg.is_ref) {
    *range = arg.ref;
    return true;
  }
  *error = IsError(arg.value) ? arg.value : ErrorValue(kErrorValue);
  return false;
}

bool CriterionArg(CallArgs& args, size_t i, CellValue* criteria, Operand* error) {
  *criteria = args.Scalar(i);
  if (!IsError(*criteria)) return true;
  *error = *criteria;
  return false;
}

// SUMIF(range, criteria, [sum_range]): sum_range takes the size of range from its own
// top-left cell.
Operand SumIf(CallArgs& args) {
  RefRange range;
  CellValue criteria;
  Operand error;
  if (!RangeArg(args, 0, &range, &error) || !CriterionArg(args, 1, &criteria, &error)) {
    return error;
  }
  RefRange sum = range;
  if (!args.IsMissing(2)) {
    if (!RangeArg(args, 2, &sum, &error)) return error;
    sum.bottom = std::min(sum.top + range.rows(), kMaxRows) - 1;
    sum.right = std::min(sum.left + range.cols(), kMaxColumns) - 1;
  }
  const Evaluator& ev = args.evaluator();
  double total = 0;
  CellValue failure;
  WalkMatches(ev, range, Criterion(criteria), {range, sum}, [&](int dr, int dc) {
    if (IsError(failure)) return;
    const CellValue v = ev.ValueAt(sum.sheet, sum.top + dr, sum.left + dc);
    if (v.type == CellType::kNumber) total += v.number;
    if (IsError(v)) failure = v;
  });
  if (IsError(failure)) return failure;
  return NumberResult(total);
}

Operand CountIf(CallArgs& args) {
  RefRange range;
  CellValue criteria;
  Operand error;
  if (!RangeArg(args, 0, &range, &error) || !CriterionArg(args, 1, &criteria, &error)) {
    return error;
  }
  double count = 0;
  const Criterion criterion(criteria);
  const double walked =
      WalkMatches(args.evaluator(), range, criterion, {range}, [&](int, int) { ++count; });
  // Beyond the stored cells every cell is empty, and the criterion matches empty cells.
  if (criterion.MatchesEmpty()) count += static_cast<double>(range.rows()) * range.cols() - walked;
  return CellValue::Number(count);
}

// SUMIFS(sum_range, range1, criteria1, range2, criteria2, ...): all ranges of one size.
Operand SumIfs(CallArgs& args) {
  if (args.size() % 2 == 0) return ErrorValue(kErrorValue);
  RefRange sum;
  Operand error;
  if (!RangeArg(args, 0, &sum, &error)) return error;
  std::vector<RefRange> ranges{sum};
  std::vector<Criterion> criteria;
  for (size_t i = 1; i + 1 < args.size(); i += 2) {
    RefRange range;
    CellValue c;
    if (!RangeArg(args, i, &range, &error) || !CriterionArg(args, i + 1, &c, &error)) {
      return error;
    }
    if (range.rows() != sum.rows() || range.cols() != sum.cols()) return ErrorValue(kErrorValue);
    ranges.push_back(range);
    criteria.emplace_back(c);
  }
  const Evaluator& ev = args.evaluator();
  double total = 0;
  CellValue failure;
  WalkMatches(ev, ranges[1], criteria[0], ranges, [&](int dr, int dc) {
    if (IsError(failure)) return;
    for (size_t k = 1; k < criteria.size(); ++k) {
      const RefRange& r = ranges[k + 1];
      if (!criteria[k].Matches(ev.ValueAt(r.sheet, r.top + dr, r.left + dc))) return;
    }
    const CellValue v = ev.ValueAt(sum.sheet, sum.top + dr, sum.left + dc);
    if (v.type == CellType::kNumber) total += v.number;
    if (IsError(v)) failure = v;
  });
  if (IsError(failure)) return failure;
  return NumberResult(total);
}

bool SameKind(const CellValue& a, const Cell& b) {
  const auto kind = [](CellType t) {
    return t == CellType::kBoolean ? 2 : t == CellType::kText ? 1 : 0;
  };
  return kind(a.type) == kind(b.type) && b.type != CellType::kError && b.type != CellType::kEmpty;
}

// VLOOKUP(value, table, column, [approximate]): exact matching compares without regard to
// case and honours wildcards in text; approximate matching takes the last row of a sorted
// first column whose value is not above the one looked for.
Operand VLookup(CallArgs& args) {
  CellValue lookup = args.Scalar(0);
  if (IsError(lookup)) return lookup;
  RefRange table;
  double column = 0;
  Operand error;
  if (!RangeArg(args, 1, &table, &error) || !NumberArg(args, 2, &column, &error)) return error;
  column = std::trunc(column);
  if (column < 1) return ErrorValue(kErrorValue);
  if (column > table.cols()) return ErrorValue(kErrorRef);
  bool approximate = true;
  if (args.size() > 3) {
    CellValue e;
    if (!ToBoolean(args.Scalar(3), &approximate, &e)) return e;
  }
  if (lookup.type == CellType::kEmpty) return ErrorValue(kErrorNA);

  const Evaluator& ev = args.evaluator();
  const Sheet* sheet = ev.SheetAt(table.sheet);
  if (!sheet) return ErrorValue(kErrorRef);
  const bool wildcards =
      lookup.type == CellType::kText && lookup.text.find_first_of("*?~") != std::string::npos;
  int found = -1;
  bool done = false;
  sheet->ForEachCellIn(Range{table.top, table.left, table.bottom, table.left},
                       [&](int row, int, const Cell& c) {
                         if (done || !SameKind(lookup, c)) return;
                         if (!approximate) {
                           const bool equal = wildcards ? WildcardMatch(lookup.text, c.text)
                                                        : CompareValues(lookup, c.value()) == 0;
                           if (equal) found = row, done = true;
                           return;
                         }
                         if (CompareValues(c.value(), lookup) <= 0) {
                           found = row;
                         } else {
                           done = true;
                         }
                       });
  if (found < 0) return ErrorValue(kErrorNA);
  CellValue v = ev.ValueAt(table.sheet, found, table.left + static_cast<int>(column) - 1);
  if (v.type == CellType::kEmpty) return CellValue::Number(0);
  return v;
}

const FunctionInfo kFunctions[] = {
    {"SUMIF", 2, 3, SumIf},
    {"SUMIFS", 3, -1, SumIfs},
    {"COUNTIF", 2, 2, CountIf},
    {"VLOOKUP", 3, 4, VLookup},
};

}  // namespace

std::span<const FunctionInfo> LookupFunctions() { return kFunctions; }

}  // namespace mbtq::sheet
