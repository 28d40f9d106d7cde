// The workbook check and the request building over large filled sheets (5,000 land rows,
// 20,000 stamp-duty rows) against a floor pass that reads the same cells' texts once, and the
// vehicle check with its duplicate keys at 2,000 and 20,000 rows (growth should be linear).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "core/base/text_utils.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/registry/filing_context.h"
#include "core/workbook/registry/template_config.h"
#include "core/workbook/request/request_json.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq;

// Holds a temp folder named after the process id with copies of the database and two JSON files,
// and opens the database once for every benchmark; the destructor closes it and deletes the
// folder.
struct Program {
  Program() {
    dir = fs::temp_directory_path() / ("filing_check_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path dist(MBTQ_DIST);
    for (const char* name : {"tax_sb.db", "ExcelSet.json", "关联业务往来.json"})
      fs::copy_file(dist / name, dir / name, fs::copy_options::overwrite_existing);
    db::OpenDatabase(dir / "tax_sb.db");
  }
  ~Program() {
    db::CloseDatabase();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir, ec);
  }
  // Loads the filing context for the given report codes from the temp folder, then fixes the
  // period and app version, so the date checks always run against the same period.
  workbook::FilingContext Context(const char* sbxmdm, const char* sbbddm) {
    workbook::FilingContext context;
    std::string error;
    workbook::LoadFilingContext(dir, sbxmdm, sbbddm, &context, &error);
    context.sssq_q = "2026-10-01";
    context.sssq_z = "2026-12-31";
    context.app_version = "1.0.0";
    return context;
  }
  fs::path dir;
};

Program& Shared() {
  static Program program;
  return program;
}

struct Filled {
  workbook::FilingContext context;
  std::unique_ptr<sheet::Workbook> book;
  std::vector<int> columns;  // 0-based columns the check and the build read
  int first_row = 0;
  int rows = 0;
  std::string caption;
};

// Every column the entry and the configuration rows name, filled on `rows` rows.
Filled Fill(const char* sbxmdm, const char* sbbddm, const char* caption, int rows,
            const std::function<std::string(int row, int col)>& text) {
  // Only context and book are initialized here; the remaining members start at their defaults and
  // are set below.
  Filled f{Shared().Context(sbxmdm, sbbddm), std::make_unique<sheet::Workbook>()};
  f.caption = caption;
  sheet::Sheet& s = *f.book->AddSheet(caption);
  // Columns are gathered from the sheet's check entry (checkcol and must, both 1-based) and from
  // every config row on this sheet with a column letter. The set sorts and drops duplicates; e.g.
  // checkcol [3, 5] and must [3] give 0-based columns 2 and 4.
  const base::Json* entry = workbook::SheetMember(f.context.entry, "check", caption);
  std::set<int> columns;
  std::vector<int> listed;
  for (const char* member : {"checkcol", "must"})
    if (workbook::ColumnList(base::MemberOf(*entry, member), &listed))
      for (int c : listed) columns.insert(c - 1);
  for (const workbook::ConfigRow& row : f.context.config)
    if (row.sheet == caption && base::ColumnNumber(row.lc) > 0)
      columns.insert(base::ColumnNumber(row.lc) - 1);
  f.columns.assign(columns.begin(), columns.end());
  // rowb is the 1-based first data row, e.g. rowb 8 gives first_row 7.
  workbook::ConfigInt(*base::MemberOf(*entry, "rowb"), &f.first_row);
  f.first_row -= 1;
  f.rows = rows;
  for (int r = 0; r < rows; ++r)
    for (int c : f.columns) s.SetText(f.first_row + r, c, text(r, c));
  return f;
}

Filled& Land() {
  // Static, so the 5,000 rows are filled on the first call, before the benchmark's timed loop
  // starts, and reused by all three land benchmarks.
  static Filled f =
      Fill("cztdsyssycj", "", "城镇土地使用税申报-土地信息采集", 5000,
           [](int r, int c) { return "L" + std::to_string(r) + "|" + std::to_string(c); });
  return f;
}

Filled& Stamp() {
  // Column 9 gets a date inside the context's period, column 11 stays empty, column 0 is unique,
  // and every other column gets r % 7 + 1 joined to 项目 and its column, e.g. r = 10, c = 3 gives
  // 4|项目3.
  static Filled f = Fill("yhslfsycj", "", "印花税税源信息采集表", 20000, [](int r, int c) {
    if (c == 9) return std::string("2026-11-01");  // 应纳税凭证书立日期 within the period
    if (c == 11) return std::string();             // no settlement
    if (c == 0) return "U" + std::to_string(r);    // 序号 / uuid, unique
    return std::to_string(r % 7 + 1) + "|项目" + std::to_string(c);
  });
  return f;
}

// Baseline: every filled cell's display text is read once and its length summed; DoNotOptimize
// keeps the sum from being dropped.
void Floor(benchmark::State& state, Filled& f) {
  const sheet::Sheet& s = f.book->GetSheet(0);
  for (auto _ : state) {
    size_t bytes = 0;
    for (int r = 0; r < f.rows; ++r)
      for (int c : f.columns) bytes += s.DisplayText(f.first_row + r, c).size();
    benchmark::DoNotOptimize(bytes);
  }
}

void Check(benchmark::State& state, Filled& f) {
  for (auto _ : state) {
    const workbook::CheckResult r = workbook::CheckWorkbook(*f.book, f.context);
    if (!r.ok) state.SkipWithError(r.message.c_str());
  }
}

void Build(benchmark::State& state, Filled& f) {
  for (auto _ : state) {
    const workbook::RequestResult r = workbook::BuildJsonRequest(*f.book, f.context);
    if (!r.ok) state.SkipWithError(r.message.c_str());
    // Passing the size keeps the built request from being optimized away.
    benchmark::DoNotOptimize(r.json.size());
  }
}

void BM_LandFloor(benchmark::State& state) { Floor(state, Land()); }
void BM_LandCheck(benchmark::State& state) { Check(state, Land()); }
void BM_LandBuild(benchmark::State& state) { Build(state, Land()); }
void BM_StampFloor(benchmark::State& state) { Floor(state, Stamp()); }
void BM_StampCheck(benchmark::State& state) { Check(state, Stamp()); }
void BM_StampBuild(benchmark::State& state) { Build(state, Stamp()); }

// Vehicles with unique frame numbers: the duplicate-key memory grows with the rows.
void BM_VehicleKeys(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  workbook::FilingContext context = Shared().Context("ccssyxxcj", "ccssyxxcj_clxxcj");
  // Replaces the configured check with one sheet whose data starts at 1-based row 3 and whose only
  // key is 1-based column 3, i.e. 0-based row 2 and column 2, where the unique frame numbers are
  // written below.
  context.entry["check"] = {{"车辆税源明细采集", {{"rowb", 3}, {"checkcol", {3}}}}};
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("车辆税源明细采集");
  for (int r = 0; r < rows; ++r) {
    s.SetText(2 + r, 2, "LSV" + std::to_string(1000000 + r));
    s.SetText(2 + r, 3, "101140102|乘用车");
    s.SetNumber(2 + r, 8, 1.5);
  }
  for (auto _ : state) {
    const workbook::CheckResult r = workbook::CheckWorkbook(book, context);
    if (!r.ok) state.SkipWithError(r.message.c_str());
  }
}

BENCHMARK(BM_LandFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampBuild)->Unit(benchmark::kMillisecond);
// Rows grow tenfold between the two runs, so linear growth shows as roughly ten times the time.
BENCHMARK(BM_VehicleKeys)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
