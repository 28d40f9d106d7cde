// Formula engine speed on 20,000 formula rows, each K(r) = SUM(A(r):J(r))*$M$1 over ten
// numbers, against two peers in the same process: libixion's own document model (parses
// and evaluates the same formulas) and a hand-written loop that computes the same sums on
// the same workbook without any formula machinery (the floor for this model).
#include <benchmark/benchmark.h>

#include <ixion/document.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/sheet/formula/calc_engine.h"
#include "core/sheet/workbook.h"

namespace {

using mbtq::sheet::Batch;
using mbtq::sheet::CalcEngine;
using mbtq::sheet::Cell;
using mbtq::sheet::CellValue;
using mbtq::sheet::Sheet;
using mbtq::sheet::Workbook;

constexpr int kRows = 20000;
constexpr int kNumbers = 10;    // columns A..J
constexpr int kResultCol = 10;  // K
constexpr int kFactorRow = 0;
constexpr int kFactorCol = 12;  // M1

double Number(int row, int col) { return (row * 7 + col * 13) % 101 + 0.25; }

std::string FormulaText(int row) {
  const std::string r = std::to_string(row + 1);
  return "SUM(A" + r + ":J" + r + ")*$M$1";
}

std::unique_ptr<Workbook> MakeBook() {
  auto book = std::make_unique<Workbook>();
  Sheet* s = book->AddSheet("Sheet1");
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kNumbers; ++c) s->SetNumber(r, c, Number(r, c));
    s->SetFormula(r, kResultCol, FormulaText(r));
  }
  s->SetNumber(kFactorRow, kFactorCol, 1.5);
  return book;
}

void CheckResult(benchmark::State& state, const Workbook& book, double factor) {
  const Cell* c = book.GetSheet(0).Find(kRows - 1, kResultCol);
  double expected = 0;
  for (int col = 0; col < kNumbers; ++col) expected += Number(kRows - 1, col);
  if (!c || std::fabs(c->number - expected * factor) > 1e-9) state.SkipWithError("wrong result");
}

// M1 changed behind the engine's back, then every formula evaluated again from its cached
// tree; all 20,000 results change and are stored.
void BM_OursFullRecalculation(benchmark::State& state) {
  auto book = MakeBook();
  CalcEngine engine(*book);
  engine.RecalculateAll();
  Sheet& s = book->GetSheet(0);
  double factor = 1.5;
  for (auto _ : state) {
    factor = factor == 1.5 ? 2.5 : 1.5;
    s.At(kFactorRow, kFactorCol).number = factor;
    engine.RecalculateAll();
  }
  CheckResult(state, *book, factor);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OursFullRecalculation)->Unit(benchmark::kMillisecond);

// M1 changes: 20,000 dependents found through the tracker, ordered and evaluated.
void BM_OursEditWith20000Dependents(benchmark::State& state) {
  auto book = MakeBook();
  CalcEngine engine(*book);
  engine.RecalculateAll();
  engine.CellsChanged({});  // builds the dependency tracker once
  Sheet& s = book->GetSheet(0);
  double factor = 1.5;
  for (auto _ : state) {
    factor = factor == 1.5 ? 2.5 : 1.5;
    s.SetNumber(kFactorRow, kFactorCol, factor);
  }
  CheckResult(state, *book, factor);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OursEditWith20000Dependents)->Unit(benchmark::kMillisecond);

// Reading every formula text, registering its dependencies and calculating: what opening a
// workbook costs the engine.
void BM_OursParseRegisterAndCalculate(benchmark::State& state) {
  auto book = MakeBook();
  for (auto _ : state) {
    CalcEngine engine(*book);
    engine.CellsChanged({});
    engine.RecalculateAll();
  }
  CheckResult(state, *book, 1.5);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OursParseRegisterAndCalculate)->Unit(benchmark::kMillisecond);

// Peer: the same sums by a plain loop over the same cells (M1 changed the same way), results
// stored the same way.
void BM_PeerHandWrittenLoop(benchmark::State& state) {
  auto book = MakeBook();
  Sheet& s = book->GetSheet(0);
  double factor = 1.5;
  for (auto _ : state) {
    factor = factor == 1.5 ? 2.5 : 1.5;
    s.At(kFactorRow, kFactorCol).number = factor;
    Batch batch(*book);
    for (int r = 0; r < kRows; ++r) {
      double sum = 0;
      s.ForEachCellIn(mbtq::sheet::Range{r, 0, r, kNumbers - 1}, [&](int, int, const Cell& c) {
        if (c.type == mbtq::sheet::CellType::kNumber) sum += c.number;
      });
      const double m1 = s.Find(kFactorRow, kFactorCol)->number;
      s.SetCachedValue(r, kResultCol, CellValue::Number(sum * m1));
    }
  }
  CheckResult(state, *book, factor);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PeerHandWrittenLoop)->Unit(benchmark::kMillisecond);

std::unique_ptr<ixion::document> MakeIxionDocument() {
  auto doc = std::make_unique<ixion::document>();
  doc->append_sheet("Sheet1");
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kNumbers; ++c) {
      doc->set_numeric_cell(ixion::abs_address_t(0, r, c), Number(r, c));
    }
  }
  doc->set_numeric_cell(ixion::abs_address_t(0, kFactorRow, kFactorCol), 1.5);
  return doc;
}

void CheckIxion(benchmark::State& state, const ixion::document& doc, double factor) {
  double expected = 0;
  for (int col = 0; col < kNumbers; ++col) expected += Number(kRows - 1, col);
  const double got = doc.get_numeric_value(ixion::abs_address_t(0, kRows - 1, kResultCol));
  if (std::fabs(got - expected * factor) > 1e-9) state.SkipWithError("ixion: wrong result");
}

// Peer: libixion parses, registers and calculates the same 20,000 formulas. Each round gets
// a fresh document (built outside the timing): setting formulas over existing ones again and
// again trips an assertion in libixion 0.17's dependency R-tree.
void BM_PeerIxionParseRegisterAndCalculate(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int r = 0; r < kRows; ++r) texts.push_back(FormulaText(r));
  std::unique_ptr<ixion::document> doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc.reset();
    doc = MakeIxionDocument();
    state.ResumeTiming();
    for (int r = 0; r < kRows; ++r) {
      doc->set_formula_cell(ixion::abs_address_t(0, r, kResultCol), texts[r]);
    }
    doc->calculate(0);
  }
  CheckIxion(state, *doc, 1.5);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PeerIxionParseRegisterAndCalculate)->Unit(benchmark::kMillisecond);

// Peer: libixion recalculates the 20,000 dependents of M1.
void BM_PeerIxionEditWith20000Dependents(benchmark::State& state) {
  auto doc = MakeIxionDocument();
  for (int r = 0; r < kRows; ++r) {
    doc->set_formula_cell(ixion::abs_address_t(0, r, kResultCol), FormulaText(r));
  }
  doc->calculate(0);
  double factor = 1.5;
  for (auto _ : state) {
    factor = factor == 1.5 ? 2.5 : 1.5;
    doc->set_numeric_cell(ixion::abs_address_t(0, kFactorRow, kFactorCol), factor);
    doc->calculate(0);
  }
  CheckIxion(state, *doc, factor);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PeerIxionEditWith20000Dependents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
