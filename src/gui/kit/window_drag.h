// Borderless windows are moved by dragging their panels: one filter per window, installed on
// each panel that carries it.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace mbtq::gui {

class WindowDrag : public QObject {
 public:
  // Owned by `window`, which it moves.
  explicit WindowDrag(QWidget* window);
  // Presses on `panel` (not on its child controls) drag the window.
  void Add(QWidget* panel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QPoint from_;
  bool dragging_ = false;
};

}  // namespace mbtq::gui
