// The environmental-tax computation sheets opened for a demo enterprise with sources, rows
// filled from its sources and cells typed as the cell-change frame passes them on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/sheet/cell_address.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/env/env_rules.h"
#include "core/workbook/env/env_sheets.h"
#include "report_fixture.h"

namespace mbtq::test {

class EnvFixture : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    Use(kHengsen, "13307820000", "330782");
    bureau::Session().SetSavedDir(dir_ / "saved");
  }

  // A computation sheet of the period (sbbddm "hbsdqsjsb", "hbsgfjsb", "hbszcjsb", ...).
  std::unique_ptr<workbook::ReportBook> OpenSheet(const std::string& sbbddm,
                                                  const std::string& sssq_q = "2026-10-01",
                                                  const std::string& sssq_z = "2026-12-31") {
    auto book = std::make_unique<workbook::ReportBook>(nullptr, nullptr);
    OpenMenu("hbssycj", sbbddm, sssq_q, sssq_z);
    EXPECT_TRUE(book->SetInfo(Filter("hbssycj", sbbddm)));
    return book;
  }

  // A demo source as the quick selection hands it on, by its 税源编号.
  static base::Json Source(const std::string& number) {
    for (const base::Json& record : bureau::Session().Shared()->jsEnvSources)
      if (base::MemberText(record, "税源编号") == number) return record;
    ADD_FAILURE() << "no source " << number;
    return base::Json::object();
  }

  // Fills the 0-based row from a record.
  static void Fill(workbook::ReportBook& book, const base::Json& record, int row = 4) {
    book.iActiveRow = row;
    workbook::FillSourceRow(book, record.dump());
  }

  static sheet::Sheet& Active(workbook::ReportBook& book) {
    return book.Book()->GetSheet(book.Book()->active_sheet());
  }

  static std::string At(workbook::ReportBook& book, const std::string& name) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    return Active(book).DisplayText(row, col);
  }

  static bool LockedAt(workbook::ReportBook& book, const std::string& name) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    return Active(book).IsLocked(row, col);
  }

  // Writes a cell as the clerk would and runs its rule; the outcome of the rule.
  static workbook::EnvRuleOutcome Type(workbook::ReportBook& book, const std::string& name,
                                       const std::string& text) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    if (text.empty()) {
      Active(book).ClearCell(row, col);
    } else {
      Active(book).SetText(row, col, text);
    }
    workbook::EnvRuleOutcome outcome;
    EXPECT_TRUE(workbook::EnvCellChanged(book, row, col, &outcome));
    return outcome;
  }

  // Writes a cell without running a rule.
  static void Put(workbook::ReportBook& book, const std::string& name, const std::string& text) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    Active(book).SetText(row, col, text);
  }
};

}  // namespace mbtq::test
