#include "core/sheet/formula/calc_order.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace mbtq::sheet {
namespace {

// The nodes of one sheet by column, each column's rows sorted, for finding the nodes that
// lie inside a referenced rectangle.
using ColumnIndex = std::map<int, std::vector<std::pair<int, int>>>;  // col -> (row, node)

// Edges from each node to the nodes it refers to, in compressed rows.
struct Graph {
  std::vector<int> start;  // node i's edges: targets[start[i] .. start[i+1])
  std::vector<int> targets;
  std::vector<char> self_loop;
};

// Cells by sheet and column, to find those inside a rectangle.
class CellIndex {
 public:
  void Add(int sheet, int row, int col, int id) { sheets_[sheet][col].emplace_back(row, id); }
  void Sort() {
    for (auto& [sheet, columns] : sheets_) {
      for (auto& [col, rows] : columns) std::sort(rows.begin(), rows.end());
    }
  }
  // f(id) for every cell inside `r`.
  template <class F>
  void ForEachIn(const RefRange& r, F&& f) const {
    auto s = sheets_.find(r.sheet);
    if (s == sheets_.end()) return;
    const ColumnIndex& columns = s->second;
    for (auto c = columns.lower_bound(r.left); c != columns.end() && c->first <= r.right; ++c) {
      const auto& rows = c->second;
      auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(r.top, -1));
      for (; it != rows.end() && it->first <= r.bottom; ++it) f(it->second);
    }
  }

 private:
  std::unordered_map<int, ColumnIndex> sheets_;
};

Graph BuildGraph(const std::vector<CalcNode>& nodes) {
  CellIndex index;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    index.Add(nodes[i].sheet, nodes[i].row, nodes[i].col, i);
  }
  index.Sort();
  Graph g;
  g.start.reserve(nodes.size() + 1);
  g.self_loop.assign(nodes.size(), 0);
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    g.start.push_back(static_cast<int>(g.targets.size()));
    if (!nodes[i].refs) continue;
    for (const RefRange& r : *nodes[i].refs) {
      index.ForEachIn(r, [&](int j) {
        if (j == i) {
          g.self_loop[i] = 1;
        } else {
          g.targets.push_back(j);
        }
      });
    }
  }
  g.start.push_back(static_cast<int>(g.targets.size()));
  return g;
}

// Tarjan's strongly connected components, without recursion so long chains of formulas
// cannot overflow the stack. Components complete precedents first, which is the order of
// evaluation.
std::vector<CalcStep> Order(const Graph& g) {
  const int n = static_cast<int>(g.self_loop.size());
  std::vector<int> index(n, -1);
  std::vector<int> low(n, 0);
  std::vector<char> on_stack(n, 0);
  std::vector<int> stack;
  std::vector<std::pair<int, int>> calls;  // (node, next edge)
  std::vector<CalcStep> order;
  order.reserve(n);
  int counter = 0;

  for (int root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    calls.emplace_back(root, g.start[root]);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    on_stack[root] = 1;
    while (!calls.empty()) {
      auto& [v, edge] = calls.back();
      if (edge < g.start[v + 1]) {
        const int w = g.targets[edge++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          on_stack[w] = 1;
          calls.emplace_back(w, g.start[w]);
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      const int done = v;
      calls.pop_back();
      if (!calls.empty()) {
        const int parent = calls.back().first;
        low[parent] = std::min(low[parent], low[done]);
      }
      if (low[done] != index[done]) continue;
      // `done` roots a component: everything above it on the stack.
      const size_t first =
          stack.size() - 1 -
          static_cast<size_t>(std::find(stack.rbegin(), stack.rend(), done) - stack.rbegin());
      const bool circular = stack.size() - first > 1 || g.self_loop[done];
      for (size_t k = first; k < stack.size(); ++k) {
        on_stack[stack[k]] = 0;
        order.push_back({stack[k], circular});
      }
      stack.resize(first);
    }
  }
  return order;
}

}  // namespace

std::vector<CalcStep> OrderForEvaluation(const std::vector<CalcNode>& nodes) {
  return Order(BuildGraph(nodes));
}

std::vector<CalcStep> OrderAffected(const std::vector<CalcNode>& nodes,
                                    const std::vector<CellRef>& changed) {
  const Graph g = BuildGraph(nodes);
  const int n = static_cast<int>(nodes.size());
  CellIndex edited;
  for (const CellRef& c : changed) edited.Add(c.sheet, c.row, c.col, 0);
  edited.Sort();

  std::vector<char> affected(n, 0);
  std::vector<int> queue;
  for (int i = 0; i < n; ++i) {
    bool hit = nodes[i].seed;
    if (!hit && nodes[i].refs) {
      for (const RefRange& r : *nodes[i].refs) {
        edited.ForEachIn(r, [&](int) { hit = true; });
        if (hit) break;
      }
    }
    if (hit) affected[i] = 1, queue.push_back(i);
  }
  // Edges point from a dependent to its precedents; walk them backwards.
  std::vector<int> start(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    for (int e = g.start[i]; e < g.start[i + 1]; ++e) ++start[g.targets[e] + 1];
  }
  for (int i = 0; i < n; ++i) start[i + 1] += start[i];
  std::vector<int> dependents(g.targets.size());
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int i = 0; i < n; ++i) {
    for (int e = g.start[i]; e < g.start[i + 1]; ++e) dependents[fill[g.targets[e]]++] = i;
  }
  while (!queue.empty()) {
    const int v = queue.back();
    queue.pop_back();
    for (int e = start[v]; e < start[v + 1]; ++e) {
      const int d = dependents[e];
      if (!affected[d]) affected[d] = 1, queue.push_back(d);
    }
  }

  std::vector<CalcStep> order = Order(g);
  std::erase_if(order, [&](const CalcStep& s) { return !affected[s.node]; });
  return order;
}

}  // namespace mbtq::sheet
