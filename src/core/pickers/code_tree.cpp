/*
 * Builds a selection tree for one code kind (authority, industry or division). LoadCodeTree
 * returns the tree cached in the session's shared objects; otherwise it queries the main database
 * and caches any tree it builds. BuildCodeTree nests the rows under their parent codes through
 * temporary Node objects, and ToJson writes the result with the shape's member names. The
 * remaining functions read a node's code and name, decide whether a node may be chosen, and form
 * the answer JSON.
 */
#include "core/pickers/code_tree.h"

#include <exception>
#include <memory>

#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/connection.h"
#include "core/db/database.h"
#include "core/db/dataset.h"
#include "core/pickers/code_tree_queries.h"

namespace mbtq::pickers {
namespace {

using base::Json;

const CodeTreeShape kAuthority{
    "qrySwjgTree",         kAuthorityTreeSql, {"DM", "MC", "SJDM"}, {"dm", "mc", "sjdm"}, "",
    "请选择末级税务机关！"};
const CodeTreeShape kIndustry{
    "qryHyTree", kIndustryTreeSql,  {"HY_DM", "HYMC", "SJHY_DM"}, {"hy_dm", "hy_mc", "sjhy_dm"},
    "全部",      "请选择末级行业！"};
// With an empty last value this tree has no leaf rule, so MayChooseNode accepts any node that has
// a code.
const CodeTreeShape kDivision{"qryXzqhTree",
                              kDivisionTreeSql,
                              {"XZQHSZ_DM", "XZQHMC", "SJXZQHSZ_DM"},
                              {"xzqh_dm", "xzqh_mc", "sjxzqh_dm"},
                              "",
                              ""};

// The session member of each kind's tree.
const char* CacheKey(CodeTreeKind kind) {
  // kDivision and any value outside the enum both fall through to "xzqh"; ShapeOf does the same
  // with kDivision.
  switch (kind) {
    case CodeTreeKind::kAuthority:
      return "swjg";
    case CodeTreeKind::kIndustry:
      return "hydm";
    case CodeTreeKind::kDivision:
      break;
  }
  return "xzqh";
}

// A node while the tree grows: JSON arrays move their elements as they grow, so the parent
// search works on these and the JSON is written at the end.
struct Node {
  CodeRow row;
  Node* parent = nullptr;
  // unique_ptr keeps each Node at a fixed address while a vector grows, so parent links and
  // `current` stay valid.
  std::vector<std::unique_ptr<Node>> children;

