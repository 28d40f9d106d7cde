// Paint time of one screen after a jump to the last row of a 20,000-row workbook, for the
// spreadsheet view and for its peer, a QTableWidget holding the same texts; and the memory
// each adds beyond the data it shows (heap in use, measured with mallinfo2).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/sheet/workbook.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace {

using mbtq::gui::SpreadsheetView;
namespace sheet = mbtq::sheet;

constexpr int kRows = 20000;
constexpr int kCols = 20;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// Counts both arena blocks in use (uordblks) and mmap-served blocks (hblkhd), so large allocations
// are included in every delta.
size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A stamp-duty-like sheet: two frozen heading rows, bordered data rows with amounts,
// codes and Chinese names, unlocked input columns and a grey locked one, protected.
std::shared_ptr<sheet::Workbook> MakeBook() {
  auto book = std::make_shared<sheet::Workbook>();
  sheet::Sheet& s = *book->AddSheet("Sheet1");
  sheet::StyleTable& styles = book->styles();
  sheet::Style base;
  sheet::BorderSide thin{"thin", sheet::Color::Rgb(0)};
  base.border.left = base.border.right = base.border.top = base.border.bottom = thin;
  base.locked = false;
  // All four styles start from the unlocked, thin-bordered base. amount adds number format 4; grey
  // takes amount and locks and fills it; heading bolds, centres, fills and locks.
  const uint32_t input = styles.Intern(base);
  const uint32_t amount = styles.Derive(input, [](sheet::Style& st) { st.num_fmt_id = 4; });
  const uint32_t grey = styles.Derive(amount, [](sheet::Style& st) {
    st.locked = true;
    st.fill = sheet::Fill::Solid(0xD9D9D9);
  });
  const uint32_t heading = styles.Derive(input, [](sheet::Style& st) {
    st.font.bold = true;
    st.alignment.horizontal = "center";
    st.fill = sheet::Fill::Solid(0xDDEBF7);
    st.locked = true;
  });
  sheet::Batch batch(*book);
  for (int c = 0; c < kCols; ++c) {
    s.SetText(0, c, "Column group " + std::to_string(c / 4));
    s.SetText(1, c, "Heading " + std::to_string(c));
    s.SetStyle(0, c, heading);
    s.SetStyle(1, c, heading);
    // Column 2 is 24.7 wide and the rest 12.7; the first two arguments give a range of one column.
    s.SetColumnWidth(c, c, c == 2 ? 24.7 : 12.7);
  }
  // Row 0 is merged in blocks of four, giving five merges across 20 columns, each under its
  // "Column group" title.
  for (int c = 0; c < kCols; c += 4) s.AddMerge({0, c, 0, c + 3});
  const char* names[] = {"借款合同", "财产租赁合同", "买卖合同", "营业账簿"};
  for (int r = 2; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      // The pattern repeats every five columns. In row 2, column 0 gets 1, column 3 gets 1000.5 *
      // 2 + 3 = 2004, and column 4 gets the grey 0.001.
      switch (c % 5) {
        case 0:
          s.SetNumber(r, c, r - 1);
          s.SetStyle(r, c, input);
          break;
        case 1:
          s.SetText(r, c, "00|按期申报");
          s.SetStyle(r, c, input);
          break;
        case 2:
          s.SetText(r, c, names[(r + c) % 4]);
          s.SetStyle(r, c, input);
          break;
        case 3:
          s.SetNumber(r, c, 1000.5 * r + c);
          s.SetStyle(r, c, amount);
          break;
        default:
          s.SetNumber(r, c, 0.0005 * r);
          s.SetStyle(r, c, grey);
          break;
      }
    }
  }
  // The two heading rows stay frozen, and the scrolled area starts at row 2.
  sheet::Pane pane;
  pane.frozen_rows = 2;
  pane.top_row = 2;
  s.SetPane(pane);
  sheet::SheetProtection protection;
  protection.enabled = true;
  s.SetProtection(protection);
  return book;
}

// The workbook, the two widgets showing it, and the heap each of them added when Build made it.
struct Subjects {
  std::shared_ptr<sheet::Workbook> book;
  std::unique_ptr<SpreadsheetView> view;
  std::unique_ptr<QTableWidget> table;
  size_t model_bytes = 0;
  size_t view_bytes = 0;
  size_t table_bytes = 0;
};

// Benchmark functions receive only their State, so main points this at its Subjects before running
// them.
Subjects* subjects = nullptr;

// Font databases and glyph caches are filled once per process; neither subject pays for them.
void WarmUp() {
  // Runs before Build so that the one-time font and glyph costs land in neither view_bytes nor
  // table_bytes.
  auto book = std::make_shared<sheet::Workbook>();
  book->AddSheet("w")->SetText(0, 0, "借款合同 1,234.50");
  SpreadsheetView view;
  view.SetWorkbook(book);
  view.resize(300, 200);
  view.show();
  view.viewport()->repaint();
  QTableWidget table(3, 3);
  table.setItem(0, 0, new QTableWidgetItem(QString::fromUtf8("借款合同 1,234.50")));
  table.resize(300, 200);
  table.show();
  table.viewport()->repaint();
  QApplication::processEvents();
}

