// Loading and saving the same 20,000-row x 20-column workbook: ours against the raw cost of
// unzipping and parsing its parts with libarchive + pugixml, and our save against
// libxlsxwriter's; also the memory a loaded workbook takes. openpyxl's times come from
// bench/xlsx_peer_compare.sh, which runs this program and openpyxl on the same file.
// The workbook is written to $XLSX_BENCH_DIR/bench.xlsx (default: a temporary folder) unless
// it is there already.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#ifdef MBTQ_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq::sheet;

constexpr int kRows = 20000;
constexpr int kCols = 20;

// A folder given by $XLSX_BENCH_DIR stays; a temporary one goes with the process.
struct BenchFolder {
  fs::path path;
  bool owned = false;
  BenchFolder() {
    const char* env = std::getenv("XLSX_BENCH_DIR");
    owned = !(env && *env);
    path = owned ? fs::temp_directory_path() / ("mbtq_xlsx_bench_" + std::to_string(::getpid()))
                 : fs::path(env);
    fs::create_directories(path);
  }
  ~BenchFolder() {
    std::error_code ec;
    if (owned) fs::remove_all(path, ec);
  }
};

const fs::path& BenchDir() {
  static BenchFolder folder;
  return folder.path;
}

// A data sheet as the clerk's templates hold them: codes with names, amounts, dates, rates,
// a few styles, one formula column with its cached result.
void FillWorkbook(Workbook& book) {
  Sheet& s = *book.AddSheet("数据");
  uint32_t money = book.styles().Derive(0, [](Style& st) { st.num_fmt_id = 4; });
  uint32_t date = book.styles().Derive(0, [](Style& st) {
    st.num_fmt_id = 164;
    st.num_fmt = "yyyy-mm-dd";
  });
  uint32_t rate = book.styles().Derive(0, [](Style& st) { st.num_fmt_id = 10; });
  uint32_t open = book.styles().Derive(0, [](Style& st) {
    st.locked = false;
    st.fill = Fill::Solid(0xFFFFFF);
  });
  uint32_t grey = book.styles().Derive(0, [](Style& st) { st.fill = Fill::Solid(0xD9D9D9); });
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      Cell& cell = s.At(r, c);
      switch (c) {
        case 0:
          cell.SetValue(CellValue::Number(r + 1));
          break;
        case 1:
          cell.SetValue(CellValue::Text("1010" + std::to_string(r % 50) + "|征收品目名称" +
                                        std::to_string(r % 50)));
          cell.style = open;
          break;
        case 2:
          cell.SetValue(CellValue::Text("纳税人名称" + std::to_string(100000 + r)));
          break;
        case 8:
          cell.SetValue(CellValue::Number(45292 + r % 366));
          cell.style = date;
          break;
        case 9:
          cell.SetValue(CellValue::Number((r % 30) / 100.0));
          cell.style = rate;
          break;
        case 15:
          cell.SetValue(CellValue::Text(r % 2 ? "是" : "否"));
          cell.style = grey;
          break;
        case 19:
          cell.formula = "D" + std::to_string(r + 1) + "*E" + std::to_string(r + 1);
          cell.SetValue(CellValue::Number((r * 1.25 + 3) * (r % 97 + 0.5)));
          cell.style = money;
          break;
        default:
          cell.SetValue(
              CellValue::Number(c == 3 ? r * 1.25 + 3 : (r * 37 + c * 11) % 100000 / 100.0 + 0.5));
          if (c >= 3) cell.style = money;
          break;
      }
    }
  }
  s.SetColumnHidden(26, 28, true);
  s.SetPane({1, 0, 1, 0});
}

const fs::path& BenchFile() {
  static fs::path path = [] {
    fs::path p = BenchDir() / "bench.xlsx";
    if (fs::exists(p)) return p;  // a run before wrote it; the memory run must not build it
    Workbook book;
    FillWorkbook(book);
    std::string error;
    if (!SaveXlsx(book, p, &error)) std::fprintf(stderr, "cannot write %s\n", error.c_str());
    return p;
  }();
  return path;
}

