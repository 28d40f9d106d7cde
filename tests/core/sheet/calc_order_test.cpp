#include "core/sheet/formula/calc_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace mbtq::sheet {
namespace {

RefRange Cells(int top, int left, int bottom, int right, int sheet = 0) {
  return {sheet, top, left, bottom, right};
}

// Positions of the steps by node, and which nodes came out circular.
struct Result {
  std::map<int, size_t> position;
  std::vector<int> circular;
};

Result Order(const std::vector<CalcNode>& nodes) {
  Result r;
  const std::vector<CalcStep> steps = OrderForEvaluation(nodes);
  EXPECT_EQ(steps.size(), nodes.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(r.position.count(steps[i].node), 0u) << "node twice";
    r.position[steps[i].node] = i;
    if (steps[i].circular) r.circular.push_back(steps[i].node);
  }
  std::sort(r.circular.begin(), r.circular.end());
  return r;
}

TEST(CalcOrderTest, PrecedentsComeFirst) {
  // 0: B1 = SUM(A1:A3) where A2 (node 1) and A3 (node 2) are formulas; A3 = A2*2; A2 = C9.
  const std::vector<RefRange> b1{Cells(0, 0, 2, 0)};
  const std::vector<RefRange> a3{Cells(1, 0, 1, 0)};
  const std::vector<RefRange> a2{Cells(8, 2, 8, 2)};
  const std::vector<CalcNode> nodes{{0, 0, 1, &b1}, {0, 1, 0, &a2}, {0, 2, 0, &a3}};
  Result r = Order(nodes);
  EXPECT_LT(r.position[1], r.position[2]);
  EXPECT_LT(r.position[2], r.position[0]);
  EXPECT_TRUE(r.circular.empty());
}

TEST(CalcOrderTest, FindsCyclesAndOnlyThem) {
  // 0: A1 = B1, 1: B1 = A1 (a pair); 2: C1 = A1 (depends on the pair);
  // 3: D1 = SUM(D1:D2) (refers to itself); 4: E1 = Sheet2!A1 (another sheet, no node there).
  const std::vector<RefRange> a1{Cells(0, 1, 0, 1)};
  const std::vector<RefRange> b1{Cells(0, 0, 0, 0)};
  const std::vector<RefRange> c1{Cells(0, 0, 0, 0)};
  const std::vector<RefRange> d1{Cells(0, 3, 1, 3)};
  const std::vector<RefRange> e1{Cells(0, 0, 0, 0, 1)};
  const std::vector<CalcNode> nodes{
      {0, 0, 0, &a1}, {0, 0, 1, &b1}, {0, 0, 2, &c1}, {0, 0, 3, &d1}, {0, 0, 4, &e1}};
  Result r = Order(nodes);
  EXPECT_EQ(r.circular, (std::vector<int>{0, 1, 3}));
  EXPECT_GT(r.position[2], r.position[0]);
  EXPECT_GT(r.position[2], r.position[1]);
}

TEST(CalcOrderTest, LongChainsNeedNoRecursion) {
  // A(i) = A(i-1) + 1 for 200,000 rows, listed bottom-up.
  const int n = 200000;
  std::vector<std::vector<RefRange>> refs(n);
  std::vector<CalcNode> nodes;
  for (int i = n - 1; i >= 0; --i) {
    if (i > 0) refs[i].push_back(Cells(i - 1, 0, i - 1, 0));
    nodes.push_back({0, i, 0, &refs[i]});
  }
  const std::vector<CalcStep> steps = OrderForEvaluation(nodes);
  ASSERT_EQ(steps.size(), static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(nodes[steps[k].node].row, k);
    ASSERT_FALSE(steps[k].circular);
  }
}

TEST(CalcOrderTest, AffectedNodesAreThoseReachedFromTheEditedCells) {
  // Candidates: 0: B1 = A1*2; 1: B2 = B1+1; 2: B3 = C9 (stale candidate, no longer refers
  // to A1); 3: B4 = B3 (depends only on the stale one); 4: B5 = TODAY() (seed);
  // 5: other sheet A1 = SUM(Sheet1!B1:B2).
  const std::vector<RefRange> b1{Cells(0, 0, 0, 0)};
  const std::vector<RefRange> b2{Cells(0, 1, 0, 1)};
  const std::vector<RefRange> b3{Cells(8, 2, 8, 2)};
  const std::vector<RefRange> b4{Cells(2, 1, 2, 1)};
  const std::vector<RefRange> b5;
  const std::vector<RefRange> other{Cells(0, 1, 1, 1)};
  std::vector<CalcNode> nodes{{0, 0, 1, &b1}, {0, 1, 1, &b2},       {0, 2, 1, &b3},
                              {0, 3, 1, &b4}, {0, 4, 1, &b5, true}, {1, 0, 0, &other}};
  const std::vector<CalcStep> steps = OrderAffected(nodes, {{0, 0, 0}});
  std::vector<int> got;
  for (const CalcStep& s : steps) got.push_back(s.node);
  ASSERT_EQ(got.size(), 4u);
  const auto pos = [&](int node) { return std::find(got.begin(), got.end(), node) - got.begin(); };
  EXPECT_LT(pos(0), pos(1));
  EXPECT_LT(pos(1), pos(5));
  EXPECT_LT(pos(4), 4);
  EXPECT_EQ(pos(2), 4);  // not there
  EXPECT_EQ(pos(3), 4);

  // An edit of C9 reaches the two others instead.
  EXPECT_EQ(OrderAffected(nodes, {{0, 8, 2}}).size(), 3u);  // B3, B4 and the seed B5
}

TEST(CalcOrderTest, WholeColumnsAndOtherSheets) {
  // 0: Sheet1!B1 = SUM(Sheet2!A:A); 1: Sheet2!A5 = Sheet1!C1; 2: Sheet1!C1 = 1.
  const std::vector<RefRange> b1{Cells(0, 0, kMaxRows - 1, 0, 1)};
  const std::vector<RefRange> a5{Cells(0, 2, 0, 2, 0)};
  const std::vector<RefRange> c1;
  const std::vector<CalcNode> nodes{{0, 0, 1, &b1}, {1, 4, 0, &a5}, {0, 0, 2, &c1}};
  Result r = Order(nodes);
  EXPECT_LT(r.position[2], r.position[1]);
  EXPECT_LT(r.position[1], r.position[0]);
}

}  // namespace
}  // namespace mbtq::sheet
