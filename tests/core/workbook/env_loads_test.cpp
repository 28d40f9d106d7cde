/*
 * Tests how environmental-tax sources are loaded month by month into a computation sheet.
 * SourceMonths works out which months of a period a source's validity covers. LoadSourcesByMonth,
 * LoadChosenRows and LoadChosenRowsByMonth then fill one row per source month, starting at sheet
 * row 5, and the rules run on those rows. All loads go through the fixture's simulated bureau,
 * wait dialog and message log, and an unusable answer must leave the sheet as it was and be
 * written to the error log. The end-to-end case saves the sheet and reads the written workbook
 * back through an external dump tool.
 */
#include "core/workbook/env/env_loads.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "core/bureau/endpoints.h"
#include "env_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;
namespace fs = std::filesystem;

// Requests to this endpoint are counted: opening a sheet makes one, and the loads themselves make
// none.
constexpr const char* kEnvPath = bureau::endpoints::kEnvTaxSources;

TEST(EnvSourceMonthsTest, MonthsOfThePeriodInWhichTheSourceIsValid) {
  // The clock is fixed at noon on 2024-02-20, so a start that does not parse resolves to February.
  const base::Clock now = [] { return base::FromCivil(base::CivilDate{2024, 2, 20, 12}); };
  // Each case gives the validity range, the period, and the month numbers expected in the order
  // they are returned.
  struct Case {
    const char* from;
    const char* to;
    const char* sssq_q;
    const char* sssq_z;
    std::vector<int> months;
  } cases[] = {
      {"2024-02-15", "2099-12-31", "2024-01-01", "2024-03-31", {2, 3}},
      {"2024-02-15", "", "2024-01-01", "2024-03-31", {}},
      {"2024-02-15", "not a date", "2024-01-01", "2024-03-31", {}},
      {"2020-01-01", "2024-01-31", "2024-01-01", "2024-03-31", {1}},
      {"2020-01-01", "2024-01-01", "2024-01-01", "2024-03-31", {1}},
      {"2024-03-31", "2099-12-31", "2024-01-01", "2024-03-31", {3}},
      {"2024-04-01", "2099-12-31", "2024-01-01", "2024-03-31", {}},
      // A start that is no date counts as now (February 20th).
      {"", "2099-12-31", "2024-01-01", "2024-03-31", {2, 3}},
      // Across the year; a one-month period.
      {"2020-01-01", "2099-12-31", "2023-11-01", "2024-02-29", {11, 12, 1, 2}},
      {"2020-01-01", "2099-12-31", "2024-06-01", "2024-06-30", {6}},
      // A period end before its start still gives its first month.
      {"2020-01-01", "2099-12-31", "2024-06-01", "2024-01-31", {6}},
  };
  // An empty or unparsable end gives no months. An end on the 1st still counts its month, as in
  // 2024-01-01 giving {1}, and a start after the period gives nothing.
  for (const Case& c : cases) {
    std::vector<int> months;
    // Only the month number is kept, so the year crossing is checked by order alone: 11, 12, 1, 2.
    for (const base::CivilDate& m : SourceMonths(c.from, c.to, c.sssq_q, c.sssq_z, now)) {
      // Every returned date must be the first day of its month.
      EXPECT_EQ(m.day, 1);
      months.push_back(m.month);
    }
    EXPECT_EQ(months, c.months) << c.from << " … " << c.to << " in " << c.sssq_q << " … "
                                << c.sssq_z;
  }
}

class EnvLoadsTest : public test::EnvFixture {
 protected:
  // Copies demo source HBS330782001 and overrides only its number and validity, so every row built
  // from it shares that source's other cells.
  static Json Record(const std::string& number, const std::string& from, const std::string& to) {
    Json record = Source("HBS330782001");
    record["税源编号"] = number;
    record["有效期起"] = from;
    record["有效期止"] = to;
    return record;
  }

  // (税源编号, 月份) of the filled rows from the 5th on.
  static std::vector<std::pair<std::string, std::string>> Rows(ReportBook& book) {
    // Reads columns A and B from 0-based row 4 and stops at the first empty A cell, so a gap hides
    // any rows after it.
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 4; !Active(book).DisplayText(row, 0).empty(); ++row)
      rows.emplace_back(Active(book).DisplayText(row, 0), Active(book).DisplayText(row, 1));
    return rows;
  }

  // The loaders write an unusable answer to logs/Err.txt under the test directory.
  std::string ErrText() const { return test::ReadFile(dir_ / "logs" / "Err.txt"); }
};

