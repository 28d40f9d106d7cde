// Opening the stamp-duty workbook in the report window's core (template, configuration, code
// datasets, prefill of the recognised items) against a bare load of the same template file.
// Counters: "retained_bytes" is the heap the opened workbook keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "core/bureau/shared_objects.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/workbook/book/report_book.h"
#include "report_program.h"

namespace {

using bench::Shared;
namespace fs = std::filesystem;
using namespace mbtq;

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_OpenAndPrefillStampWorkbook(benchmark::State& state) {
  Shared();
  size_t retained = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    workbook::ReportBook book(nullptr, nullptr);
    if (!book.SetInfo(R"({"sbxmdm":"yhslfsycj","sbbddm":""})")) state.SkipWithError("SetInfo");
    retained = HeapInUse() - before;
    benchmark::DoNotOptimize(book.Book());
  }
  state.counters["retained_bytes"] = static_cast<double>(retained);
}

// The launcher reuses a window of the class: the configuration files are already read.
void BM_ReopenStampWorkbookInTheSameWindow(benchmark::State& state) {
  Shared();
  workbook::ReportBook book(nullptr, nullptr);
  book.SetInfo(R"({"sbxmdm":"yhslfsycj","sbbddm":""})");
  for (auto _ : state) {
    if (!book.SetInfo(R"({"sbxmdm":"yhslfsycj","sbbddm":""})")) state.SkipWithError("SetInfo");
    benchmark::DoNotOptimize(book.Book());
  }
}

void BM_LoadStampTemplate(benchmark::State& state) {
  const fs::path file = Shared().dir / "template" / "印花税税源信息采集.xlsx";
  size_t retained = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    std::string error;
    auto book = sheet::LoadXlsx(file, &error);
    if (!book) state.SkipWithError(error.c_str());
    retained = HeapInUse() - before;
    benchmark::DoNotOptimize(book.get());
  }
  state.counters["retained_bytes"] = static_cast<double>(retained);
}

BENCHMARK(BM_LoadStampTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPrefillStampWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReopenStampWorkbookInTheSameWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
