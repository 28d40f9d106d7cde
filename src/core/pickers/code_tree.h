// The code trees of the pickers (tax authorities, industries, divisions): rows of a code
// table hung below their parents and kept as one JSON tree per kind for the whole run.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace mbtq::pickers {

enum class CodeTreeKind { kAuthority, kIndustry, kDivision };

// How one kind reads its table and names the members of its nodes.
struct CodeTreeShape {
  std::string_view dataset;                 // the query's name in log lines
  const char* sql;                          // columns include those below
  std::array<std::string_view, 3> columns;  // code, name, parent code
  std::array<std::string_view, 3> members;  // the same as node members
  std::string_view added_root;              // a root of that name without code; "" = first row
  std::string_view leaf_message;            // refusal of a node that is not a leaf
};

const CodeTreeShape& ShapeOf(CodeTreeKind kind);

// The member holding a node's children.
inline constexpr char kChildMember[] = "child";

struct CodeRow {
  std::string code;
  std::string name;
  std::string parent;
};

// The tree of the rows in their order: the root (the first row, or the added root with the
// rows below it), then each row below the node whose code is its parent code, searched among
// the node that received the previous row, that node's children, its ancestors and the root's
// children.
// A row whose parent is not among them is dropped. Null when there are no rows.
base::Json BuildCodeTree(const CodeTreeShape& shape, const std::vector<CodeRow>& rows);

struct CodeTreeLoad {
  base::Json tree;         // null when the query failed or found nothing
  bool built_now = false;  // the tree was read from the database by this call
};

// The kind's tree, read from the database on the first call of the run and kept in the
// session's shared objects; a query that fails (logged with its name and SQL, no message) or
// finds nothing is asked again next time.
CodeTreeLoad LoadCodeTree(CodeTreeKind kind);

// The node's code, name and parent code members.
std::string NodeCode(const CodeTreeShape& shape, const base::Json& node);
std::string NodeName(const CodeTreeShape& shape, const base::Json& node);
bool HasChildren(const base::Json& node);

// Whether a node may be chosen: it has a code and, where the kind asks for leaves, no
// children. `message` gets the refusal.
bool MayChooseNode(const CodeTreeShape& shape, std::string_view code, bool has_children,
                   std::string* message);

// The answer of the authority picker ({"Swjg": code}) and of the industry picker
// ({"hydm": "code|name"}) for the chosen node.
std::string CodeTreeAnswer(CodeTreeKind kind, const base::Json& node);

}  // namespace mbtq::pickers
