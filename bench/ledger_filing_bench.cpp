// Generating the stamp-duty collection sheet from 5,000 ticked ledger rows (checks aside:
// merging, rates, sheet writing, save) against the workbook engine alone writing the same
// cells into the same template and saving it. Report the ratio (goal <= 3x).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "core/bureau/session.h"
#include "core/db/database.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/filing_sheet.h"
#include "core/ledger/ledger_query.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "ledger_db.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq;

// Both benchmarks write into this one template: the generation gets it through Input(), and the
// peer loads it afresh in each iteration.
const fs::path kTemplate = fs::path(MBTQ_DIST) / "template" / "印花税税源信息采集.xlsx";
using bench::kChain;
using bench::kData;
using bench::kDjxh;
using bench::kShxydm;
using bench::Read;
// With items[i % 4] below, each of the four item codes gets 1,250 of these rows.
constexpr int kRows = 5000;

// One non-blank cell of the generated workbook. A number is kept as its std::to_string text
// (1234.25 becomes "1234.250000"), and the peer parses it back with std::stod.
struct CellWrite {
  int sheet, row, col;
  bool number;
  std::string text;
};

// 5,000 documents of four 税目, every fifth settled, every seventh with a counterparty, all
// ticked in the grid; and the cells the generation writes, read back once from its output.
struct Bed {
  // The process id keeps concurrent runs out of each other's folders; the destructor removes the
  // folder.
  fs::path dir = fs::temp_directory_path() / ("ledger_filing_bench_" + std::to_string(getpid()));
  ledger::LedgerBook book;
  std::vector<CellWrite> cells;

