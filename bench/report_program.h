// The program folder the report benchmarks open workbooks in: the built one copied to a
// temporary folder, with the shipped database, templates and configuration files, a demo
// enterprise and the stamp duty's menu entry.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/bureau/org_chain.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"

namespace bench {

namespace fs = std::filesystem;
using namespace mbtq;

const fs::path kDist = MBTQ_DIST;

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Builds a copy of the built program in a per-process temporary folder and points the application
// directory there. The report benchmarks open their workbooks in this copy.
struct Program {
  Program() {
    dir = fs::temp_directory_path() / ("report_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Copies overwrite existing files, so a folder left behind by an earlier process with the same
    // id is refreshed.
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
    // Reads the org chain from the database opened above, starting at the enterprise's authority
    // code.
    session.SetOrgChain(bureau::OrgChainOf(db::qryOrgChain(), enterprise.swjgdm));
    session.SetSavedDir(dir / "saved");
    const base::Json types = base::Json::parse(ReadAll(fs::path(MBTQ_DEMO) / "tax_types.json"));
    session.Shared()->jsTaxTypes = types["sfzxx"];
    // A single menu entry with its period bounds; SetMenuIndex("0") below selects it.
    session.Shared()->jsFunctions = base::Json::array(
        {{{"sbxmdm", "yhslfsycj"}, {"sssq_q", "2026-10-01"}, {"sssq_z", "2026-12-31"}}});
    session.SetMenuIndex("0");
  }
  ~Program() {
    db::CloseDatabase();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// One Program per process, built on the first call; each benchmark calls this before it uses the
// session or the folder.
inline Program& Shared() {
  static Program program;
  return program;
}

}  // namespace bench
