// What checking a workbook and building the bureau's request from it need to know besides the
// workbook: the function, its period and form, the enterprise, the clock, the template entry
// and the configuration rows. The window fills it from its state; a tool fills it from files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::db {
class Dataset;
}

namespace mbtq::workbook {

// One row of DM_SB_WJDRPZ_PFS as the request builders read it.
struct ConfigRow {
  std::string sbxmdm;
  std::string sbbddm;
  std::string sheet;
  std::string xh;
  std::string lc;
  std::string dyzb;
  std::string qzgz;
  std::string sjgs;
};

struct FilingContext {
  std::string title;                        // template title
  TemplateKind kind = TemplateKind::kNone;  // the title's kind
  std::string sbxmdm;
  std::string sbbddm;
  std::string sssq_q;
  std::string sssq_z;
  std::string pzxh;
  std::string swjgdm;
  std::string djxh;
  std::string shxydm;
  std::string nsrmc;
  std::string app_version;
  base::Clock clock;                        // empty: the system's
  base::Json entry = base::Json::object();  // the template's entry (check, DataFirstRow, ...)
  std::vector<ConfigRow> config;            // in the order of ConfigRowsSql
  std::vector<std::string> column_map;      // "number=title" pairs of the function's column map

  // The 0-based column of a title of the column map; negative when the title is not there.
  int Column(std::string_view title) const;
};

// The configuration rows of an open dataset, in its current order.
std::vector<ConfigRow> ConfigRowsOf(db::Dataset& dataset);

// The configuration rows of a function read on the main connection.
bool LoadConfigRows(std::string_view sbxmdm, std::string_view sbbddm, std::vector<ConfigRow>* rows,
                    std::string* error);

// A context for the function (sbxmdm, sbbddm) from a program folder: its title, column map,
// template entry (ExcelSet.json or 关联业务往来.json) and configuration rows from the database
// already open. False with `error` for an unknown function or unreadable files.
bool LoadFilingContext(const std::filesystem::path& appdir, std::string_view sbxmdm,
                       std::string_view sbbddm, FilingContext* context, std::string* error);

}  // namespace mbtq::workbook
