// The ledger's workbook import of 5,000 rows against a plain load of the same file, and its
// query of 20,000 rows into the grid's table against the bare SQLite select. Report the ratios
// of the pairs (goals: import <= 3x, query <= 5x).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/db/database.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/ledger_import.h"
#include "core/ledger/ledger_query.h"
#include "core/ledger/ledger_sheet.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "ledger_db.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq;

using bench::kChain;
using bench::kData;
using bench::kDjxh;
using bench::kShxydm;
using bench::Read;

// A database with the schema, the code tables and 20,000 ledger rows, a ledger grid and a
// 5,000-row ledger workbook, made once.
struct Bed {
  // Named after the process id; dir and workbook are initialized before the constructor body uses
  // them.
  fs::path dir = fs::temp_directory_path() / ("ledger_bench_" + std::to_string(getpid()));
  fs::path workbook = dir / "ledger.xlsx";
  ledger::LedgerBook book;

  Bed() {
    fs::create_directories(dir);
    // Starts from a database already seeded with the schema and code tables; the 20,000 inserts
    // run in one transaction so they commit once.
    sqlite3* db = bench::OpenSeededDb(dir);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Six placeholders: uuid, nsrdzdah, nsrsbh, yspzmc, jsjehjs and dfslrsjje; every other column
    // is the same literal on every row.
    sqlite3_prepare_v2(db,
                       "insert into SB_CXS_YHSLFSYXX (uuid,nsrdzdah,nsrsbh,tbrq,czlx,yspzmc,"
                       "zspm_dm,ynspzsllsrq,jsjehjs,dfslrmc,dfslrnsrsbh,dfslrsjje) values "
                       "(?,?,?,'2023-01-01 08:00:00','1',?,'101110103','2023-02-01',?,'乙方',"
                       "'9133',?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < 20000; ++i) {
      const std::string uuid = "U" + std::to_string(i);
      const std::string name = "合同" + std::to_string(i);
      // SQLITE_TRANSIENT makes SQLite copy the loop-local strings; SQLITE_STATIC skips the copy
      // and so needs text that stays alive through the step.
      sqlite3_bind_text(insert, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, kDjxh, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, kShxydm, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      // jsjehjs and dfslrsjje both get 100 + i, e.g. row 5 gets 105 in each.
      sqlite3_bind_double(insert, 5, 100 + i);
      sqlite3_bind_double(insert, 6, 100 + i);
      sqlite3_step(insert);
      // Reset lets the same statement be stepped again with the next row's bindings.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The raw handle is closed before the app's own database layer opens the same file.
    sqlite3_close(db);
    db::OpenDatabase(dir / "tax_sb.db");
    bureau::TRNsrxx e;
    e.djxh = kDjxh;
    e.shxydm = e.nsrsbh = kShxydm;
    bureau::Session().SetEnterprise(e);
    // Code tables for the enterprise, org chain and year are loaded into the book's state, which
    // the grid build and the later query both read.
    ledger::LoadCodeTables({kDjxh, kChain, 2023}, &book.State());
    base::Json document;
    std::string error;
    ledger::LoadLedgerSchema(kData / "appdir/DS/SchemaManager.json", &document, &error);
    // The grid is built from the schema entry and the code-table state, with a callback that
    // reloads sub-items for the chain, and is then applied to the book's table.
    ledger::BuildLedgerGrid(
        ledger::LedgerSchemaEntry(document), book.State(),
        [](std::vector<ledger::SubItem>* items) { return ledger::ReloadSubItems(kChain, items); },
        &book.grid, &error);
    ledger::ApplyLedgerGrid(book.grid, &book.table);

    sheet::Workbook out;
    sheet::Sheet* s = out.AddSheet(std::string(ledger::kLedgerSheetCaption));
    // 5,000 rows starting at the 0-based first ledger row; column 3 is left blank, and the amounts
    // carry three decimals.
    for (int i = 0; i < 5000; ++i) {
      const int r = ledger::kFirstLedgerRow - 1 + i;
      s->SetText(r, 0, "HT" + std::to_string(i));
      s->SetText(r, 1, "导入合同" + std::to_string(i));
      s->SetText(r, 2, "101110103|买卖合同");
      s->SetText(r, 4, "2023-03-01");
      s->SetText(r, 5, std::to_string(1000 + i) + ".456");
      s->SetText(r, 6, "丙方");
      s->SetText(r, 7, "9133");
      s->SetText(r, 8, "12.5");
    }
    sheet::SaveXlsx(out, workbook, &error);
  }
  // Closes the database before the folder holding it is removed.
  ~Bed() {
    db::CloseDatabase();
    fs::remove_all(dir);
  }
};

Bed& TheBed() {
  static Bed bed;
  return bed;
}

// Argument 1: the enterprise already holds the 20,000 rows the import compares with; 0: its
// ledger is empty.
void BM_ImportLedger(benchmark::State& state) {
  Bed& bed = TheBed();
  const std::string shxydm = state.range(0) ? kShxydm : "EMPTYLEDGER";
  for (auto _ : state) {
    ledger::ImportOutcome outcome;
    // The same book is imported into every round; a round that does not report all 5,000 rows
    // imported is skipped with an error.
    ledger::ImportLedger(bed.workbook, {shxydm, kChain}, &bed.book, &outcome);
    if (outcome.imported != 5000) state.SkipWithError("import lost rows");
  }
}
BENCHMARK(BM_ImportLedger)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainLoadOfTheSameFile(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    std::string error;
    auto book = sheet::LoadXlsx(bed.workbook, &error);
    benchmark::DoNotOptimize(book.get());
  }
}
BENCHMARK(BM_PlainLoadOfTheSameFile)->Unit(benchmark::kMillisecond);

void BM_QueryLedger20000(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    // Every seeded row carries kDjxh, so the table must hold all 20,000 rows after each query.
    ledger::QueryLedger({true, true, true, true}, kDjxh, bed.book.State(), db::qryMain(),
                        &bed.book.table);
    if (bed.book.table.RecordCount() != 20000) state.SkipWithError("query lost rows");
  }
}
BENCHMARK(BM_QueryLedger20000)->Unit(benchmark::kMillisecond);

void BM_BareSelect20000(benchmark::State& state) {
  Bed& bed = TheBed();
  sqlite3* db = nullptr;
  // A separate raw connection to the same file, so the floor bypasses the app's database layer.
  sqlite3_open((bed.dir / "tax_sb.db").c_str(), &db);
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    // Prepared inside the timed loop, so the floor pays the same prepare each round; every column
    // of every row is read as text and the lengths summed.
    sqlite3_prepare_v2(db, "select * from SB_CXS_YHSLFSYXX where nsrdzdah=?", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, kDjxh, -1, SQLITE_STATIC);
    size_t bytes = 0;
    const int columns = sqlite3_column_count(select);
    while (sqlite3_step(select) == SQLITE_ROW)
      for (int c = 0; c < columns; ++c) {
        const unsigned char* text = sqlite3_column_text(select, c);
        // A NULL column yields a null pointer and adds nothing.
        if (text) bytes += std::string(reinterpret_cast<const char*>(text)).size();
      }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_BareSelect20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
