/*
 * Keeps a parsed copy of every workbook formula, keyed by packed cell address, and keeps cached
 * cell values current. Impl holds the entries, a DependencyTracker rebuilt lazily and a count of
 * stale registrations. Changed rereads edited formulas, asks the tracker for dependents, and hands
 * the candidates to Recalculate. Recalculate orders them through calc_order, evaluates them and
 * writes back only differing values. Row moves rekey the entries, shift references, print the
 * texts back into the cells and recalculate everything.
 */
#include "core/sheet/formula/calc_engine.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/sheet/formula/calc_dependencies.h"
#include "core/sheet/formula/calc_order.h"
#include "core/sheet/formula/formula_ast.h"
#include "core/sheet/formula/formula_eval.h"
#include "core/sheet/formula/formula_functions.h"
#include "core/sheet/formula/formula_parser.h"
#include "core/sheet/formula/formula_printer.h"
#include "core/sheet/formula/formula_references.h"

namespace mbtq::sheet {
namespace {

// Rows need 20 bits, columns 14.
uint64_t Key(int sheet, int row, int col) {
  // Bits 0-13 hold the column, 14-33 the row and 34 upward the sheet. Sheet 1, row 2, col 3 packs
  // to 17179901955, and sorted keys run sheet by sheet in row-major order.
  return (static_cast<uint64_t>(sheet) << 34) | (static_cast<uint64_t>(row) << 14) |
         static_cast<uint64_t>(col);
}
uint64_t Key(const CellRef& c) { return Key(c.sheet, c.row, c.col); }
// Unpacks Key with the same bit widths.
CellRef FromKey(uint64_t key) {
  return {static_cast<int>(key >> 34), static_cast<int>((key >> 14) & 0xFFFFF),
          static_cast<int>(key & 0x3FFF)};
}

// One formula cell as last read; its refs are what was registered in the tracker for it.
struct Entry {
  FormulaNode root;
  std::string text;            // the formula text the tree was read from
  std::vector<RefRange> refs;  // what it refers to
  bool parsed = false;         // false: the text is no formula we can read
  bool is_volatile = false;
};

// Searches the whole tree, so a volatile call nested inside arguments marks the formula.
bool HasVolatileCall(const FormulaNode& node) {
  if (node.kind == NodeKind::kCall && node.function && node.function->is_volatile) return true;
  return std::any_of(node.args.begin(), node.args.end(), HasVolatileCall);
}

// An unreadable formula keeps no references and never listens to anything.
void CollectRefs(Entry& e) {
  e.refs.clear();
  if (!e.parsed) return;
  ForEachReference(e.root, [&](const RefRange& r) { e.refs.push_back(r); });
  e.is_volatile = HasVolatileCall(e.root);
}

// Comparing the cached value first avoids writing identical values back.
bool SameValue(const Cell& c, const CellValue& v) {
  return c.type == v.type && c.number == v.number && c.text == v.text;
}

}  // namespace

struct CalcEngine::Impl {
  Impl(Workbook& b, base::Clock c) : book(b), clock(std::move(c)) {}

  Workbook& book;
  base::Clock clock;
  // Keyed by Key(); holds only cells that had a formula when last seen.
  std::unordered_map<uint64_t, Entry> formulas;
  std::unique_ptr<DependencyTracker> tracker;  // nullptr: rebuilt when next needed
  size_t stale = 0;      // registrations left behind by formulas changed since it was built
  int sheet_count = -1;  // sheets when formulas were read; -1: not yet
  // Counts Evaluate calls over the engine's lifetime.
  size_t evaluations = 0;

  // Sheet captions are turned into indices here, which is why a change in sheet count forces Load.
  void Read(Entry& e, const std::string& text, int sheet) {
    e = Entry();
    e.text = text;
    std::string error;
    e.parsed = ParseFormula(
        text, sheet, [this](std::string_view caption) { return book.SheetIndex(caption); }, &e.root,
        &error);
    CollectRefs(e);
  }

  // Rereads every formula cell of every sheet and drops the tracker, so the tracker is rebuilt
  // from the new entries.
  void Load() {
    formulas.clear();
    tracker.reset();
    sheet_count = book.SheetCount();
    for (int s = 0; s < sheet_count; ++s) {
      const Sheet& sheet = book.GetSheet(s);
      sheet.ForEachCell([&](int row, int col, const Cell& c) {
        if (c.HasFormula()) Read(formulas[Key(s, row, col)], c.formula, s);
      });
    }
  }

  // Sheet names are resolved when formulas are read, so a new sheet means reading again.
  void EnsureLoaded() {
    if (sheet_count != book.SheetCount()) Load();
  }

