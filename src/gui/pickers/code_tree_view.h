// A code tree in a tree view: one item per node (caption = name, code and name kept as item
// data), filled once per run and collapsed again at each later showing.
#pragma once

#include <QString>
#include <QTreeWidget>

#include "core/pickers/code_tree.h"

namespace mbtq::gui {

// The node's code and name.
QString ItemCode(const QTreeWidgetItem* item);
QString ItemName(const QTreeWidgetItem* item);

// Readies the view for a showing: a tree read just now (or a view still empty) is filled,
// otherwise every node is collapsed; then the first node is expanded.
void ShowCodeTree(QTreeWidget* view, pickers::CodeTreeKind kind);

}  // namespace mbtq::gui
