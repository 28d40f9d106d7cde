// Loading 200 tax sources × 12 months (2,400 rows) into the air and water sheet, against
// writing the same cells with plain cell writes in one batch. Both start from the reset
// template, so the ratio is what the rows' logic (records, code tables, locks, fills, copies)
// costs over the bare writes. The sheet's bureau call goes to a local bureau-sim.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bureau_sim_process.h"
#include "core/bureau/login.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "core/platform/library_loader.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/env/env_loads.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq;
using base::Json;

// Number of source records in the simulated bureau answer that the load spreads into month rows.
constexpr int kSources = 200;

// Built once through Shared(): a private temp folder receives copies of the distributed database,
// templates and settings files, a config file sends bureau calls to the simulator, and the session
// gets an enterprise, an org chain and a menu entry before the report is selected. Members are
// built in declaration order, so dir, sim and book exist before this body runs.
struct Program {
  Program() {
    const fs::path dist(MBTQ_DIST);
    fs::copy_file(dist / "tax_sb.db", dir / "tax_sb.db");
    fs::copy(dist / "template", dir / "template", fs::copy_options::recursive);
    for (const char* name : {"ExcelSet.json", "valself.json"})
      fs::copy_file(dist / name, dir / name);
    // Written before ReadConfig below so that the config it reads points BureauBaseUrl and
    // BureauCaFile at the simulator.
    test::WriteFile(dir / "tvpz.pz", "[config]\r\nBureauBaseUrl=" + sim.url() +
                                         "\r\nBureauCaFile=" + sim.ca().string() + "\r\n");
    bureau::SetAppDir(dir.path());
    std::string error;
    // Opens the temp copy, so the loads never write to the distributed database.
    db::OpenDatabase(dir / "tax_sb.db", &error);
    bureau::ReadConfig();
    auto& session = bureau::Session();
    session.CreateSharedObjects();
    bureau::RsaEncodeFn encode = nullptr;
    platform::BindLibraryProc(&encode, dist / "RSA_lib.dll", "RSA_public_encode_pwd", &error);
    // Installed for the life of the program; the destructor clears it before closing the database.
    bureau::Session().SetPasswordEncryptor(encode);
    bureau::TRNsrxx enterprise;
    enterprise.nsrsbh = enterprise.shxydm = "91330782MA29R6T2XB";
    enterprise.sbmm = "Hs!67890";
    enterprise.djxh = "10113307000034567890";
    enterprise.swjgdm = "13307820000";
    session.SetEnterprise(enterprise);
    session.SetOrgChain(bureau::OrgChainOf(db::qryOrgChain(), enterprise.swjgdm));
    // One function entry whose sbxmdm and sbbd code match the SetInfo call below.
    session.Shared()->jsFunctions = Json::array({Json{{"sbxmdm", "hbssycj"},
                                                      {"sssq_q", "2026-01-01"},
                                                      {"sssq_z", "2026-12-31"},
                                                      {"sbbd", {{{"sbbddm", "hbsdqsjsb"}}}}}});
    session.SetMenuIndex("0_0");
    // Both benchmarks skip with an error when this is false.
    ok = book.SetInfo(R"({"sbxmdm":"hbssycj","sbbddm":"hbsdqsjsb"})");
    Json answer = Json::array();
    // Every record is a copy of the first env source held in the shared objects, so at least one
    // must exist; the copies differ only in 税源编号 and 唯一编号, e.g. i = 7 gives HBS100007 and uuid-7.
    const Json source = session.Shared()->jsEnvSources.at(0);
    for (int i = 0; i < kSources; ++i) {
      Json record = source;
      record["税源编号"] = "HBS" + std::to_string(100000 + i);
      record["唯一编号"] = "uuid-" + std::to_string(i);
      answer.push_back(std::move(record));
    }
    // Dumped once, so every iteration parses the same answer text.
    text = answer.dump();
  }
  ~Program() {
    bureau::Session().SetPasswordEncryptor(nullptr);
    db::CloseDatabase();
  }

  test::TempDir dir;
  test::BureauSim sim;
  workbook::ReportBook book{nullptr, nullptr};
  bool ok = false;
  std::string text;
};

Program& Shared() {
  static Program program;
  return program;
}

struct Written {
  int row;
  int col;
  sheet::CellValue value;
};

// Every value the load writes below the headings.
std::vector<Written> LoadedCells(workbook::ReportBook& book) {
  std::vector<Written> cells;
  const sheet::Sheet& s = book.Book()->GetSheet(book.Book()->active_sheet());
  // Rows from index 4 down and columns 0 to 40, the area below the headings; blank cells are
  // skipped, so only what the load left is kept.
  s.ForEachCellIn(sheet::Range{4, 0, sheet::kMaxRows - 1, 40},
                  [&](int row, int col, const sheet::Cell& cell) {
                    if (!cell.IsBlank()) cells.push_back({row, col, cell.value()});
                  });
  return cells;
}

void BM_LoadSourcesByMonth(benchmark::State& state) {
  Program& p = Shared();
  if (!p.ok) state.SkipWithError("SetInfo");
  for (auto _ : state) {
    // Each iteration loads into the same book; the counters below are read once, from the last
    // load.
    if (!workbook::LoadSourcesByMonth(p.book, p.text)) state.SkipWithError("load");
  }
  // Rows written, counted from the first data row (index 4) to the active row.
  state.counters["rows"] = p.book.iActiveRow - 4;
  state.counters["cells"] = static_cast<double>(LoadedCells(p.book).size());
}
BENCHMARK(BM_LoadSourcesByMonth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PlainWritesOfTheSameCells(benchmark::State& state) {
  Program& p = Shared();
  if (!p.ok) state.SkipWithError("SetInfo");
  // One real load first, only to learn which cells it fills and with what values.
  workbook::LoadSourcesByMonth(p.book, p.text);
  const std::vector<Written> cells = LoadedCells(p.book);
  for (auto _ : state) {
    // Reset is inside the timed loop, so each round starts from the template just as the load
    // does, and its cost counts here too.
    if (!p.book.Reset()) state.SkipWithError("reset");
    sheet::Workbook& wb = *p.book.Book();
    sheet::Sheet& s = wb.GetSheet(wb.active_sheet());
    wb.BeginBatch();
    for (const Written& w : cells) s.SetValue(w.row, w.col, w.value);
    wb.EndBatch();
  }
  state.counters["cells"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_PlainWritesOfTheSameCells)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
