// A filing test bed: the ledger fixture with the quarter and recognized 税目 set, documents
// added with every column, the grid queried and ticked, and a rate lookup that counts calls.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/db/database.h"
#include "core/ledger/filing_sheet.h"
#include "core/ledger/ledger_query.h"
#include "core/platform/process.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {

// Tests fill this by position in member order, so the first five members are the ones most calls
// give. Add writes every empty member except amount as SQL NULL, and amount must parse as a
// number.
struct Doc {
  std::string uuid;
  std::string name;
  std::string zspm;
  std::string signed_on;
  std::string amount;
  std::string number;         // ynspzbh
  std::string zszm;           // 子目
  std::string settled;        // sjjsrq; sjjsje = amount when set
  std::string party;          // counterparty number; name "方" + number
  std::string party_amount;   // dfslrsjje
  std::string relief;         // ssjmxz_dm
  std::string relief_amount;  // jmse
};

class FilingFixture : public test::LedgerFixture {
 protected:
  // Returns early when the base fixture failed, so no state is touched. The quarter set here is a
  // default that cases may overwrite before a check.
  void SetUp() override {
    LedgerFixture::SetUp();
    if (HasFatalFailure()) return;
    State().QuarterStart = "2023-01-01";
    State().QuarterEnd = "2023-03-31";
  }

  // czlx is always '1', and sjjsje repeats amount only when settled is given. The counterparty is
  // stored as name "方" plus number and as the number itself: party "9133A" stores "方9133A" and
  // "9133A". std::stod throws on an empty or non-numeric amount.
  void Add(const Doc& d) {
    auto opt = [](const std::string& v) {
      return v.empty() ? base::SqlParam() : base::SqlParam(v);
    };
    Exec(
        "insert into SB_CXS_YHSLFSYXX (uuid,nsrdzdah,nsrsbh,czlx,yspzmc,zspm_dm,ynspzsllsrq,"
        "jsjehjs,ynspzbh,zszm_dm,sjjsrq,sjjsje,dfslrmc,dfslrnsrsbh,dfslrsjje,ssjmxz_dm,jmse) "
        "values (?,?,?,'1',?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {d.uuid, kDjxh, kShxydm, d.name, d.zspm, d.signed_on, std::stod(d.amount), opt(d.number),
         opt(d.zszm), opt(d.settled), d.settled.empty() ? base::SqlParam() : std::stod(d.amount),
         d.party.empty() ? base::SqlParam() : base::SqlParam("方" + d.party), opt(d.party),
         d.party_amount.empty() ? base::SqlParam() : std::stod(d.party_amount), opt(d.relief),
         d.relief_amount.empty() ? base::SqlParam() : std::stod(d.relief_amount)});
  }
  // Every row of the enterprise, all ticked, in insertion order.
  void QueryAll() {
    // A failed ASSERT returns only from this helper, so the calling test goes on. SelectAll then
    // ticks every queried row, so the checks see a full selection.
    ASSERT_TRUE(QueryLedger({true, true, true, true}, kDjxh, State(), db::qryMain(), &book_.table));
    SelectAll(true, &State(), &book_.table);
  }
  // A row counts as ticked when its bz column reads "1". Uuids come back in table order.
  std::vector<std::string> Ticked() {
    std::vector<std::string> uuids;
    const int uuid = book_.table.FieldIndex("uuid");
    const int bz = book_.table.FieldIndex("bz");
    for (int r = 0; r < book_.table.RecordCount(); ++r)
      if (db::ValueText(book_.table.RecordAt(r)[bz]) == "1")
        uuids.push_back(db::ValueText(book_.table.RecordAt(r)[uuid]));
    return uuids;
  }

  // The lookup captures this, so the returned input must not outlive the fixture. Each call bumps
  // lookups_ under "zspm_zszm" before delegating, which lets tests prove that a 税目 pair reaches
  // the rate lookup once.
  FilingInput Input(bool by_period, const base::Json* zspmxx = nullptr) {
    FilingInput in;
    in.template_file = dir_ / "template" / std::string(kFilingTemplateName);
    in.work_dir = dir_ / "appdata" / "zazId";
    in.by_period = by_period;
    in.zspmxx = zspmxx;
    in.lookup = [this](const std::string& zspm, const std::string& zszm) {
      ++lookups_[zspm + "_" + zszm];
      return UnitTaxRate(zspm, zszm, "13301020000");
    };
    return in;
  }

  // xlsx-tool's dump of a file: sheet caption -> address -> cell.
  struct Dump {
    base::Json json;
    // Linear search that returns the first matching sheet and cell, or nullptr when either is
    // absent.
    const base::Json* Cell(const std::string& sheet, const std::string& address) const {
      for (const base::Json& s : json["sheets"])
        if (s["caption"] == sheet)
          for (const base::Json& c : s["cells"])
            if (c["address"] == address) return &c;
      return nullptr;
    }
    std::string Text(const std::string& sheet, const std::string& address) const {
      const base::Json* c = Cell(sheet, address);
      // "(none)" makes a missing cell fail a comparison with a readable value instead of
      // dereferencing null.
      return c ? (*c)["text"].get<std::string>() : std::string("(none)");
    }
    const base::Json& Sheet(const std::string& caption) const {
      for (const base::Json& s : json["sheets"])
        if (s["caption"] == caption) return s;
      // A function-local static gives a stable empty Json to return by reference when no sheet
      // matches.
      static const base::Json none;
      return none;
    }
  };
  Dump DumpOf(const std::filesystem::path& file) {
    const auto out = dir_ / "dump.json";
    std::string error;
    // Runs the tool through the shell with a 120 second timeout and sends its stdout to dump.json.
    // A nonzero exit is only an EXPECT, so parsing is still attempted.
    const int rc =
        platform::RunProgram({"/bin/sh", "-c",
                              "/usr/bin/timeout 120 '" + std::string(MBTQ_XLSX_TOOL) + "' dump '" +
                                  file.string() + "' >'" + out.string() + "'"},
                             true, &error);
    EXPECT_EQ(rc, 0) << error;
    return Dump{base::Json::parse(test::ReadFile(out))};
  }

  std::map<std::string, int> lookups_;
};

}  // namespace mbtq::ledger
