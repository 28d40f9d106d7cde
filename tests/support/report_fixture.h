// A program folder for the workbook window's rules: the shipped database, templates and
// configuration files, a running bureau stand-in and a demo enterprise logged in on demand.
#pragma once

#include <filesystem>
#include <string>

#include "bureau_fixture.h"
#include "core/base/json.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::test {

// A second demo enterprise for tests that switch with Use; SetUp itself logs in kQinghe.
inline constexpr DemoEnterprise kHengsen{"91330782MA29R6T2XB", "Hs!67890",
                                         "义乌市恒森环保材料有限公司", "10113307000034567890"};

class ReportFixture : public BureauFixture {
 protected:
  void SetUp() override {
    BureauFixture::SetUp();
    if (HasFatalFailure()) return;
    namespace fs = std::filesystem;
    const fs::path dist(MBTQ_DIST);
    // The open database is closed before its file is overwritten, then the fresh copy of the
    // shipped database is opened.
    db::CloseDatabase();
    fs::copy_file(dist / "tax_sb.db", dir_ / "tax_sb.db", fs::copy_options::overwrite_existing);
    std::string error;
    ASSERT_TRUE(db::OpenDatabase(dir_ / "tax_sb.db", &error)) << error;
    fs::copy(dist / "template", dir_ / "template", fs::copy_options::recursive);
    for (const char* name : {"ExcelSet.json", "valself.json", "关联业务往来.json"})
      fs::copy_file(dist / name, dir_ / name);
    // Every test starts as kQinghe at the 13301060000 office in region 330106.
    Use(kQinghe, "13301060000", "330106");
  }

  // Logs e in, then rewrites the session's enterprise record with the given office and region and
  // derives the org chain for that office from the database's rows.
  void Use(const DemoEnterprise& e, const char* swjgdm, const char* xzqh) {
    MakeCurrent(e);
    bureau::TRNsrxx r = bureau::Session().Enterprise();
    r.swjgdm = swjgdm;
    r.xzqh = xzqh;
    bureau::Session().SetEnterprise(r);
    bureau::Session().SetOrgChain(bureau::OrgChainOf(db::qryOrgChain(), swjgdm));
  }

  // The opened menu entry as the main window leaves it.
  void OpenMenu(const std::string& sbxmdm, const std::string& sbbddm,
                const std::string& sssq_q = "2026-10-01",
                const std::string& sssq_z = "2026-12-31") {
    base::Json entry{{"sbxmdm", sbxmdm}, {"sssq_q", sssq_q}, {"sssq_z", sssq_z}};
    // A form code adds one sbbd entry; without one the entry has no sbbd member.
    if (!sbbddm.empty()) entry["sbbd"] = base::Json::array({base::Json{{"sbbddm", sbbddm}}});
    bureau::Session().Shared()->jsFunctions = base::Json::array({entry});
    // "0_0" selects the first form of the first entry, "0" the entry alone, matching what the
    // entry was built with.
    bureau::Session().SetMenuIndex(sbbddm.empty() ? "0" : "0_0");
  }

  static std::string Filter(const std::string& sbxmdm, const std::string& sbbddm) {
    return base::Json{{"sbxmdm", sbxmdm}, {"sbbddm", sbbddm}}.dump();
  }

  // Sets the menu as the main window would, then hands SetInfo the matching filter; the result is
  // SetInfo's.
  bool Open(workbook::ReportBook& book, const std::string& sbxmdm, const std::string& sbbddm = "") {
    OpenMenu(sbxmdm, sbbddm);
    return book.SetInfo(Filter(sbxmdm, sbbddm));
  }
};

}  // namespace mbtq::test