  // Rows go in through raw SQLite, whose handle is closed before db::OpenDatabase reopens the same
  // file. The session, code tables and grid are then set up, the ledger queried and ticked, and
  // one generation run to record its cells.
  Bed() {
    fs::create_directories(dir);
    sqlite3* db = bench::OpenSeededDb(dir);
    // One transaction around the 5,000 inserts, so SQLite commits once rather than once per row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // czlx is the literal '1'; the 13 placeholders are bound in the column order listed.
    sqlite3_prepare_v2(db,
                       "insert into SB_CXS_YHSLFSYXX (uuid,nsrdzdah,nsrsbh,czlx,ynspzbh,yspzmc,"
                       "zspm_dm,ynspzsllsrq,jsjehjs,sjjsrq,sjjsje,dfslrmc,dfslrnsrsbh,dfslrsjje) "
                       "values (?,?,?,'1',?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    const char* items[] = {"101110103", "101110104", "101110108", "101110106"};
    for (int i = 0; i < kRows; ++i) {
      const std::string uuid = "U" + std::to_string(i);
      const std::string number = "HT" + std::to_string(i);
      const std::string name = "合同" + std::to_string(i);
      // Dates stay inside the quarter set below: i = 14 gives month 1 + 14 % 3 = 3 and day "1" +
      // 14 % 9 = "15", so "2023-03-15".
      const std::string date = "2023-0" + std::to_string(1 + i % 3) + "-1" + std::to_string(i % 9);
      const double amount = 100 + i + 0.25;
      // SQLITE_TRANSIENT makes SQLite copy the loop's temporary strings; SQLITE_STATIC is used
      // only for constants that outlive the statement.
      sqlite3_bind_text(insert, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, kDjxh, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, kShxydm, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 6, items[i % 4], -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 7, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 8, amount);
      // Rows 0, 5, 10 and so on (1,000 in all) are settled on the document date for the full
      // amount; the rest get NULLs.
      if (i % 5 == 0) {
        sqlite3_bind_text(insert, 9, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 10, amount);
      } else {
        sqlite3_bind_null(insert, 9);
        sqlite3_bind_null(insert, 10);
      }
      // Rows 0, 7, 14 and so on (715 in all) carry a counterparty whose amount equals the
      // document's.
      if (i % 7 == 0) {
        sqlite3_bind_text(insert, 11, "乙方", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 12, "9133", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 13, amount);
      } else {
        for (int p = 11; p <= 13; ++p) sqlite3_bind_null(insert, p);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db::OpenDatabase(dir / "tax_sb.db");
    bureau::TRNsrxx e;
    e.djxh = kDjxh;
    e.shxydm = e.nsrsbh = kShxydm;
    e.swjgdm = kChain[0];
    bureau::Session().SetEnterprise(e);
    auto& state = book.State();
    // Code tables for the taxpayer, the authority chain and the year 2023 go into the book's
    // state.
    ledger::LoadCodeTables({kDjxh, kChain, 2023}, &state);
    state.RecognizedItems = {"101110104"};
    state.QuarterStart = "2023-01-01";
    state.QuarterEnd = "2023-03-31";
    base::Json document;
    std::string error;
    ledger::LoadLedgerSchema(kData / "appdir/DS/SchemaManager.json", &document, &error);
    // The grid's sub-items are reloaded through the same authority chain the code tables used.
    ledger::BuildLedgerGrid(
        ledger::LedgerSchemaEntry(document), state,
        [](std::vector<ledger::SubItem>* items) { return ledger::ReloadSubItems(kChain, items); },
        &book.grid, &error);
    ledger::ApplyLedgerGrid(book.grid, &book.table);
    ledger::QueryLedger({true, true, true, true}, kDjxh, state, db::qryMain(), &book.table);
    ledger::SelectAll(true, &state, &book.table);

    // The peer's cells: what one generation wrote below the template's headings.
    if (!ledger::GenerateFilingSheet(book, Input(), &state)) return;
    auto written = sheet::LoadXlsx(state.CurrentFiling.aFile, &error);
    for (int s = 0; s < written->SheetCount(); ++s) {
      // On the first sheet the template's rows above kFirstFilingRow are left out; on the other
      // sheets only row 0 is.
      const int first = s == 0 ? ledger::kFirstFilingRow : 1;
      written->GetSheet(s).ForEachCell([&](int row, int col, const sheet::Cell& c) {
        if (row < first || c.IsBlank()) return;
        cells.push_back({s, row, col, c.type == sheet::CellType::kNumber,
                         c.type == sheet::CellType::kNumber ? std::to_string(c.number) : c.text});
      });
    }
  }
  // Runs at program exit, because the Bed is a function-local static; the database is closed
  // before its folder is removed.
  ~Bed() {
    db::CloseDatabase();
    fs::remove_all(dir);
  }
  // Built anew on each call. work_dir sits inside the bed's folder, so the destructor also removes
  // whatever the generation writes there.
  ledger::FilingInput Input() const {
    ledger::FilingInput in;
    in.template_file = kTemplate;
    in.work_dir = dir / "work";
    in.by_period = true;
    in.lookup = ledger::SessionRateLookup();
    return in;
  }
};

// Constructed on first use and shared, so the setup and the reference generation happen only once
// for both benchmarks.
Bed& TheBed() {
  static Bed bed;
  return bed;
}

void BM_GenerateFilingSheet5000(benchmark::State& state) {
  Bed& bed = TheBed();
  if (bed.cells.empty()) return state.SkipWithError("no generation");
  for (auto _ : state) {
    if (!ledger::GenerateFilingSheet(bed.book, bed.Input(), &bed.book.State()))
      state.SkipWithError("generation failed");
  }
  // Reports the detail rows of the last generation.
  state.counters["rows"] = static_cast<double>(bed.book.State().FilingDetails.size());
}
// Real time, because the generation writes and saves files.
BENCHMARK(BM_GenerateFilingSheet5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: load the template, write the same cells, set the row heights, save.
void BM_EngineWritesTheSameCells(benchmark::State& state) {
  Bed& bed = TheBed();
  if (bed.cells.empty()) return state.SkipWithError("no generation");
  const fs::path out = bed.dir / "peer.xlsx";
  for (auto _ : state) {
    std::string error;
    // The template is loaded inside the loop, so the peer pays for reading it just as the
    // generation, which is given the same file, does.
    auto book = sheet::LoadXlsx(kTemplate, &error);
    book->BeginBatch();
    for (const CellWrite& c : bed.cells) {
      sheet::Sheet& s = book->GetSheet(c.sheet);
      if (c.number) {
        s.SetNumber(c.row, c.col, std::stod(c.text));
      } else {
        s.SetText(c.row, c.col, c.text);
      }
    }
    sheet::Sheet& main = book->GetSheet(0);
    // Every row of the first sheet's used range gets height 20, heading rows included.
    const sheet::Range used = main.UsedRange();
    for (int r = used.top; r <= used.bottom; ++r) main.SetRowHeight(r, 20);
    book->EndBatch();
    if (!sheet::SaveXlsx(*book, out, &error)) state.SkipWithError(error.c_str());
  }
  state.counters["cells"] = static_cast<double>(bed.cells.size());
}
BENCHMARK(BM_EngineWritesTheSameCells)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
