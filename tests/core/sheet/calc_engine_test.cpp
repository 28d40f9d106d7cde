/*
 * Checks CalcEngine, which attaches itself to a Workbook as its calculator and recalculates
 * formulas. RecalculateAll evaluates every formula. After that each edit reevaluates only the
 * cells that depend on the edited one, and evaluation_count shows how many evaluations ran. A
 * Batch delays recalculation until it ends. Row inserts and deletes rewrite references in every
 * sheet, cycles become #VALUE!, and TODAY() reads an injectable clock. Show and ValueAt turn cells
 * into text so the checks can compare strings.
 */
#include "core/sheet/formula/calc_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace mbtq::sheet {
namespace {

// Numbers are printed with %.15g, so 1.15 shows as "1.15" rather than with binary rounding noise.
// A missing cell shows as "none".
std::string Show(const Cell* c) {
  if (!c) return "none";
  char buffer[64];
  switch (c->type) {
    case CellType::kEmpty:
      return "empty";
    case CellType::kNumber:
      std::snprintf(buffer, sizeof buffer, "%.15g", c->number);
      return buffer;
    case CellType::kText:
      return "\"" + c->text + "\"";
    case CellType::kBoolean:
      return c->number != 0 ? "TRUE" : "FALSE";
    case CellType::kError:
      return c->text;
  }
  return "?";
}

std::string ValueAt(const Workbook& book, int sheet, const std::string& name) {
  int row = 0;
  int col = 0;
  if (!ParseCellName(name, &row, &col)) return "bad name";
  return Show(book.GetSheet(sheet).Find(row, col));
}

std::string FormulaAt(const Workbook& book, int sheet, const std::string& name) {
  int row = 0;
  int col = 0;
  if (!ParseCellName(name, &row, &col)) return "bad name";
  const Cell* c = book.GetSheet(sheet).Find(row, col);
  return c ? c->formula : "none";
}

// Put writes a formula without the leading "=". The first test passes formulas with "=", so both
// forms are accepted.
void Put(Sheet* s, const std::string& name, const std::string& formula) {
  int row = 0;
  int col = 0;
  ASSERT_TRUE(ParseCellName(name, &row, &col)) << name;
  s->SetFormula(row, col, formula);
}

TEST(CalcEngineTest, CalculatesFormulasOfALoadedWorkbook) {
  struct Case {
    const char* formula;
    const char* expected;
  };
  // "=\"abc\"=\"ABC\"" shows that text comparison ignores case. LEN counts the two characters, not
  // their bytes. The SUMIF pattern "10*" matches the texts "101" and "102", so it sums B1 and B3:
  // 10 + 30 = 40. B:B sums to 60 over a COUNT of 3, which gives 20.
  const Case cases[] = {
      {"=SUM(A1:A3)", "6.5"},
      {"=ROUND(A1*1.2,2)", "1.38"},
      {"=IF(A1>0,A1,0)", "1.15"},
      {"=IF(A2>9,A1,0)", "0"},
      {"=\"城镇\"&A1", "\"城镇1.15\""},
      {"=LEN(\"城镇\")", "2"},
      {"=50%", "0.5"},
      {"=1E3", "1000"},
      {"=TRUE", "TRUE"},
      {"=\"abc\"=\"ABC\"", "TRUE"},
      {"=SUMIF('城镇土地使用税'!A1:A3,\"10*\",'城镇土地使用税'!B1:B3)", "40"},
      {"=SUM(城镇土地使用税!B:B)/COUNT(城镇土地使用税!B:B)", "20"},
      {"=NOSUCH(A1)", "#NAME?"},
      {"=SUM(A1:A3", "#NAME?"},  // not a formula we can read
  };
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  Sheet* tax = book.AddSheet("城镇土地使用税");
  s->SetNumber(0, 0, 1.15);
  s->SetNumber(1, 0, 2.35);
  s->SetNumber(2, 0, 3);
  tax->SetText(0, 0, "101");
  tax->SetText(1, 0, "201");
  tax->SetText(2, 0, "102");
  for (int r = 0; r < 3; ++r) tax->SetNumber(r, 1, 10.0 * (r + 1));
  int row = 0;
  for (const Case& c : cases) s->SetFormula(row++, 3, c.formula);
  // A value cached from a file stays visible until the first recalculation, even though the
  // formula in D1 would give 6.5.
  s->SetCachedValue(0, 3, CellValue::Number(999));  // as read from a file

  CalcEngine engine(book);
  // Constructing the engine registers it with the workbook, and from then on edits trigger
  // recalculation.
  EXPECT_EQ(book.calculator(), &engine);
  EXPECT_EQ(ValueAt(book, 0, "D1"), "999");  // kept until the first recalculation
  engine.RecalculateAll();
  row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Show(s->Find(row++, 3)), c.expected) << c.formula;
  }
  // The unparsable formula shows #NAME? without being evaluated, so the count is one less than the
  // number of cases.
  EXPECT_EQ(engine.evaluation_count(), std::size(cases) - 1);  // the unreadable one is not run
}