  // A rebuild registers only current entries, so the stale count restarts at 0.
  DependencyTracker& Tracker() {
    if (!tracker) {
      tracker = std::make_unique<DependencyTracker>();
      stale = 0;
      // The tracker's R-tree fills fastest in row-major order.
      std::vector<uint64_t> keys;
      keys.reserve(formulas.size());
      for (const auto& [key, e] : formulas) keys.push_back(key);
      std::sort(keys.begin(), keys.end());
      for (uint64_t key : keys) {
        // The key comes from `formulas`, so operator[] finds the existing entry.
        const Entry& e = formulas[key];
        tracker->Add(FromKey(key), e.refs, e.is_volatile);
      }
    }
    return *tracker;
  }

  // Addresses outside the sheets or the limits are ignored. A changed formula adds new
  // registrations while the old ones stay behind and are counted in `stale`.
  void Changed(const std::vector<CellRef>& all) {
    EnsureLoaded();
    std::vector<CellRef> changed;
    changed.reserve(all.size());
    for (const CellRef& c : all) {
      if (c.sheet >= 0 && c.sheet < book.SheetCount() && c.row >= 0 && c.row < kMaxRows &&
          c.col >= 0 && c.col < kMaxColumns) {
        changed.push_back(c);
      }
    }
    DependencyTracker& deps = Tracker();
    std::vector<uint64_t> candidates;
    std::vector<uint64_t> seeds;  // edited formula cells: recalculated whatever they refer to
    for (const CellRef& c : changed) {
      const Cell* cell = book.GetSheet(c.sheet).Find(c.row, c.col);
      const uint64_t key = Key(c);
      auto it = formulas.find(key);
      if (cell && cell->HasFormula()) {
        // An unchanged text keeps its registrations; only edited texts are reread and added.
        if (it == formulas.end() || it->second.text != cell->formula) {
          if (it != formulas.end()) stale += it->second.refs.size();
          Entry& e = formulas[key];
          Read(e, cell->formula, c.sheet);
          deps.Add(c, e.refs, e.is_volatile);
        }
        // Every formula cell in the edit set is a seed, whether or not its text changed.
        seeds.push_back(key);
      } else if (it != formulas.end()) {
        // A cell that lost its formula leaves its registrations behind as stale.
        stale += it->second.refs.size();
        formulas.erase(it);
      }
    }
    // Candidates can include stale listeners; Recalculate keeps only seeds and current dependents.
    for (const CellRef& d : deps.Dependents(changed)) candidates.push_back(Key(d));
    candidates.insert(candidates.end(), seeds.begin(), seeds.end());
    // Sorted for the binary_search in Recalculate.
    std::sort(seeds.begin(), seeds.end());
    Recalculate(std::move(candidates), &seeds, &changed);
    // Old registrations only cost time: drop them once they outnumber a quarter of the rest.
    if (stale > 1000 + formulas.size() / 4) tracker.reset();
  }

  void RecalculateEverything() {
    std::vector<uint64_t> keys;
    keys.reserve(formulas.size());
    for (const auto& [key, e] : formulas) keys.push_back(key);
    Recalculate(std::move(keys), nullptr, nullptr);
  }

  // Evaluates `keys` in dependency order. With `changed`, the keys are candidates: only
  // `seeds` and the cells that depend on a changed cell now are evaluated.
  void Recalculate(std::vector<uint64_t> keys, const std::vector<uint64_t>* seeds,
                   const std::vector<CellRef>* changed) {
    // Duplicates are removed here, because a seed can also come back as a dependent.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<Entry*> entries;
    std::vector<CalcNode> nodes;
    entries.reserve(keys.size());
    nodes.reserve(keys.size());
    for (uint64_t key : keys) {
      auto it = formulas.find(key);
      // Keys of erased formulas, left by stale registrations, are skipped.
      if (it == formulas.end()) continue;
      const CellRef c = FromKey(key);
      // Volatile formulas are always seeds.
      const bool seed = it->second.is_volatile ||
                        (seeds && std::binary_search(seeds->begin(), seeds->end(), key));
      entries.push_back(&it->second);
      nodes.push_back({c.sheet, c.row, c.col, &it->second.refs, seed});
    }
    if (nodes.empty()) return;
    // OrderAffected gets the changed cells and narrows the candidates; without them, every node is
    // ordered.
    const std::vector<CalcStep> order =
        changed ? OrderAffected(nodes, *changed) : OrderForEvaluation(nodes);

    Evaluator evaluator(book, clock);
    Batch batch(book);
    for (const CalcStep& step : order) {
      const CalcNode& n = nodes[step.node];
      const Entry& e = *entries[step.node];
      CellValue value;
      // Cells on a cycle get the kErrorValue error, and unreadable formulas get kErrorName, both
      // without evaluation.
      if (step.circular) {
        value = ErrorValue(kErrorValue);
      } else if (!e.parsed) {
        value = ErrorValue(kErrorName);
      } else {
        value = evaluator.Evaluate(e.root, n.sheet, n.row, n.col);
        ++evaluations;
      }
      Sheet& sheet = book.GetSheet(n.sheet);
      const Cell* cell = sheet.Find(n.row, n.col);
      // Equal values are not written back.
      if (cell && SameValue(*cell, value)) continue;
      sheet.SetCachedValue(n.row, n.col, std::move(value));
    }
  }

