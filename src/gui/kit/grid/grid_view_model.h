// The Qt item model of a data grid: the shown records of an in-memory table, one column per
// grid column, with display formats, key-to-pick-list texts, check states, record numbers and
// the row colour hook.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/cell_text.h"
#include "core/db/grid_schema.h"
#include "core/db/mem_table.h"

namespace mbtq::gui {

// One column of a grid and how it shows its field.
struct GridColumn {
  QString field;
  QString caption;
  int width = 100;
  db::FooterKind footer = db::FooterKind::kNone;
  QString footer_format;   // number picture of a sum or count footer
  QString footer_text;     // the fixed footer text
  QStringList key_list;    // stored values of a drop-down list ...
  QStringList pick_list;   // ... and the texts shown for them
  QString display_format;  // number or date picture; "" shows the plain text
  Qt::Alignment alignment = Qt::AlignCenter;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using RowColorHook = std::function<std::optional<QColor>(const db::MemTable&, int row)>;

  explicit GridModel(QObject* parent = nullptr);
  ~GridModel() override;

  void SetTable(db::MemTable* table);
  db::MemTable* Table() const { return table_; }
  void SetColumns(std::vector<GridColumn> columns);
  const std::vector<GridColumn>& Columns() const { return columns_; }
  // Field index of a column in the table; -1 when the table has no such field.
  int FieldOf(int column) const;
  db::CellFormat FormatOf(int column) const;
  bool IsCheckColumn(int column) const;

  void SetReadOnly(bool on) { read_only_ = on; }
  bool ReadOnly() const { return read_only_; }
  // Record numbers in the row indicator: every `step`-th record and the current one.
  void SetRecordNumbers(bool on, int step);
  void SetRowColorHook(RowColorHook hook) { row_color_ = std::move(hook); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Writes into the record (the table goes to edit state; the post comes when the grid
  // leaves the row). A value that does not convert is refused with ValueRefused.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  void ValueRefused(const QString& error);
  void CurrentRecordChanged(int row);
  void TableStateChanged();
  // Any change of shown values (footers are recomputed).
  void ValuesChanged();

 private:
  void OnTableChange(const db::TableChange& change);
  void Rebind();

  db::MemTable* table_ = nullptr;
  int observer_ = 0;
  std::vector<GridColumn> columns_;
  std::vector<int> fields_;
  std::vector<db::CellFormat> formats_;  // field definitions filled by FormatOf
  bool read_only_ = false;
  bool numbers_ = false;
  int number_step_ = 1;
  int last_current_ = -1;
  RowColorHook row_color_;
};

}  // namespace mbtq::gui