// Heap is sampled around each stage in turn. model_bytes holds the workbook alone, while
// view_bytes and table_bytes hold only what each widget adds to it. Each widget is shown at the
// last row before its sample is taken.
void Build(Subjects& s) {
  size_t before = HeapInUse();
  s.book = MakeBook();
  s.model_bytes = HeapInUse() - before;

  before = HeapInUse();
  s.view = std::make_unique<SpreadsheetView>();
  s.view->resize(kWidth, kHeight);
  s.view->SetWorkbook(s.book);
  s.view->show();
  s.view->SetActiveCell(kRows - 1, 0);
  s.view->viewport()->repaint();
  QApplication::processEvents();
  s.view_bytes = HeapInUse() - before;

  // The peer holds the texts as shown (it has no model of its own to read from).
  before = HeapInUse();
  // 400,000 items, one per cell, holding the sheet's display texts.
  const sheet::Sheet& sh = s.book->GetSheet(0);
  s.table = std::make_unique<QTableWidget>(kRows, kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      s.table->setItem(r, c, new QTableWidgetItem(QString::fromStdString(sh.DisplayText(r, c))));
  s.table->resize(kWidth, kHeight);
  s.table->show();
  s.table->scrollToBottom();
  s.table->viewport()->repaint();
  QApplication::processEvents();
  s.table_bytes = HeapInUse() - before;
}

// The jump back to row 2 and its repaint are untimed; only the jump to the last row and the
// repaint of that screen are measured.
void BM_SpreadsheetViewPaintAfterJump(benchmark::State& state) {
  SpreadsheetView& view = *subjects->view;
  for (auto _ : state) {
    state.PauseTiming();
    view.SetActiveCell(2, 0);
    view.viewport()->repaint();
    state.ResumeTiming();
    view.SetActiveCell(kRows - 1, 0);
    view.viewport()->repaint();
  }
}
BENCHMARK(BM_SpreadsheetViewPaintAfterJump)->Unit(benchmark::kMicrosecond);

void BM_TableWidgetPaintAfterJump(benchmark::State& state) {
  QTableWidget& table = *subjects->table;
  for (auto _ : state) {
    state.PauseTiming();
    // The table holds the heading rows as ordinary items, so it returns to row 0 rather than row
    // 2.
    table.setCurrentCell(0, 0);
    table.viewport()->repaint();
    state.ResumeTiming();
    table.setCurrentCell(kRows - 1, 0);
    table.viewport()->repaint();
  }
}
BENCHMARK(BM_TableWidgetPaintAfterJump)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's mean time so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Iteration runs are recorded until a median aggregate with the same name arrives. That median
  // then overwrites them, and later plain runs of that name are ignored.
  void ReportRuns(const std::vector<Run>& runs) override {
    // The median of repetitions when there are any, else the single run.
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      if (!median && medians.count(run.run_name.function_name)) continue;
      if (median) medians.insert(run.run_name.function_name);
      times[run.run_name.function_name] = run.GetAdjustedRealTime();
      cpu_times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Keyed by function name; the benchmarks' unit is microseconds, which is the unit the adjusted
  // times are given in.
  std::map<std::string, double> times;  // microseconds
  std::map<std::string, double> cpu_times;
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  // Defaults to the offscreen platform so the run needs no display; a value that is already set is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The warm-up and Build come after QApplication, because widgets need it to exist.
  WarmUp();
  Subjects s;
  subjects = &s;
  Build(s);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // operator[] gives 0 for a benchmark that was filtered out, and the ratio checks below skip that
  // case.
  const double view_us = reporter.times["BM_SpreadsheetViewPaintAfterJump"];
  const double table_us = reporter.times["BM_TableWidgetPaintAfterJump"];
  std::printf("\n%d rows x %d columns, %dx%d pixels\n", kRows, kCols, kWidth, kHeight);
  std::printf("paint after a jump to the last row: view %.0f us, QTableWidget %.0f us", view_us,
              table_us);
  if (table_us > 0) std::printf(", ratio view/peer %.2f", view_us / table_us);
  const double view_cpu = reporter.cpu_times["BM_SpreadsheetViewPaintAfterJump"];
  const double table_cpu = reporter.cpu_times["BM_TableWidgetPaintAfterJump"];
  std::printf("\n  CPU time: view %.0f us, QTableWidget %.0f us", view_cpu, table_cpu);
  if (table_cpu > 0) std::printf(", ratio view/peer %.2f", view_cpu / table_cpu);
  std::printf("\nmodel (sheet::Workbook): %.1f MB\n", s.model_bytes / 1048576.0);
  // Both windows hold a backing store of the window's size; it is shown apart.
  const double store = kWidth * kHeight * 4 / 1024.0;
  std::printf("window backing store (each): %.1f KB\n", store);
  std::printf("view beyond the model: %.1f KB (its own caches: %.1f KB)\n", s.view_bytes / 1024.0,
              s.view->ViewBytes() / 1024.0);
  std::printf("QTableWidget with the same texts: %.1f MB; ratio view/peer %.4f\n",
              s.table_bytes / 1048576.0,
              s.table_bytes ? static_cast<double>(s.view_bytes) / s.table_bytes : 0.0);
  // Subtracts one backing store from each subject's heap delta before taking the ratio.
  const double view_kb = s.view_bytes / 1024.0 - store, table_kb = s.table_bytes / 1024.0 - store;
  std::printf("without the backing stores: view %.1f KB, QTableWidget %.1f KB, ratio %.5f\n",
              view_kb, table_kb, table_kb > 0 ? view_kb / table_kb : 0.0);
  // The widgets are destroyed while the QApplication still exists.
  s.table.reset();
  s.view.reset();
  return 0;
}