  Node* Add(CodeRow child_row) {
    children.push_back(std::make_unique<Node>());
    children.back()->row = std::move(child_row);
    children.back()->parent = this;
    return children.back().get();
  }
};

// `current` is the node that received the previous row.
Node* FindParent(Node* root, Node* current, const std::string& code) {
  // The search runs from near to far: the previous parent, its children, its ancestors up to the
  // root, then the top-level nodes. A parent found nowhere on that path is missed, so the rows
  // must be ordered. Example: root A, then B under A and C under B: B is found as the root itself
  // and C as the root's child B.
  if (current->row.code == code) return current;
  for (const auto& child : current->children) {
    if (child->row.code == code) return child.get();
  }
  for (Node* up = current->parent; up; up = up->parent) {
    if (up->row.code == code) return up;
  }
  for (const auto& top : root->children) {
    if (top->row.code == code) return top.get();
  }
  return nullptr;
}

Json ToJson(const CodeTreeShape& shape, const Node& node) {
  Json out = Json::object();
  out[std::string(shape.members[0])] = node.row.code;
  out[std::string(shape.members[1])] = node.row.name;
  out[std::string(shape.members[2])] = node.row.parent;
  Json children = Json::array();
  for (const auto& child : node.children) children.push_back(ToJson(shape, *child));
  // A leaf gets an empty array, which HasChildren treats as no children.
  out[kChildMember] = std::move(children);
  return out;
}

// The rows of the kind's query; throws what the database throws.
std::vector<CodeRow> QueryCodeRows(const CodeTreeShape& shape, db::Dataset* query) {
  query->SetSql(shape.sql);
  query->Open();
  int index[3];
  // All three columns are looked up before any record is read, and a missing one throws.
  for (int i = 0; i < 3; ++i) {
    index[i] = query->FieldIndex(shape.columns[i]);
    if (index[i] < 0) throw db::DbError("no column " + std::string(shape.columns[i]));
  }
  std::vector<CodeRow> rows;
  for (const db::Row& record : query->AllRecords()) {
    rows.push_back({db::ValueText(record[index[0]]), db::ValueText(record[index[1]]),
                    db::ValueText(record[index[2]])});
  }
  return rows;
}

}  // namespace

const CodeTreeShape& ShapeOf(CodeTreeKind kind) {
  switch (kind) {
    case CodeTreeKind::kAuthority:
      return kAuthority;
    case CodeTreeKind::kIndustry:
      return kIndustry;
    case CodeTreeKind::kDivision:
      break;
  }
  return kDivision;
}

Json BuildCodeTree(const CodeTreeShape& shape, const std::vector<CodeRow>& rows) {
  // No rows give null, and LoadCodeTree does not cache null.
  if (rows.empty()) return nullptr;
  Node root;
  size_t first = 0;
  if (shape.added_root.empty()) {
    // Without an added root, the first row becomes the root and its own parent code is ignored.
    root.row = rows.front();
    first = 1;
  } else {
    root.row = {"", std::string(shape.added_root), ""};
  }
  Node* current = &root;
  for (size_t i = first; i < rows.size(); ++i) {
    Node* parent = FindParent(&root, current, rows[i].parent);
    // A row whose parent is not found is dropped without a report.
    if (!parent) continue;
    parent->Add(rows[i]);
    current = parent;
  }
  return ToJson(shape, root);
}

CodeTreeLoad LoadCodeTree(CodeTreeKind kind) {
  bureau::SharedObjects* shared = bureau::Session().Shared();
  const char* key = CacheKey(kind);
  if (shared && shared->jsCodeTrees.is_object()) {
    auto it = shared->jsCodeTrees.find(key);
    // A cached tree comes back with built_now false, so nothing is queried.
    if (it != shared->jsCodeTrees.end()) return {*it, false};
  }
  const CodeTreeShape& shape = ShapeOf(kind);
  CodeTreeLoad load;
  load.built_now = true;
  // A query of its own: the shared datasets may be held open by a window's data.
  db::Dataset query(std::string(shape.dataset), db::MainConnection());
  try {
    // A missing connection is reported like a query error and gives a null tree; the dataset
    // already exists, so its name can appear in the report.
    if (!db::MainConnection()) throw db::DbError(db::kDbNotReady);
    load.tree = BuildCodeTree(shape, QueryCodeRows(shape, &query));
  } catch (const std::exception& e) {
    base::ReportError(std::string(e.what()) + " " + query.Name() + " " + shape.sql);
    load.tree = nullptr;
  }
  query.Close();
  // Only a tree that was built is cached, so a failed load is tried again on the next call.
  if (shared && !load.tree.is_null()) {
    if (!shared->jsCodeTrees.is_object()) shared->jsCodeTrees = Json::object();
    shared->jsCodeTrees[key] = load.tree;
  }
  return load;
}

std::string NodeCode(const CodeTreeShape& shape, const Json& node) {
  return base::MemberText(node, shape.members[0]);
}

std::string NodeName(const CodeTreeShape& shape, const Json& node) {
  return base::MemberText(node, shape.members[1]);
}

bool HasChildren(const Json& node) {
  const Json* children = base::MemberOf(node, kChildMember);
  return children && children->is_array() && !children->empty();
}

bool MayChooseNode(const CodeTreeShape& shape, std::string_view code, bool has_children,
                   std::string* message) {
  // An empty code is never accepted, and the added root has one. With a leaf message only
  // childless nodes pass, and the message is written only on a refusal.
  const bool ok = !code.empty() && (shape.leaf_message.empty() || !has_children);
  if (!ok && message) *message = std::string(shape.leaf_message);
  return ok;
}

std::string CodeTreeAnswer(CodeTreeKind kind, const Json& node) {
  const CodeTreeShape& shape = ShapeOf(kind);
  Json answer = Json::object();
  // Industry answers with "code|name" under "hydm"; every other kind sends only the code, under
  // "Swjg".
  if (kind == CodeTreeKind::kIndustry) {
    answer["hydm"] = NodeCode(shape, node) + "|" + NodeName(shape, node);
  } else {
    answer["Swjg"] = NodeCode(shape, node);
  }
  return base::CompactText(answer);
}

}  // namespace mbtq::pickers