TEST_F(EnvLoadsTest, SourcesFillOneRowPerValidMonthInTheAnswersOrder) {
  auto book = OpenSheet("hbsdqsjsb", "2024-01-01", "2024-03-31");
  const Json answer = Json::array(
      {Record("S-FEB", "2024-02-15", "2099-12-31"), Record("S-NOEND", "2020-01-01", ""),
       Record("S-JAN", "2020-01-01", "2024-01-31"), Record("S-ALL", "2020-01-01", "2099-12-31")});
  // S-NOEND has no end, so it yields no rows. Rows follow the answer's order rather than the
  // months, which is why S-FEB comes before S-JAN.
  ASSERT_TRUE(LoadSourcesByMonth(*book, answer.dump()));
  using Row = std::pair<std::string, std::string>;
  EXPECT_EQ(Rows(*book), (std::vector<Row>{{"S-FEB", "2"},
                                           {"S-FEB", "3"},
                                           {"S-JAN", "1"},
                                           {"S-ALL", "1"},
                                           {"S-ALL", "2"},
                                           {"S-ALL", "3"}}));
  // Six rows filled from 0-based row 4 leave iActiveRow at the next free row: 4 + 6 = 10.
  EXPECT_EQ(book->iActiveRow, 10);
  // The month is a number; later months are copies of the first.
  EXPECT_EQ(Active(*book).Find(5, 1)->type, sheet::CellType::kNumber);
  // Builds each row-5 name by replacing the last character, which works only because every name
  // listed ends in the single digit 6.
  for (const char* cell : {"C6", "F6", "Q6", "T6", "AB6", "AC6"})
    EXPECT_EQ(At(*book, cell), At(*book, std::string(cell).replace(strlen(cell) - 1, 1, "5")))
        << cell;
  // Copies carry the locks of the cells holding something; empty cells keep the template's.
  EXPECT_TRUE(LockedAt(*book, "C6"));
  // P is empty in the copied row, so row 6 keeps the template's open P while row 5's P stays
  // locked.
  EXPECT_TRUE(LockedAt(*book, "P5"));
  EXPECT_FALSE(LockedAt(*book, "P6"));
  // The dialog first shows the general wait text, then one count text per record, here the fourth
  // of four; it is hidden when the load ends.
  const std::vector<std::string> waits = ui_.wait_texts();
  EXPECT_NE(std::find(waits.begin(), waits.end(), "正在加载税源信息，请稍候..."), waits.end());
  EXPECT_NE(std::find(waits.begin(), waits.end(), "共4条，正在加载第4条税源信息，请稍候..."),
            waits.end());
  EXPECT_FALSE(ui_.wait_visible());

  // A second load starts from the reset template.
  ASSERT_TRUE(LoadSourcesByMonth(*book, Json::array({Record("S-ONE", "2024-03-01", "")}).dump()));
  EXPECT_TRUE(Rows(*book).empty());
}

TEST_F(EnvLoadsTest, UnusableAnswersLeaveTheWorkbookAndAreKept) {
  auto book = OpenSheet("hbsdqsjsb");
  Put(*book, "A5", "typed before");
  struct Case {
    std::string text;
    int code;
  } cases[] = {{"[{\"broken", 121}, {"{\"not\":\"a list\"}", 121}, {"", 123}, {"", 124}};
  // A null chosen list gives both chosen-source loaders nothing usable.
  bureau::Session().Shared()->jsChosenSources = Json();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each failed load must add exactly one message.
    const size_t shown = Messages().size();
    bool loaded = true;
    if (c.code == 121) loaded = LoadSourcesByMonth(*book, c.text);
    if (c.code == 123) loaded = LoadChosenRows(*book);
    if (c.code == 124) loaded = LoadChosenRowsByMonth(*book);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(Messages().size(), shown + 1);
    EXPECT_EQ(Messages().back(), c.code == 124 ? "程序内部异常，无法获取税源信息数据！"
                                               : "程序内部异常，无法获取税源信息！");
    // Err.txt equals each case's own text, so every failure replaces the file rather than
    // appending; the chosen-source cases leave it empty.
    EXPECT_EQ(ErrText(), c.text);
    EXPECT_EQ(At(*book, "A5"), "typed before");
    EXPECT_FALSE(ui_.wait_visible());
  }
}

