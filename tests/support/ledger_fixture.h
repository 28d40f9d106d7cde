// A ledger test bed: the repository's schema and seed code tables, a current enterprise of the
// Hangzhou 上城区 office, the code lists loaded and the ledger grid built from the shipped schema.
// The program folder holds the shipped schema document and, when built, the ledger template.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "bureau_fixture.h"
#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/ledger_book.h"
#include "core/ledger/ledger_grid.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::test {

// The repository's data folder, reached two levels above the test data folder; lexically_normal
// folds the ".." steps away so the seed, schema and appdir paths built from it stay plain.
inline const std::filesystem::path kRepoData =
    (std::filesystem::path(MBTQ_TEST_DATA) / "../../data").lexically_normal();

// Each test starts from DbFixture's folder and its tax_sb.db, seeds the code tables and ends with
// a ledger book whose grid and table are built, so tests only add rows and read columns.
class LedgerFixture : public DbFixture {
 protected:
  // The current enterprise's identifiers; AddRow defaults to them, so a row belongs to another
  // enterprise only when a test passes other values.
  static constexpr char kDjxh[] = "10113301000012345678";
  static constexpr char kShxydm[] = "91330106MA27XK3L5D";

  void SetUp() override {
    DbFixture::SetUp();
    if (HasFatalFailure()) return;
    sqlite3* db = nullptr;
    // The seeds go in through a raw connection that is closed again after the three scripts,
    // before the code lists are loaded.
    ASSERT_EQ(sqlite3_open((dir_ / "tax_sb.db").c_str(), &db), SQLITE_OK);
    for (const char* seed : {"01_authorities.sql", "03_items_rates.sql", "05_reliefs.sql"}) {
      const std::string sql = ReadFile(kRepoData / "db/seed" / seed);
      char* message = nullptr;
      const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
      // The message is copied before sqlite3_free releases it, so the failed assertion can still
      // name the script and the error.
      std::string why = message ? message : "";
      sqlite3_free(message);
      ASSERT_EQ(rc, SQLITE_OK) << seed << ": " << why;
    }
    sqlite3_close(db);
    std::filesystem::create_directories(dir_ / "DS");
    std::filesystem::copy_file(kRepoData / "appdir/DS/SchemaManager.json",
                               dir_ / "DS/SchemaManager.json");
    const auto shipped = std::filesystem::path(MBTQ_DIST) / "template";
    // The ledger template is optional: it is copied only when the build has produced it.
    if (std::filesystem::exists(shipped))
      std::filesystem::copy(shipped, dir_ / "template", std::filesystem::copy_options::recursive);
    bureau::TRNsrxx e;
    e.djxh = kDjxh;
    e.shxydm = e.nsrsbh = kShxydm;
    e.swjgdm = "13301020000";
    bureau::Session().SetEnterprise(e);
    bureau::Session().SetOrgChain({"13301020000", "13301000000", "13300000000", "00000000000"});
    // Kept equal to the session's org chain; LoadCodeTables and Reload both read this list.
    authorities_ = {"13301020000", "13301000000", "13300000000", "00000000000"};
    ledger::CodeTableInput input{kDjxh, authorities_, 2023};
    ASSERT_TRUE(ledger::LoadCodeTables(input, &book_.State()));
    base::Json document;
    std::string error;
    ASSERT_TRUE(
        ledger::LoadLedgerSchema(kRepoData / "appdir/DS/SchemaManager.json", &document, &error))
        << error;
    // Reload is handed over so the grid can fetch sub-items again from the same authority chain.
    ASSERT_TRUE(ledger::BuildLedgerGrid(ledger::LedgerSchemaEntry(document), book_.State(),
                                        Reload(), &book_.grid, &error))
        << error;
    // Fills book_.table from the grid; Column reads that table, so rows count only after this
    // step.
    ledger::ApplyLedgerGrid(book_.grid, &book_.table);
  }
  void TearDown() override { DbFixture::TearDown(); }

  // The state of the fixture's ledger book.
  ledger::LedgerState& State() { return book_.State(); }

  std::function<bool(std::vector<ledger::SubItem>*)> Reload() {
    return [this](std::vector<ledger::SubItem>* items) {
      return ledger::ReloadSubItems(authorities_, items);
    };
  }

  // A ledger row of this enterprise (or another one's djxh/shxydm).
  void AddRow(const std::string& uuid, const std::string& name, const std::string& zspm,
              const std::string& signed_on, double amount, const char* settled = nullptr,
              const char* filed = nullptr, const std::string& djxh = kDjxh,
              const std::string& shxydm = kShxydm) {
    // Every row gets czlx '1'; a settled date also sets sjjsje to the full amount, and a missing
    // settled or filed date leaves both or sbrq NULL.
    Exec(
        "insert into SB_CXS_YHSLFSYXX (uuid,nsrdzdah,nsrsbh,czlx,yspzmc,zspm_dm,ynspzsllsrq,"
        "jsjehjs,sjjsrq,sjjsje,sbrq) values (?,?,?,'1',?,?,?,?,?,?,?)",
        {uuid, djxh, shxydm, name, zspm, signed_on, amount,
         settled ? base::SqlParam(std::string(settled)) : base::SqlParam(),
         settled ? base::SqlParam(amount) : base::SqlParam(),
         filed ? base::SqlParam(std::string(filed)) : base::SqlParam()});
  }

  // One text per record of the ledger table, in table order, for a single field.
  std::vector<std::string> Column(const std::string& field) const {
    std::vector<std::string> out;
    const int at = book_.table.FieldIndex(field);
    for (int r = 0; r < book_.table.RecordCount(); ++r)
      out.push_back(db::ValueText(book_.table.RecordAt(r)[at]));
    return out;
  }

  std::vector<std::string> authorities_;
  ledger::LedgerBook book_;
};

}  // namespace mbtq::test