TEST(CalcEngineTest, AnEditRecalculatesExactlyItsDependents) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  Sheet* other = book.AddSheet("其他");
  for (int r = 0; r < 10; ++r) s->SetNumber(r, 0, r + 1);  // A1..A10 = 1..10
  CalcEngine engine(book);
  // The engine already exists, so each Put is evaluated at once and the values can be checked
  // without RecalculateAll.
  Put(s, "B1", "A1*2");
  Put(s, "B2", "B1+1");
  Put(s, "C5", "A5");
  Put(s, "D1", "SUM(A1:A3)");
  Put(other, "A1", "Sheet1!B2*10");
  Put(s, "E1", "A9+0*A10");
  EXPECT_EQ(ValueAt(book, 0, "B2"), "3");
  EXPECT_EQ(ValueAt(book, 1, "A1"), "30");

  struct Case {
    const char* cell;  // set to 100
    size_t evaluations;
  };
  // An edit of A1 reaches B1, B1 reaches B2, and B2 reaches the other sheet's A1, plus D1 through
  // A1:A3, so 4 evaluations. A7 feeds nothing. E1 reads A10 even though it multiplies it by 0.
  const Case cases[] = {
      {"A1", 4},              // B1, B2, D1, 其他!A1
      {"A2", 1},              // D1
      {"A5", 1},              // C5
      {"A7", 0},  {"B2", 1},  // a formula cell overwritten by a value: 其他!A1
      {"A10", 1},             // E1
  };
  for (const Case& c : cases) {
    const size_t before = engine.evaluation_count();
    int row = 0;
    int col = 0;
    ASSERT_TRUE(ParseCellName(c.cell, &row, &col));
    s->SetNumber(row, col, 100);
    EXPECT_EQ(engine.evaluation_count() - before, c.evaluations) << c.cell;
  }
  // B1 is 100·2. B2 now holds the plain value 100. D1 is 100 + 100 + 3, the sum of A1:A3 after the
  // edits. The other sheet's A1 is 100·10.
  EXPECT_EQ(ValueAt(book, 0, "B1"), "200");
  EXPECT_EQ(ValueAt(book, 0, "B2"), "100");
  EXPECT_EQ(ValueAt(book, 0, "D1"), "203");
  EXPECT_EQ(ValueAt(book, 0, "C5"), "100");
  EXPECT_EQ(ValueAt(book, 1, "A1"), "1000");

  // A changed formula listens to its new references only.
  Put(s, "B1", "A3*3");
  // B1 = A3·3 = 3·3 = 9. The old reference to A1 no longer triggers B1, even though the tracker
  // only adds registrations.
  EXPECT_EQ(ValueAt(book, 0, "B1"), "9");
  size_t before = engine.evaluation_count();
  s->SetNumber(0, 0, 5);  // A1: only D1 now
  EXPECT_EQ(engine.evaluation_count() - before, 1u);
  before = engine.evaluation_count();
  s->SetNumber(2, 0, 4);  // A3: B1 and D1
  EXPECT_EQ(engine.evaluation_count() - before, 2u);
  EXPECT_EQ(ValueAt(book, 0, "B1"), "12");

  // A batch recalculates once, each dependent once.
  before = engine.evaluation_count();
  {
    // The three edits inside the batch cause one recalculation when it goes out of scope. B1 and
    // D1 are each evaluated once, not once per edit.
    Batch batch(book);
    s->SetNumber(0, 0, 1);
    s->SetNumber(1, 0, 1);
    s->SetNumber(2, 0, 1);
  }
  EXPECT_EQ(engine.evaluation_count() - before, 2u);  // B1 and D1
  EXPECT_EQ(ValueAt(book, 0, "D1"), "3");
}