TEST_F(EnvLoadsTest, ChosenRowsCarryTheirSavedCells) {
  auto book = OpenSheet("hbsdqsjsb", "2024-01-01", "2024-03-31");
  Json& chosen = bureau::Session().Shared()->jsChosenSources;
  chosen = Json::array(
      {Json{{"SyInfo", Record("S-A", "2020-01-01", "2099-12-31")},
            {"Data", {{"2", "2"}, {"9", "100"}, {"10", "50"}}}},
       Json{{"Data", {{"2", "3"}}}},
       Json{{"SyInfo", Record("S-B", "2024-03-01", "2024-03-31")}, {"Data", {{"2", "3"}}}}});
  ASSERT_TRUE(LoadChosenRows(*book));
  using Row = std::pair<std::string, std::string>;
  EXPECT_EQ(Rows(*book), (std::vector<Row>{{"S-A", "2"}, {"S-B", "3"}}));
  EXPECT_EQ(At(*book, "P5"), "50");
  // The air rule ran on the loaded cells: amount 100 × 50 / 100 = 50, then 50 / 0.95 equivalents ×
  // 1.2 = 63.16.
  EXPECT_EQ(At(*book, "U5"), "63.16");
  EXPECT_EQ(At(*book, "I6"), "");
  const std::vector<std::string> waits = ui_.wait_texts();
  EXPECT_NE(std::find(waits.begin(), waits.end(), "共3条，正在加载第2条税源数据，请稍候..."),
            waits.end());

  // The last month's rows spread over the months their source is valid in.
  chosen = Json::array(
      {Json{{"SyInfo", Record("S-A", "2024-02-10", "2099-12-31")},
            {"Data", {{"9", "100"}, {"10", "50"}}}},
       Json{{"Data", {{"9", "1"}}}},
       Json{{"SyInfo", Record("S-GONE", "2020-01-01", "2023-12-31")}, {"Data", {{"9", "1"}}}}});
  // S-A becomes valid on Feb 10, so it fills February and March. S-GONE expired before the period
  // and fills nothing. Each month row gets the same Data, so row 6 repeats I = 100 and the tax.
  ASSERT_TRUE(LoadChosenRowsByMonth(*book));
  EXPECT_EQ(Rows(*book), (std::vector<Row>{{"S-A", "2"}, {"S-A", "3"}}));
  EXPECT_EQ(At(*book, "U5"), "63.16");
  EXPECT_EQ(At(*book, "U6"), "63.16");
  EXPECT_EQ(At(*book, "I6"), "100");
  const std::vector<std::string> spread = ui_.wait_texts();
  // This loader's wait text uses a different wording from the one used by LoadChosenRows.
  EXPECT_NE(std::find(spread.begin(), spread.end(), "共3条，正在加载第3条税源信息数据，请稍候..."),
            spread.end());
}

// What a clerk's session does: log in, open the air and water sheet, take the sources the
// quick selection offers and save the filled sheet.
class EnvEndToEndTest : public test::EnvFixture {
 protected:
  // Runs the external xlsx tool through the shell with single-quoted paths and redirects its
  // output to dump.json. Parsing without exceptions turns bad output into a discarded value.
  Json Dump(const fs::path& file) {
    const fs::path out = dir_ / "dump.json";
    const std::string command = std::string("'") + MBTQ_XLSX_TOOL + "' dump '" + file.string() +
                                "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Json::parse(test::ReadFile(out), nullptr, false);
  }

  // Saves the submitted book first, then points at save.xlsx in its copies folder.
  fs::path SavedCopy(ReportBook& book) {
    EXPECT_TRUE(book.SaveSubmitted());
    return book.CopiesFolder() / "save.xlsx";
  }

  // Keeps the order of the numbers given; an unknown number adds a test failure and an empty
  // object.
  static Json Chosen(const std::vector<std::string>& numbers) {
    Json answer = Json::array();
    for (const std::string& number : numbers) answer.push_back(Source(number));
    return answer;
  }
};

