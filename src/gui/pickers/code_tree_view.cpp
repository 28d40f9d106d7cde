/*
 * Builds and resets tree views of code trees: each node becomes an item whose code and name are
 * stored under two user roles.
 */
#include "gui/pickers/code_tree_view.h"

#include "core/base/json.h"
#include "gui/kit/qt_text.h"

namespace mbtq::gui {
namespace {

// Code and name sit in item data, apart from the caption text.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

void AddNode(QTreeWidget* view, QTreeWidgetItem* parent, const pickers::CodeTreeShape& shape,
             const base::Json& node) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view);
  const QString name = Q(pickers::NodeName(shape, node));
  item->setText(0, name);
  item->setData(0, kCodeRole, Q(pickers::NodeCode(shape, node)));
  item->setData(0, kNameRole, name);
  // A missing or non-array child member leaves the item a leaf; children are added depth first in
  // array order.
  const base::Json* children = base::MemberOf(node, pickers::kChildMember);
  if (!children || !children->is_array()) return;
  for (const base::Json& child : *children) AddNode(view, item, shape, child);
}

}  // namespace

QString ItemCode(const QTreeWidgetItem* item) {
  // A null item yields an empty string, which callers treat as no choice.
  return item ? item->data(0, kCodeRole).toString() : QString();
}

QString ItemName(const QTreeWidgetItem* item) {
  return item ? item->data(0, kNameRole).toString() : QString();
}

void ShowCodeTree(QTreeWidget* view, pickers::CodeTreeKind kind) {
  const pickers::CodeTreeLoad load = pickers::LoadCodeTree(kind);
  view->setUpdatesEnabled(false);
  // A view already filled by an earlier showing is kept and only collapsed, unless the tree was
  // read again just now.
  if (load.built_now || view->topLevelItemCount() == 0) {
    view->clear();
    // A tree that is not a JSON object leaves the view empty.
    if (load.tree.is_object()) AddNode(view, nullptr, pickers::ShapeOf(kind), load.tree);
  } else {
    view->collapseAll();
  }
  // Nothing stays selected or current from the earlier showing.
  view->clearSelection();
  view->setCurrentItem(nullptr);
  if (QTreeWidgetItem* first = view->topLevelItem(0)) first->setExpanded(true);
  view->setUpdatesEnabled(true);
}

}  // namespace mbtq::gui