// libixion's tracker aborts when registrations are removed and added again over time; the
// engine only adds, and keeps counting exactly.
TEST(CalcEngineTest, RewritingFormulasManyTimesStaysExact) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  // Each round rewrites all 3000 formulas to read the other factor cell. The edit of the cell in
  // use must reevaluate exactly n formulas, and the edit of the unused cell must reevaluate none.
  const int n = 3000;
  for (int r = 0; r < n; ++r) s->SetNumber(r, 0, r);
  s->SetNumber(0, 1, 1);  // B1
  s->SetNumber(1, 1, 2);  // B2
  CalcEngine engine(book);
  for (int round = 0; round < 6; ++round) {
    const std::string factor = round % 2 ? "$B$1" : "$B$2";
    {
      Batch batch(book);
      for (int r = 0; r < n; ++r) {
        s->SetFormula(r, 2, "A" + std::to_string(r + 1) + "*" + factor);
      }
    }
    size_t before = engine.evaluation_count();
    s->SetNumber(round % 2 ? 0 : 1, 1, 10 + round);  // the factor in use
    ASSERT_EQ(engine.evaluation_count() - before, static_cast<size_t>(n)) << round;
    before = engine.evaluation_count();
    s->SetNumber(round % 2 ? 1 : 0, 1, 20 + round);  // the one no formula uses now
    ASSERT_EQ(engine.evaluation_count() - before, 0u) << round;
    // C3 is A3·factor, 2·(10 + round), because A3 holds its zero-based row, 2.
    EXPECT_EQ(ValueAt(book, 0, "C3"), std::to_string(2 * (10 + round)));
  }
  // Cell by cell as well, interleaved with edits.
  for (int r = 0; r < n; r += 7) {
    s->SetFormula(r, 2, "A" + std::to_string(r + 1) + "+1");
    const size_t before = engine.evaluation_count();
    s->SetNumber(r, 0, -1);
    ASSERT_EQ(engine.evaluation_count() - before, 1u) << r;
  }
  // Row 7 is one of the rewritten rows (7 = 7·1), so C8 = −1 + 1 = 0.
  EXPECT_EQ(ValueAt(book, 0, "C8"), "0");
}

TEST(CalcEngineTest, CircularReferencesGiveAnErrorInTheirCellsOnly) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  s->SetNumber(0, 3, 4);                  // D1
  s->SetFormula(0, 0, "B1+1");            // A1
  s->SetFormula(0, 1, "A1+1");            // B1
  s->SetFormula(0, 2, "D1*2");            // C1: not on the cycle
  s->SetFormula(1, 0, "SUM(A2:A3)");      // A2: refers to itself
  s->SetFormula(2, 2, "IFERROR(A1,-1)");  // C3: catches the cycle's error
  CalcEngine engine(book);
  engine.RecalculateAll();
  // Every cell on the cycle and the self-referencing A2 get #VALUE!. C1 reads only D1 and still
  // computes 4·2, and C3 catches A1's error with IFERROR.
  EXPECT_EQ(ValueAt(book, 0, "A1"), "#VALUE!");
  EXPECT_EQ(ValueAt(book, 0, "B1"), "#VALUE!");
  EXPECT_EQ(ValueAt(book, 0, "A2"), "#VALUE!");
  EXPECT_EQ(ValueAt(book, 0, "C1"), "8");
  EXPECT_EQ(ValueAt(book, 0, "C3"), "-1");

  // Breaking the cycle makes both cells calculate again.
  s->SetNumber(0, 3, 5);
  EXPECT_EQ(ValueAt(book, 0, "C1"), "10");
  s->SetFormula(0, 1, "D1");
  // B1 = D1 = 5 ends the cycle, and then A1 = 5 + 1 and C3 = A1 both calculate again.
  EXPECT_EQ(ValueAt(book, 0, "B1"), "5");
  EXPECT_EQ(ValueAt(book, 0, "A1"), "6");
  EXPECT_EQ(ValueAt(book, 0, "C3"), "6");
}