TEST_F(EnvEndToEndTest, DemoSourcesFillTheSheetAndTheSavedCopy) {
  auto book = OpenSheet("hbsdqsjsb");
  // Opening the sheet fetches the sources once, and the load at 304 must not fetch them again.
  EXPECT_EQ(sim_->Requests(kEnvPath).size(), 1u);
  // Sources of the quick selection's list (air and water, not method 5, valid in the period),
  // in its order; 005 became valid in the middle of November.
  const Json answer = Chosen({"HBS330782001", "HBS330782002", "HBS330782003", "HBS330782005"});
  ASSERT_TRUE(LoadSourcesByMonth(*book, answer.dump()));
  EXPECT_EQ(sim_->Requests(kEnvPath).size(), 1u);
  // Row 5 is HBS330782001's October row, a method 1 source, so volume and concentration are typed
  // there.
  Type(*book, "I5", "100");
  Type(*book, "J5", "50");
  // Method 1 measures (I open), method 3 takes the emission itself (P open).
  EXPECT_TRUE(LockedAt(*book, "P5"));
  EXPECT_FALSE(LockedAt(*book, "P8"));
  const Json dump = Dump(SavedCopy(*book));
  ASSERT_FALSE(dump.is_discarded());
  const Json& sheet = dump["sheets"][0];
  std::map<std::string, Json> cells;
  for (const Json& cell : sheet["cells"]) cells[cell["address"].get<std::string>()] = cell;
  // There are eleven expected rows: 001 to 003 cover October to December, and 005 only November
  // and December. Entry i sits in sheet row i + 5.
  const std::vector<std::pair<std::string, int>> rows = {
      {"HBS330782001", 10}, {"HBS330782001", 11}, {"HBS330782001", 12}, {"HBS330782002", 10},
      {"HBS330782002", 11}, {"HBS330782002", 12}, {"HBS330782003", 10}, {"HBS330782003", 11},
      {"HBS330782003", 12}, {"HBS330782005", 11}, {"HBS330782005", 12}};
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string n = std::to_string(i + 5);
    EXPECT_EQ(cells["A" + n]["text"], rows[i].first) << n;
    EXPECT_EQ(cells["B" + n]["value"], rows[i].second) << n;
    EXPECT_EQ(cells["C" + n]["locked"], true) << n;
    EXPECT_EQ(cells["C" + n]["fill"], "D9D9D9") << n;
    EXPECT_FALSE(cells["AB" + n]["text"].get<std::string>().empty()) << n;
  }
  // The eleven rows fill sheet rows 5 to 15, and nothing may follow them.
  EXPECT_EQ(cells.count("A16"), 0u);
  const Json hidden = sheet["hiddenColumns"];
  for (const char* col : {"AA", "AB", "AC"})
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), col), hidden.end()) << col;
  EXPECT_EQ(cells["I5"]["locked"], false);
  EXPECT_EQ(cells["I5"]["fill"], "FFFFFF");
  EXPECT_EQ(cells["P5"]["locked"], true);
  EXPECT_EQ(cells["P5"]["fill"], "D9D9D9");
  EXPECT_EQ(cells["P5"]["text"], "50");
  // The units keep six decimals (50 / 0.95) while the tax is rounded to cents.
  EXPECT_EQ(cells["R5"]["text"], "52.631579");
  EXPECT_EQ(cells["U5"]["text"], "63.16");
  EXPECT_EQ(cells["X5"]["text"], "63.16");
  // Row 11 is HBS330782003's October row, a water source with unit tax 1.4.
  EXPECT_EQ(cells["T11"]["text"], "1.4");

  // The place's sources change: one lacks its end of validity and gives no rows.
  Json sources = Json::parse(test::ReadFile(
      (fs::path(MBTQ_TEST_DATA) / "../../data/demo/env_sources.json").lexically_normal()));
  Json& list = sources["resMap"]["sylb"];
  list[2].erase("syyxqz");
  // The account's sources are replaced in the simulator; the next open fetches them again (the
  // second request), so Source sees the changed list.
  sim_->Control(
      "/__sim/account",
      Json{{"user", test::kHengsen.id}, {"place", 0}, {"set", {{"envSources", sources}}}});
  auto again = OpenSheet("hbsdqsjsb");
  EXPECT_EQ(sim_->Requests(kEnvPath).size(), 2u);
  ASSERT_TRUE(
      LoadSourcesByMonth(*again, Chosen({"HBS330782001", "HBS330782003", "HBS330782005"}).dump()));
  using Row = std::pair<std::string, std::string>;
  std::vector<Row> filled;
  for (int row = 4; !Active(*again).DisplayText(row, 0).empty(); ++row)
    filled.emplace_back(Active(*again).DisplayText(row, 0), Active(*again).DisplayText(row, 1));
  // HBS330782003 now gives no rows, which matches the source whose end of validity was erased.
  EXPECT_EQ(filled, (std::vector<Row>{{"HBS330782001", "10"},
                                      {"HBS330782001", "11"},
                                      {"HBS330782001", "12"},
                                      {"HBS330782005", "11"},
                                      {"HBS330782005", "12"}}));
}

}  // namespace
}  // namespace mbtq::workbook
