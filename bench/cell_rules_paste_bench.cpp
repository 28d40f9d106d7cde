// Pasting 2,000 rows × 20 columns into the stamp-duty sheet: the paste with the cell-change
// rules running for every pasted cell against the same paste with the rules detached. The
// last line prints the ratio of the two (goal: at most 10).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/bureau/shared_objects.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/rules/cell_rules.h"
#include "report_program.h"

namespace {

using namespace mbtq;

constexpr int kRows = 2000;
constexpr int kCols = 20;

// The stamp-duty workbook of the shared benchmark program folder.
struct Program {
  Program() {
    bench::Shared();
    book = std::make_unique<workbook::ReportBook>(nullptr, nullptr);
    book->SetInfo(R"({"sbxmdm":"yhslfsycj","sbbddm":""})");
    first = book->DataFirstRow("印花税税源信息采集表", 8) - 1;
    rows = PasteRows();
  }

  // What a clerk copies from another workbook: complete rows, 序号 1..2000.
  static std::vector<std::vector<std::string>> PasteRows() {
    const char* items[] = {"101110101|借款合同", "101110103|融资租赁合同", "101110105|承揽合同",
                           "101110108|运输合同"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < kRows; ++i) {
      const std::string n = std::to_string(i + 1);
      rows.push_back({n,
                      "PZ" + n,
                      "合同" + n,
                      "00|按期申报",
                      "1",
                      items[i % 4],
                      "",
                      "2026-10-01",
                      "2026-12-31",
                      "2026-11-05",
                      std::to_string(1000 + i),
                      "",
                      "",
                      "",
                      "",
                      "",
                      "0",
                      "对方" + n,
                      "91330106MA27XK3L5D",
                      std::to_string(1000 + i)});
    }
    return rows;
  }

  std::unique_ptr<workbook::ReportBook> book;
  int first = 7;
  std::vector<std::vector<std::string>> rows;
};

Program& Shared() {
  static Program program;
  return program;
}

class NoWindow : public workbook::RulesHost {
 public:
  void DetachDataChanged() override {}
  void AttachDataChanged() override {}
  void SelectCell(int, int) override {}
};

// One paste as the spreadsheet makes it: every cell written in one batch.
void Paste(Program& p) {
  sheet::Workbook& book = *p.book->Book();
  sheet::Sheet& sheet = book.GetSheet(0);
  book.BeginBatch();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::string& text = p.rows[r][c];
      if (text.empty())
        sheet.ClearCell(p.first + r, c);
      else
        sheet.SetText(p.first + r, c, text);
    }
  book.EndBatch();
}

void Run(benchmark::State& state, bool rules_attached) {
  Program& p = Shared();
  NoWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    p.book->Reset();
    workbook::CellRules rules(*p.book, &window, nullptr);
    state.ResumeTiming();
    Paste(p);
    if (rules_attached) rules.RunRect({p.first, 0, p.first + kRows - 1, kCols - 1});
    benchmark::DoNotOptimize(p.book->Book());
  }
}

void BM_PasteRulesDetached(benchmark::State& state) { Run(state, false); }
void BM_PasteWithRules(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_PasteRulesDetached)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PasteWithRules)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps each benchmark's mean real time per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double with = reporter.times["BM_PasteWithRules"];
  const double without = reporter.times["BM_PasteRulesDetached"];
  if (with > 0 && without > 0) std::printf("rules / detached: %.2fx\n", with / without);
  benchmark::Shutdown();
  return 0;
}
