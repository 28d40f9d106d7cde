/*
 * Checks DependencyTracker, which records for each formula cell the ranges it reads and whether it
 * is volatile. Dependents returns every cell reached, directly or through other formulas, from a
 * set of edited cells, plus all volatile cells. Cells are given as {sheet, row, col} and ranges as
 * {sheet, top, left, bottom, right}, all zero-based.
 */
#include "core/sheet/formula/calc_dependencies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mbtq::sheet {
namespace {

// Turns cells into sorted "sheet!A1" strings, so the comparisons do not depend on the order
// Dependents returns them in.
std::vector<std::string> Names(std::vector<CellRef> cells) {
  std::vector<std::string> out;
  for (const CellRef& c : cells) {
    out.push_back(std::to_string(c.sheet) + "!" + CellName(c.row, c.col));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CalcDependenciesTest, FindsDirectAndIndirectDependents) {
  DependencyTracker t;
  t.Add({0, 0, 1}, {{0, 0, 0, 2, 0}}, false);  // B1 = SUM(A1:A3)
  t.Add({0, 1, 1}, {{0, 0, 1, 0, 1}}, false);  // B2 = B1
  t.Add({1, 0, 0}, {{0, 1, 1, 1, 1}}, false);  // other sheet A1 = Sheet1!B2
  t.Add({0, 9, 9}, {{0, 5, 0, 5, 0}}, false);  // J10 = A6

  // A2 lies in A1:A3, which reaches B1, then B2 through B1, then the other sheet's A1 through B2.
  EXPECT_EQ(Names(t.Dependents({{0, 1, 0}})), (std::vector<std::string>{"0!B1", "0!B2", "1!A1"}));
  EXPECT_EQ(Names(t.Dependents({{0, 1, 1}})), (std::vector<std::string>{"1!A1"}));
  EXPECT_EQ(Names(t.Dependents({{0, 5, 0}})), (std::vector<std::string>{"0!J10"}));
  // A4 lies outside every registered range, and no volatile cell exists here, so the result is
  // empty.
  EXPECT_TRUE(t.Dependents({{0, 3, 0}}).empty());
}

TEST(CalcDependenciesTest, RegistrationsOfOneCellAccumulate) {
  DependencyTracker t;
  t.Add({0, 0, 1}, {{0, 0, 0, 0, 0}}, false);  // B1 = A1
  // Add only adds registrations, so a changed formula still appears as a dependent of its old
  // references.
  t.Add({0, 0, 1}, {{0, 2, 0, 2, 0}}, false);  // B1 = A3 later: A1's registration stays
  t.Add({0, 0, 1}, {{0, 2, 0, 2, 0}}, false);  // the same again changes nothing
  EXPECT_EQ(Names(t.Dependents({{0, 0, 0}})), (std::vector<std::string>{"0!B1"}));
  EXPECT_EQ(Names(t.Dependents({{0, 2, 0}})), (std::vector<std::string>{"0!B1"}));
}

TEST(CalcDependenciesTest, CyclesEndAndVolatileCellsAlwaysCome) {
  DependencyTracker t;
  t.Add({0, 0, 0}, {{0, 0, 1, 0, 1}}, false);  // A1 = B1
  t.Add({0, 0, 1}, {{0, 0, 0, 0, 0}}, false);  // B1 = A1
  t.Add({0, 5, 5}, {}, true);                  // F6 = TODAY()
  // The walk stops on the cycle: A1 comes back as its own dependent once, through B1, without
  // looping forever.
  EXPECT_EQ(Names(t.Dependents({{0, 0, 0}})), (std::vector<std::string>{"0!A1", "0!B1", "0!F6"}));
  // H8 feeds nothing, yet the volatile F6 is still returned.
  EXPECT_EQ(Names(t.Dependents({{0, 7, 7}})), (std::vector<std::string>{"0!F6"}));
}

}  // namespace
}  // namespace mbtq::sheet
