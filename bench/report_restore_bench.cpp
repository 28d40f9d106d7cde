// Restoring a 20,000-row stamp-duty copy into the report window's core (the opening without
// prefill: protection, the period cells, the formula engine) against a bare load of the same
// file. Goal: within 1.3 times the bare load.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/bureau/shared_objects.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "core/workbook/book/report_book.h"
#include "report_program.h"

namespace {

using bench::Shared;
namespace fs = std::filesystem;
using namespace mbtq;

constexpr int kRows = 20000;

// A submitted copy with every data row of the main sheet filled, written once.
const fs::path& StampCopy() {
  static const fs::path file = [] {
    Shared();
    workbook::ReportBook book(nullptr, nullptr);
    if (!book.SetInfo(R"({"sbxmdm":"yhslfsycj","sbbddm":""})")) return fs::path();
    // Only copies below the saved folder are restored.
    const fs::path out = book.CopiesFolder() / "save.xlsx";
    sheet::Sheet& s = book.Book()->GetSheet(0);
    book.Book()->BeginBatch();
    for (int i = 0; i < kRows; ++i) {
      const int row = 7 + i;
      s.SetNumber(row, 0, i + 1);
      s.SetText(row, 1, "HT" + std::to_string(100000 + i));
      s.SetText(row, 2, "101110101|借款合同");
      s.SetText(row, 3, "00|按期申报");
      s.SetNumber(row, 4, 1);
      s.SetText(row, 5, "101110101|借款合同");
      s.SetText(row, 7, "2026-10-01");
      s.SetText(row, 8, "2026-12-31");
      s.SetText(row, 9, "2026-11-15");
      s.SetNumber(row, 10, 10000 + i);
      s.SetNumber(row, 13, 0.00005);
      s.SetText(row, 17, "杭州某某公司" + std::to_string(i));
    }
    book.Book()->EndBatch();
    std::string error;
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    if (!sheet::SaveXlsx(*book.Book(), out, &error)) return fs::path();
    return out;
  }();
  return file;
}

// Each run restores into a window that shows the freshly opened template, as the clerk's does;
// opening it and freeing the copies afterwards are outside the timing in both runs.
void BM_RestoreStampCopy(benchmark::State& state) {
  const fs::path& file = StampCopy();
  if (file.empty()) return state.SkipWithError("no copy");
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<workbook::ReportBook>(nullptr, nullptr);
    book->SetInfo(R"({"sbxmdm":"yhslfsycj","sbbddm":""})");
    state.ResumeTiming();
    if (!book->Restore(file)) state.SkipWithError("Restore");
    benchmark::DoNotOptimize(book->Book());
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
}

void BM_LoadStampCopy(benchmark::State& state) {
  const fs::path& file = StampCopy();
  if (file.empty()) return state.SkipWithError("no copy");
  for (auto _ : state) {
    std::string error;
    auto book = sheet::LoadXlsx(file, &error);
    if (!book) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(book.get());
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_LoadStampCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RestoreStampCopy)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