TEST(CalcEngineTest, DeletingRowsRewritesReferencesInAllSheets) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  Sheet* tax = book.AddSheet("城镇土地使用税");
  for (int r = 0; r < 10; ++r) s->SetNumber(r, 0, r + 1);  // A1..A10 = 1..10
  Put(s, "B1", "SUM(A1:A10)");
  Put(s, "B2", "A8");
  Put(s, "B3", "A5+1");
  Put(s, "C10", "A10*2");
  Put(tax, "A1", "Sheet1!A9");
  Put(tax, "A2", "SUM(Sheet1!A4:A6)");
  Put(tax, "A3", "'Sheet1'!A6&\"x\"");
  Put(tax, "A4", "A8");  // its own sheet: untouched
  CalcEngine engine(book);
  engine.RecalculateAll();
  EXPECT_EQ(ValueAt(book, 0, "B1"), "55");

  // DeleteRows takes a zero-based first row and a count, so (4, 2) removes rows 5 and 6.
  s->DeleteRows(4, 2);  // rows 5 and 6
  struct Case {
    int sheet;
    const char* cell;
    const char* formula;
    const char* value;
  };
  // A range shrinks around the deleted rows: A1:A10 becomes A1:A8, which is 55 − 5 − 6 = 44. A
  // reference into the deleted rows becomes #REF!, keeping any sheet prefix. References below them
  // move up by 2. The other sheet's own-sheet A8 is left as it is and reads an empty cell as 0.
  const Case cases[] = {
      {0, "B1", "SUM(A1:A8)", "44"},
      {0, "B2", "A6", "8"},
      {0, "B3", "#REF!+1", "#REF!"},
      {0, "C8", "A8*2", "20"},  // the formula cell moved with its row
      {1, "A1", "Sheet1!A7", "9"},
      {1, "A2", "SUM(Sheet1!A4:A4)", "4"},
      {1, "A3", "'Sheet1'!#REF!&\"x\"", "#REF!"},
      {1, "A4", "A8", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormulaAt(book, c.sheet, c.cell), c.formula) << c.cell;
    EXPECT_EQ(ValueAt(book, c.sheet, c.cell), c.value) << c.cell;
  }
  EXPECT_EQ(FormulaAt(book, 0, "C10"), "none");

  // Dependencies follow the new references.
  const size_t before = engine.evaluation_count();
  // After the shift the old A9 is A7, so the edit reaches B1 and the other sheet's A1. B1 = 44 − 9
  // + 1000 = 1035.
  s->SetNumber(6, 0, 1000);  // A7: B1 and 城镇土地使用税!A1
  EXPECT_EQ(engine.evaluation_count() - before, 2u);
  EXPECT_EQ(ValueAt(book, 1, "A1"), "1000");
  EXPECT_EQ(ValueAt(book, 0, "B1"), "1035");
}

TEST(CalcEngineTest, InsertingRowsGrowsRangesThatSpanThem) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  Sheet* other = book.AddSheet("Other");
  for (int r = 0; r < 5; ++r) s->SetNumber(r, 0, r + 1);  // A1..A5
  Put(s, "B1", "SUM(A1:A5)");
  Put(s, "B5", "A5*10");
  Put(other, "A1", "SUM(Sheet1!A3:A5)+Sheet1!A2");
  CalcEngine engine(book);
  engine.RecalculateAll();

  // InsertRows(2, 2) inserts two rows before zero-based row 2. A range that spans the insert point
  // grows (A1:A5 becomes A1:A7), a range below it moves (A3:A5 becomes A5:A7), and A2 above it
  // stays.
  s->InsertRows(2, 2);  // before row 3
  EXPECT_EQ(FormulaAt(book, 0, "B1"), "SUM(A1:A7)");
  EXPECT_EQ(FormulaAt(book, 0, "B7"), "A7*10");
  EXPECT_EQ(FormulaAt(book, 1, "A1"), "SUM(Sheet1!A5:A7)+Sheet1!A2");
  EXPECT_EQ(ValueAt(book, 0, "B7"), "50");
  // The other sheet's A1 is the sum of A5:A7 (3 + 4 + 5) plus A2 (2), which gives 14.
  EXPECT_EQ(ValueAt(book, 1, "A1"), "14");

  s->SetNumber(2, 0, 100);  // the new A3
  EXPECT_EQ(ValueAt(book, 0, "B1"), "115");
  // The new A3 lies inside B1's grown range but outside A5:A7, so only B1 changes: 15 + 100.
  EXPECT_EQ(ValueAt(book, 1, "A1"), "14");
}

