// Opening the stamp-duty workbook in the report window's core (template, configuration, code
// datasets, prefill of the recognised items) against a bare load of the same template file.
// Counters: "retained_bytes" is the heap the opened workbook keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/bureau/org_chain.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/db/database.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/workbook/report_book.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq;

const fs::path kDist = MBTQ_DIST;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Program {
  Program() {
    dir = fs::temp_directory_path() / ("report_open_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(kDist / "tax_sb.db", dir / "tax_sb.db", fs::copy_options::overwrite_existing);
    fs::copy(kDist / "template", dir / "template",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* name : {"ExcelSet.json", "valself.json"})
      fs::copy_file(kDist / name, dir / name, fs::copy_options::overwrite_existing);
    bureau::SetAppDir(dir);
    db::OpenDatabase(dir / "tax_sb.db");
    auto& session = bureau::Session();
    session.CreateSharedObjects();
    bureau::TRNsrxx enterprise;
    enterprise.shxydm = "91330106MA27XK3L5D";
    enterprise.swjgdm = "13301060000";
    session.SetEnterprise(enterprise);
    session.SetOrgChain(bureau::OrgChainOf(db::qryOrgChain(), enterprise.swjgdm));
    const base::Json types = base::Json::parse(ReadAll(fs::path(MBTQ_DEMO) / "tax_types.json"));
    session.Shared()->jsTaxTypes = types["sfzxx"];
    session.Shared()->jsFunctions = base::Json::array(
        {{{"sbxmdm", "yhslfsycj"}, {"sssq_q", "2026-10-01"}, {"sssq_z", "2026-12-31"}}});
    session.SetMenuIndex("0");
  }
  ~Program() {
    db::CloseDatabase();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

Program& Shared() {
  static Program program;
  return program;
}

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
