// The two strips a data grid lays along its columns: the footer row below the rows and the
// filter row above them; both follow the columns' widths and the horizontal scroll.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QWidget>
#include <vector>

namespace mbtq::gui {

class GridView;

class GridFooter : public QWidget {
  Q_OBJECT
 public:
  explicit GridFooter(GridView* grid);
  void SetColors(QColor background, QColor text, bool bold);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GridView* grid_;
  QColor background_;
  QColor text_;
};

class GridFilterBar : public QWidget {
  Q_OBJECT
 public:
  explicit GridFilterBar(GridView* grid);
  // One edit per column, all empty.
  void Rebuild(int columns);
  void SetText(int column, const QString& text);
  QString Text(int column) const;
  void Clear();
  void Reposition();
  QSize sizeHint() const override;

 signals:
  void FilterEdited(int column, const QString& text);

 private:
  GridView* grid_;
  std::vector<QLineEdit*> edits_;
};

}  // namespace mbtq::gui