void OurLoad(benchmark::State& state) {
  const fs::path& file = BenchFile();
  for (auto _ : state) {
    std::string error;
    auto book = LoadXlsx(file, &error);
    if (!book) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(OurLoad)->Unit(benchmark::kMillisecond);

// The floor of any reader: unzip the worksheet and shared strings, parse them with pugixml
// and visit every cell's value.
void RawUnzipPugixml(benchmark::State& state) {
  const fs::path& file = BenchFile();
  for (auto _ : state) {
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    archive_read_open_filename(a, file.c_str(), 1 << 16);
    archive_entry* e = nullptr;
    size_t cells = 0;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
      std::string name = archive_entry_pathname(e);
      if (name != "xl/worksheets/sheet1.xml" && name != "xl/sharedStrings.xml") continue;
      std::string data(static_cast<size_t>(archive_entry_size(e)), '\0');
      archive_read_data(a, data.data(), data.size());
      pugi::xml_document doc;
      doc.load_buffer_inplace(data.data(), data.size());
      for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children())
        for (pugi::xml_node c : row.children()) {
          benchmark::DoNotOptimize(c.child("v").text().get());
          ++cells;
        }
      for (pugi::xml_node si : doc.child("sst").children())
        benchmark::DoNotOptimize(si.child("t").text().get());
    }
    archive_read_free(a);
    if (cells != static_cast<size_t>(kRows) * kCols) state.SkipWithError("cell count");
  }
}
BENCHMARK(RawUnzipPugixml)->Unit(benchmark::kMillisecond);

void OurSave(benchmark::State& state) {
  std::string error;
  auto book = LoadXlsx(BenchFile(), &error);
  fs::path out = BenchDir() / "ours_saved.xlsx";
  for (auto _ : state) {
    if (!SaveXlsx(*book, out, &error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(OurSave)->Unit(benchmark::kMillisecond);

#ifdef MBTQ_HAVE_XLSXWRITER
// The same cells and formats written by libxlsxwriter (formulas with their results).
void LibxlsxwriterSave(benchmark::State& state) {
  std::string error;
  auto book = LoadXlsx(BenchFile(), &error);
  const Sheet& s = book->GetSheet(0);
  fs::path out = BenchDir() / "libxlsxwriter.xlsx";
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(out.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, s.caption().c_str());
    std::vector<lxw_format*> formats(book->styles().size(), nullptr);
    for (uint32_t i = 1; i < book->styles().size(); ++i) {
      const Style& st = book->styles().Get(i);
      lxw_format* f = workbook_add_format(wb);
      if (st.num_fmt_id >= 164)
        format_set_num_format(f, st.num_fmt.c_str());
      else
        format_set_num_format_index(f, static_cast<uint8_t>(st.num_fmt_id));
      if (!st.locked) format_set_unlocked(f);
      if (st.fill.IsSolid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, st.fill.fg.ToRgb());
      }
      formats[i] = f;
    }
    s.ForEachCell([&](int r, int c, const Cell& cell) {
      lxw_format* f = formats[cell.style];
      if (cell.HasFormula())
        worksheet_write_formula_num(ws, r, c, cell.formula.c_str(), f, cell.number);
      else if (cell.type == CellType::kText)
        worksheet_write_string(ws, r, c, cell.text.c_str(), f);
      else
        worksheet_write_number(ws, r, c, cell.number, f);
    });
    worksheet_set_column_opt(ws, 26, 28, LXW_DEF_COL_WIDTH, nullptr,
                             nullptr);  // hidden below
    lxw_row_col_options hidden = {1, 0, 0};
    worksheet_set_column_opt(ws, 26, 28, LXW_DEF_COL_WIDTH, nullptr, &hidden);
    worksheet_freeze_panes(ws, 1, 0);
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
}
BENCHMARK(LibxlsxwriterSave)->Unit(benchmark::kMillisecond);
#endif

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return 0;
}

// Memory of a loaded workbook: resident growth while it is held, and the peak while loading.
// Meaningful in a process of its own (--benchmark_filter=LoadedMemory): memory freed by
// earlier benchmarks stays resident and hides the growth.
void LoadedMemory(benchmark::State& state) {
  const fs::path& file = BenchFile();
  for (auto _ : state) {
    long before = StatusKb("VmRSS:");
    // Resets the peak resident size so VmHWM measures this load only.
    std::ofstream("/proc/self/clear_refs") << "5";
    std::string error;
    auto book = LoadXlsx(file, &error);
    long held = StatusKb("VmRSS:") - before;
    long peak = StatusKb("VmHWM:") - before;
    state.counters["held_MB"] = held / 1024.0;
    state.counters["peak_MB"] = peak / 1024.0;
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(LoadedMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
