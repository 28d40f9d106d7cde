// The record navigator of a data grid: first / prior / next / last buttons under the rows,
// each disabled when it cannot move.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <array>

namespace mbtq::gui {

class GridNavigator : public QWidget {
  Q_OBJECT
 public:
  enum class Move { kFirst, kPrior, kNext, kLast };

  explicit GridNavigator(QWidget* parent = nullptr);
  QToolButton* Button(Move move) const { return buttons_[static_cast<int>(move)]; }
  // `row` is the current record's position among `count` shown ones (-1: none).
  void UpdateButtons(int row, int count);

 signals:
  void MoveRequested(GridNavigator::Move move);

 private:
  std::array<QToolButton*, 4> buttons_{};
};

}  // namespace mbtq::gui
