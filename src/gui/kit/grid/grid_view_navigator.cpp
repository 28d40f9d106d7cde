/*
 * Builds a row of four record-navigation tool buttons and turns their clicks into MoveRequested
 * signals carrying the button's Move value. The buttons are stored by that value, so Button and
 * UpdateButtons reach them directly. The navigator reads no table itself, so its owner must call
 * UpdateButtons whenever the current record or the shown count changes.
 */
#include "gui/kit/grid/grid_view_navigator.h"

#include <QHBoxLayout>
#include <QStyle>

namespace mbtq::gui {

GridNavigator::GridNavigator(QWidget* parent) : QWidget(parent) {
  // One entry per button; the loop below turns each into a tool button, so adding a Move means
  // adding a row here and a slot in buttons_.
  struct ButtonDef {
    Move move;
    const char* name;
    const char* caption;
    QStyle::StandardPixmap icon;
  };
  const ButtonDef buttons[] = {
      {Move::kFirst, "navFirst", "第一条", QStyle::SP_MediaSkipBackward},
      {Move::kPrior, "navPrior", "上一条", QStyle::SP_MediaSeekBackward},
      {Move::kNext, "navNext", "下一条", QStyle::SP_MediaSeekForward},
      {Move::kLast, "navLast", "最后一条", QStyle::SP_MediaSkipForward},
  };
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  for (const ButtonDef& def : buttons) {
    auto* button = new QToolButton(this);
    const QString caption = QString::fromUtf8(def.caption);
    button->setObjectName(def.name);
    button->setText(caption);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
    button->setIcon(style()->standardIcon(def.icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);  // the cursor stays in the rows
    connect(button, &QToolButton::clicked, this,
            [this, move = def.move] { emit MoveRequested(move); });
    layout->addWidget(button);
    // Indexed by the enum's value: kFirst to kLast are 0 to 3, filling the four-slot array.
    buttons_[static_cast<int>(def.move)] = button;
  }
  layout->addStretch(1);
  // Starts as if no record were current, which disables the backward buttons.
  UpdateButtons(-1, 0);
}

void GridNavigator::UpdateButtons(int row, int count) {
  // Example: row 0 of 5 disables first/prior and enables next/last; row 4 of 5 does the opposite;
  // count 0 disables all four.
  const bool back = count > 0 && row > 0;
  const bool ahead = count > 0 && row < count - 1;
  Button(Move::kFirst)->setEnabled(back);
  Button(Move::kPrior)->setEnabled(back);
  Button(Move::kNext)->setEnabled(ahead);
  Button(Move::kLast)->setEnabled(ahead);
}

}  // namespace mbtq::gui