  // Cells have moved already: formula trees follow their cells, then every reference into
  // the sheet is moved and the changed texts are written back.
  void MoveRows(int sheet, int at, int count, bool insert) {
    // When the sheet count changed, Load rereads everything from the already-moved cells.
    // Otherwise entries are rekeyed. Inserting 2 rows at 5 moves a formula at row 7 to 9. Deleting
    // 2 rows at 5 drops rows 5 and 6 and moves row 9 to 7.
    if (count <= 0) return;
    if (sheet_count != book.SheetCount()) {
      Load();
    } else {
      std::unordered_map<uint64_t, Entry> moved;
      moved.reserve(formulas.size());
      for (auto& [key, e] : formulas) {
        CellRef c = FromKey(key);
        if (c.sheet == sheet && c.row >= at) {
          if (insert) {
            c.row += count;
            // Formulas pushed past the last row are dropped.
            if (c.row >= kMaxRows) continue;
          } else if (c.row < at + count) {
            continue;
          } else {
            c.row -= count;
          }
        }
        const Cell* cell = book.GetSheet(c.sheet).Find(c.row, c.col);
        if (!cell || !cell->HasFormula()) continue;
        Entry& target = moved[Key(c)];
        // An entry moves with its cell only if the cell still holds the same text; otherwise the
        // cell is reread.
        if (cell->formula == e.text) {
          target = std::move(e);
        } else {
          Read(target, cell->formula, c.sheet);
        }
      }
      formulas = std::move(moved);
    }
    // Reference shifting runs after the rekey on every parsed formula, on any sheet, that refers
    // into the moved sheet. Changed trees are printed back into their cells.
    for (auto& [key, e] : formulas) {
      if (!e.parsed) continue;
      const bool changed = insert ? InsertRowsInFormula(&e.root, sheet, at, count)
                                  : DeleteRowsInFormula(&e.root, sheet, at, count);
      if (!changed) continue;
      const CellRef c = FromKey(key);
      e.text = PrintFormula(e.root);
      book.GetSheet(c.sheet).At(c.row, c.col).formula = e.text;
      CollectRefs(e);
    }
    // Every key may have moved, so the tracker is dropped and rebuilt on the next Changed call.
    tracker.reset();
    RecalculateEverything();
  }
};

CalcEngine::CalcEngine(Workbook& book, base::Clock clock)
    : impl_(std::make_unique<Impl>(book, std::move(clock))) {
  // Registers the engine as the workbook's calculator.
  book.SetCalculator(this);
}

CalcEngine::~CalcEngine() {
  // Unregisters only if no other calculator has replaced this one.
  if (impl_->book.calculator() == this) impl_->book.SetCalculator(nullptr);
}

void CalcEngine::CellsChanged(const std::vector<CellRef>& changed) { impl_->Changed(changed); }

void CalcEngine::RowsInserted(int sheet, int at, int count) {
  impl_->MoveRows(sheet, at, count, true);
}

void CalcEngine::RowsDeleted(int sheet, int at, int count) {
  impl_->MoveRows(sheet, at, count, false);
}

void CalcEngine::RecalculateAll() {
  impl_->EnsureLoaded();
  impl_->RecalculateEverything();
}

size_t CalcEngine::evaluation_count() const { return impl_->evaluations; }

// Uses a throwaway Impl with no tracker. It reads only the listed formula cells, skipping bad
// sheets and non-formula cells, evaluates them in dependency order, and returns how many were
// evaluated.
size_t CalcEngine::CalculateUncached(Workbook& book, const std::vector<CellRef>& cells,
                                     base::Clock clock) {
  if (cells.empty()) return 0;
  Impl impl(book, std::move(clock));
  std::vector<uint64_t> keys;
  keys.reserve(cells.size());
  for (const CellRef& c : cells) {
    if (c.sheet < 0 || c.sheet >= book.SheetCount()) continue;
    const Cell* cell = book.GetSheet(c.sheet).Find(c.row, c.col);
    if (!cell || !cell->HasFormula()) continue;
    impl.Read(impl.formulas[Key(c)], cell->formula, c.sheet);
    keys.push_back(Key(c));
  }
  impl.Recalculate(std::move(keys), nullptr, nullptr);
  return impl.evaluations;
}

// Builds a CalcEngine, which registers itself with `book` as its calculator.
std::unique_ptr<Calculator> MakeCalculator(Workbook& book) {
  return std::make_unique<CalcEngine>(book);
}

}  // namespace mbtq::sheet
