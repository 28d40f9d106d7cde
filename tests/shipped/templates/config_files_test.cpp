// The shipped configuration files parse and name only sheets that exist in their templates.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/base/text_utils.h"
#include "core/workbook/address/list_sources.h"
#include "core/workbook/registry/filing_functions.h"
#include "template_table.h"

namespace {

using nlohmann::json;

json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

std::filesystem::path AppFile(const char* name) {
  return test::DistDir() / std::filesystem::u8path(name);
}

// Every sheet caption an entry names exists in the entry's template.
void CheckEntry(const std::string& title, const json& entry) {
  SCOPED_TRACE(title);
  const std::string file = test::TemplateFileOf(title);
  ASSERT_FALSE(file.empty()) << "no template for the title";
  auto book = test::LoadTemplate(file);
  ASSERT_TRUE(book) << file;
  for (const char* member : {"DataFirstRow", "valself", "listVal", "infile", "check"}) {
    if (!entry.contains(member)) continue;
    for (const auto& [sheet, value] : entry[member].items()) {
      EXPECT_NE(book->FindSheet(sheet), nullptr) << member << ": " << sheet;
      if (std::string(member) != "infile") continue;
      for (const auto& e : value)
        EXPECT_NE(book->FindSheet(e["sheetinfo"]["name"].get<std::string>()), nullptr);
    }
  }
  // Request building and the "no data" refusal need checkcol and rowneed on the data sheets.
  ASSERT_TRUE(entry.contains("check"));
  for (const auto& [sheet, check] : entry["check"].items()) {
    EXPECT_TRUE(check.contains("rowb")) << sheet;
    EXPECT_TRUE(check.contains("checkcol")) << sheet;
  }
  // Entries address data rows: every cell range starts at or below the first data row.
  for (const char* member : {"valself", "listVal", "infile"}) {
    if (!entry.contains(member) || !entry.contains("DataFirstRow")) continue;
    for (const auto& [sheet, list] : entry[member].items()) {
      if (!entry["DataFirstRow"].contains(sheet)) continue;
      const int first = entry["DataFirstRow"][sheet].get<int>();
      for (const auto& e : list) {
        const json& cell = e.contains("child") ? e["child"][0]["cell"] : e["cell"];
        if (cell.contains("rowe")) continue;  // fixed cells above the data rows
        EXPECT_GE(cell["rowb"].get<int>(), first) << sheet;
      }
    }
  }
}

TEST(ConfigFiles, ExcelSetCoversEveryTemplate) {
  const json set = ReadJson(AppFile("ExcelSet.json"));
  ASSERT_FALSE(set.is_discarded());
  std::set<std::string> titles;
  for (const auto& [title, entry] : set.items()) {
    titles.insert(title);
    CheckEntry(title, entry);
  }
  for (const auto& t : test::TemplateSheets()) {
    if (t.title != "印花税台账") {
      EXPECT_TRUE(titles.count(t.title)) << t.title;
    }
  }
  // Workbooks without data rows must fail the checks.
  for (const char* title : {"城镇土地使用税采集模板", "印花税税源信息采集模板",
                            "大气、水污染物计算", "车辆税源信息采集", "船舶税源信息采集"}) {
    bool needs_rows = false;
    for (const auto& [sheet, check] : set[title]["check"].items())
      needs_rows = needs_rows || check.value("rowneed", 0) >= 1;
    EXPECT_TRUE(needs_rows) << title;
  }
}

TEST(ConfigFiles, RelatedPartyEntry) {
  const json doc = ReadJson(AppFile("关联业务往来.json"));
  ASSERT_FALSE(doc.is_discarded());
  ASSERT_TRUE(doc.contains("企业年度关联业务往来报告表"));
  CheckEntry("企业年度关联业务往来报告表", doc["企业年度关联业务往来报告表"]);
}

// The cell ranges of a picker, list or in-workbook list entry (a child list counts cell by cell).
std::vector<json> CellsOf(const json& entry) {
  std::vector<json> cells;
  if (entry.contains("child")) {
    for (const auto& child : entry["child"]) cells.push_back(child["cell"]);
  } else {
    cells.push_back(entry["cell"]);
  }
  return cells;
}

// The 1-based columns of a range: colb as an array, or colb … cole.
std::vector<int> ColumnsOf(const json& cell) {
  if (cell["colb"].is_array()) return cell["colb"].get<std::vector<int>>();
  const int first = cell["colb"].get<int>();
  std::vector<int> columns;
  for (int c = first; c <= cell.value("cole", first); ++c) columns.push_back(c);
  return columns;
}

// Each configuration file with its entries, as the window finds them.
std::vector<std::pair<std::string, json>> ConfigEntries() {
  std::vector<std::pair<std::string, json>> entries;
  for (const char* name : {"ExcelSet.json", "关联业务往来.json"}) {
    const json doc = ReadJson(AppFile(name));
    EXPECT_FALSE(doc.is_discarded()) << name;
    if (doc.is_discarded()) continue;
    for (const auto& [title, entry] : doc.items()) entries.emplace_back(title, entry);
  }
  return entries;
}

// A list code gives a list on its template, and a code the window does not know has its
// fallback list: otherwise the cell opens nothing and a value the checks require can never
// be entered.
TEST(ConfigFiles, ListCodesGiveListsOnTheirTemplates) {
  using mbtq::workbook::ListSource;
  const json fallback = ReadJson(AppFile("valself.json"));
  ASSERT_FALSE(fallback.is_discarded());
  for (const auto& [title, entry] : ConfigEntries()) {
    if (!entry.contains("valself")) continue;
    const auto* function = mbtq::workbook::FilingFunctionOfTitle(title);
    ASSERT_NE(function, nullptr) << title;
    for (const auto& [sheet, list] : entry["valself"].items()) {
      for (const auto& e : list) {
        const std::string code = e["pzdm"].get<std::string>();
        SCOPED_TRACE(title + " / " + sheet + " / " + code + " at column " +
                     std::to_string(ColumnsOf(CellsOf(e)[0])[0]));
        const ListSource source = mbtq::workbook::ListSourceOf(
            code, mbtq::workbook::TemplateKindOf(title), sheet, function->sbxmdm);
        EXPECT_NE(source, ListSource::kNone);
        if (source == ListSource::kFallback) {
          EXPECT_TRUE(fallback.contains(code) && !fallback[code].empty());
        }
      }
    }
  }
}

// Editors and lists open only on unlocked cells: an entry on a locked cell is dead. The
// sampling sheet keeps its equivalent and coefficient closed until a row's pollutant has them.
TEST(ConfigFiles, ConfiguredCellsAreOpen) {
  const std::set<std::pair<std::string, std::string>> kOpenedByTheCode = {
      {"抽样测算", "特征系数"}, {"抽样测算", "污染当量值（特征值）（千克或吨）"}};
  for (const auto& [title, entry] : ConfigEntries()) {
    const auto* function = mbtq::workbook::FilingFunctionOfTitle(title);
    ASSERT_NE(function, nullptr) << title;
    std::map<int, std::string> titles;
    for (const auto& [col, heading] : test::SplitColumnMap(function->column_map()))
      titles.emplace(col, heading);
    const std::string file = test::TemplateFileOf(title);
    auto book = test::LoadTemplate(file);
    ASSERT_TRUE(book) << file;
    for (const char* member : {"valself", "listVal", "infile"}) {
      if (!entry.contains(member)) continue;
      for (const auto& [caption, list] : entry[member].items()) {
        const auto* sheet = book->FindSheet(caption);
        ASSERT_NE(sheet, nullptr) << caption;
        for (const auto& e : list) {
          for (const json& cell : CellsOf(e)) {
            const int row = cell["rowb"].get<int>();
            for (int column : ColumnsOf(cell)) {
              if (kOpenedByTheCode.count({title, titles[column]})) continue;
              EXPECT_FALSE(sheet->IsLocked(row - 1, column - 1))
                  << title << " / " << caption << " / " << member << ": row " << row << ", column "
                  << column << " (" << mbtq::base::ColumnLetters(column) << ")";
            }
          }
        }
      }
    }
  }
}

// The relief codes of the environmental sheets (sheet 代码表) are offered in the relief column
// only, never in a computed tax column.
TEST(ConfigFiles, ReliefCodesGoIntoTheReliefColumn) {
  int lists = 0;
  for (const auto& [title, entry] : ConfigEntries()) {
    if (!entry.contains("infile")) continue;
    const auto* function = mbtq::workbook::FilingFunctionOfTitle(title);
    ASSERT_NE(function, nullptr) << title;
    std::map<int, std::string> titles;
    for (const auto& [col, heading] : test::SplitColumnMap(function->column_map()))
      titles.emplace(col, heading);
    for (const auto& [sheet, list] : entry["infile"].items()) {
      for (const auto& e : list) {
        if (e["sheetinfo"].value("name", "") != "代码表") continue;
        ++lists;
        for (int column : ColumnsOf(e["cell"])) {
          EXPECT_EQ(titles[column], "减免性质代码和项目名称") << title << " column " << column;
        }
      }
    }
  }
  EXPECT_EQ(lists, 3);  // 大气、水, 固废 and 抽样测算; 噪声 has no relief column
}

std::vector<std::string> TableColumns(const char* table) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  const std::string path = (test::DistDir() / "tax_sb.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + table + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return names;
}

TEST(ConfigFiles, GridSchemas) {
  const json doc = ReadJson(AppFile("DS/SchemaManager.json"));
  ASSERT_FALSE(doc.is_discarded());
  // The ledger grid holds exactly the table's columns plus the tick and the marker.
  std::set<std::string> declared;
  for (const auto& c : doc["DS"]["YHSTZ"]["COLUMNS"]) declared.insert(c["NAME"].get<std::string>());
  std::set<std::string> expected = {"bz", "bzhave"};
  for (const auto& n : TableColumns("SB_CXS_YHSLFSYXX")) expected.insert(n);
  EXPECT_GT(expected.size(), 2u);
  EXPECT_EQ(declared, expected);
  for (const auto& c : doc["DS"]["YHSTZ"]["COLUMNS"]) {
    if (c["NAME"] == "bz") {
      EXPECT_EQ(c["DATATYPE"], "CHECK");
    }
  }

  std::set<std::string> invoice;
  for (const auto& c : doc["DS"]["NCPFPDKL"]["COLUMNS"])
    invoice.insert(c["NAME"].get<std::string>());
  for (const char* f : {"FPDM", "FPHM", "KPRQ"}) EXPECT_TRUE(invoice.count(f)) << f;
  std::set<std::string> modules;
  for (const auto& m : doc["module"]) {
    modules.insert(m["NAME"].get<std::string>());
    EXPECT_FALSE(m["CHSNAME"].get<std::string>().empty());
    EXPECT_TRUE(doc["DS"].contains(m["NAME"].get<std::string>()));
  }
  EXPECT_TRUE(modules.count("NCPFPDKL"));
  EXPECT_GE(modules.size(), 2u);
}

}  // namespace