TEST(CalcEngineTest, TodayComesFromTheClockAndIsAlwaysRecalculated) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  base::CivilDate day{2024, 5, 17, 9};
  // The clock function is called at evaluation time, so changing day later changes what TODAY()
  // returns.
  CalcEngine engine(book, [&] { return base::FromCivil(day); });
  Put(s, "A1", "TODAY()");
  Put(s, "A2", "YEAR(A1)*100+MONTH(A1)");
  EXPECT_EQ(ValueAt(book, 0, "A2"), "202405");
  day = {2025, 1, 2, 9};
  // An edit unrelated to A1 still reevaluates TODAY() and its dependent A2, because volatile cells
  // come with every recalculation.
  s->SetNumber(9, 9, 1);  // any edit
  EXPECT_EQ(ValueAt(book, 0, "A1"), "45659");
  EXPECT_EQ(ValueAt(book, 0, "A2"), "202501");
}

TEST(CalcEngineTest, LongChainsAndManyDependents) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  const int n = 20000;
  s->SetNumber(0, 0, 1);
  for (int r = 1; r < n; ++r) s->SetFormula(r, 0, "A" + std::to_string(r) + "+1");
  // Every B cell reads $A$1, so the one cell has 20000 dependents, while column A forms a
  // 20000-long chain.
  for (int r = 0; r < n; ++r) s->SetFormula(r, 1, "$A$1*2");
  s->SetFormula(0, 2, "SUM(A:A)");
  CalcEngine engine(book);
  engine.RecalculateAll();
  EXPECT_EQ(ValueAt(book, 0, "A20000"), "20000");
  // The sum of 1 through 20000 is 20000·20001/2 = 200010000.
  EXPECT_EQ(ValueAt(book, 0, "C1"), "200010000");

  const size_t before = engine.evaluation_count();
  s->SetNumber(0, 0, 2);
  // The edit reaches the 19999 chain cells in A, the 20000 B cells and C1, which is 2n
  // evaluations. Each A value grows by 1, so the sum grows by 20000.
  EXPECT_EQ(engine.evaluation_count() - before, static_cast<size_t>(2 * n));  // all but A1
  EXPECT_EQ(ValueAt(book, 0, "A20000"), "20001");
  EXPECT_EQ(ValueAt(book, 0, "B20000"), "4");
  EXPECT_EQ(ValueAt(book, 0, "C1"), "200030000");
}

TEST(CalcEngineTest, SheetsAddedLaterAreFound) {
  Workbook book;
  Sheet* s = book.AddSheet("Sheet1");
  // MakeCalculator returns an owning pointer, and the workbook's calculator stays set only while
  // that pointer holds the engine.
  auto calculator = MakeCalculator(book);
  EXPECT_EQ(book.calculator(), calculator.get());
  Put(s, "A1", "Later!A1+1");
  // A sheet that does not exist yet gives #REF!. Adding it and setting a value there recalculates
  // A1 to 41 + 1.
  EXPECT_EQ(ValueAt(book, 0, "A1"), "#REF!");
  Sheet* later = book.AddSheet("Later");
  later->SetNumber(0, 0, 41);
  EXPECT_EQ(ValueAt(book, 0, "A1"), "42");
  calculator.reset();
  EXPECT_EQ(book.calculator(), nullptr);
}

}  // namespace
}  // namespace mbtq::sheet
