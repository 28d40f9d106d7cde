/*
 * Adapts a MemTable to a Qt table model, with one row per record and one column per GridColumn.
 * Rebind resolves each column's field name to a field index and builds its cell format. A table
 * observer turns table changes into Qt notifications plus ValuesChanged and CurrentRecordChanged.
 * setData moves the table to the row, puts it into edit and sets the field, and reports a refused
 * value through ValueRefused.
 */
#include "gui/kit/grid/grid_view_model.h"

#include <QPixmap>

#include "gui/kit/qt_text.h"

namespace mbtq::gui {
GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Unhooks from the table so it no longer calls back into this model.
GridModel::~GridModel() {
  if (table_) table_->RemoveObserver(observer_);
}

// The observer is swapped and the columns rebound between begin and end of one reset, so views
// never see a half-bound model.
void GridModel::SetTable(db::MemTable* table) {
  beginResetModel();
  if (table_) table_->RemoveObserver(observer_);
  table_ = table;
  if (table_) {
    observer_ = table_->AddObserver([this](const db::TableChange& c) { OnTableChange(c); });
  }
  Rebind();
  endResetModel();
  emit ValuesChanged();
}

void GridModel::SetColumns(std::vector<GridColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  Rebind();
  endResetModel();
  emit ValuesChanged();
}

// Without a table every column is bound to field -1. Formats are still built, pairing key and pick
// texts for PickMap.
void GridModel::Rebind() {
  fields_.clear();
  formats_.clear();
  const auto texts = [](const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& text : list) out.push_back(text.toStdString());
    return out;
  };
  for (const GridColumn& column : columns_) {
    fields_.push_back(table_ ? table_->FieldIndex(column.field.toStdString()) : -1);
    db::CellFormat format;
    format.display_format = column.display_format.toStdString();
    format.picks = db::PickMap(texts(column.key_list), texts(column.pick_list));
    formats_.push_back(std::move(format));
  }
}

// Returns -1 for a column out of range, for no table, or for a stored index at or past the table's
// field count.
int GridModel::FieldOf(int column) const {
  if (column < 0 || column >= static_cast<int>(fields_.size())) return -1;
  const int field = fields_[column];
  return table_ && field < static_cast<int>(table_->Fields().size()) ? field : -1;
}

// Carries the field definition only for a bound column.
db::CellFormat GridModel::FormatOf(int column) const {
  db::CellFormat format = formats_[column];
  const int field = FieldOf(column);
  if (field >= 0) format.def = table_->Fields()[field];
  return format;
}

bool GridModel::IsCheckColumn(int column) const {
  const int field = FieldOf(column);
  return field >= 0 && table_->Fields()[field].kind == db::FieldKind::kBoolean;
}

// A step below 1 is treated as 1. Every vertical header is refreshed so the numbers appear or
// disappear.
void GridModel::SetRecordNumbers(bool on, int step) {
  numbers_ = on;
  number_step_ = step < 1 ? 1 : step;
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !table_ || !table_->Active()) return 0;
  return table_->RecordCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Display and tooltip text are empty for unbound, tick-box and null cells. The edit role gives the
// table's raw cell text. A binary field is shown as a picture when its bytes load as one, and the
// background comes from the row colour hook.
QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !table_ || index.row() >= rowCount()) return {};
  const int column = index.column();
  const int field = FieldOf(column);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      if (field < 0 || IsCheckColumn(column)) return {};
      const db::Value& value = table_->RecordAt(index.row())[field];
      if (db::IsNull(value)) return {};
      return Q(db::FormatCell(FormatOf(column), value));
    }
    case Qt::EditRole: {
      if (field < 0) return {};
      return Q(
          db::MemTable::CellText(table_->Fields()[field], table_->RecordAt(index.row())[field]));
    }
    case Qt::CheckStateRole: {
      if (!IsCheckColumn(column)) return {};
      auto number = db::ValueNumber(table_->RecordAt(index.row())[field]);
      return number && *number != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole: {
      if (field < 0 || table_->Fields()[field].kind != db::FieldKind::kBinary) return {};
      const auto* blob = std::get_if<db::Blob>(&table_->RecordAt(index.row())[field]);
      QPixmap picture;
      if (blob && picture.loadFromData(blob->data(), static_cast<uint>(blob->size()))) {
        return picture;
      }
      return {};
    }
    case Qt::TextAlignmentRole:
      return static_cast<int>(columns_[column].alignment);
    case Qt::BackgroundRole:
      if (row_color_) {
        if (auto color = row_color_(*table_, index.row())) return *color;
      }
      return {};
    default:
      return {};
  }
}

// Vertical headers show the number of the first record, of every step-th record and of the current
// record. With step 5 that is 1, 5, 10 and so on, plus the current record.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[section].caption;
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
  }
  if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
  if (role != Qt::DisplayRole || !numbers_ || !table_) return {};
  const int number = section + 1;
  if (number % number_step_ == 0 || section == table_->RecNo() || number == 1) {
    return QString::number(number);
  }
  return QString();
}

// A cell is editable only when the model is not read-only, the column is bound, and the field is
// neither a tick box nor binary.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int field = FieldOf(index.column());
  if (!read_only_ && field >= 0 && !IsCheckColumn(index.column()) &&
      table_->Fields()[field].kind != db::FieldKind::kBinary) {
    flags |= Qt::ItemIsEditable;
  }
  // Assistive tools read a check column as check boxes; the delegate does the toggling.
  if (IsCheckColumn(index.column())) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// A Bool value is stored as 0 or 1, other values as text, and a null value as a
// default-constructed cell. A refused value emits ValueRefused with the table's error text and
// returns false.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!table_ || read_only_ || !index.isValid()) return false;
  if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
  const int field = FieldOf(index.column());
  if (field < 0) return false;
  if (!table_->MoveTo(index.row()) || !table_->Edit()) return false;
  db::Value cell;
  if (role == Qt::CheckStateRole) {
    cell = int64_t{value.toInt() == Qt::Checked ? 1 : 0};
  } else if (value.typeId() == QMetaType::Bool) {
    cell = int64_t{value.toBool() ? 1 : 0};
  } else if (!value.isNull()) {
    cell = value.toString().toStdString();
  }
  std::string error;
  if (!table_->Set(field, cell, &error)) {
    emit ValueRefused(Q(error));
    return false;
  }
  return true;
}

// Row inserts and removals are announced after the table has already changed, so begin and end are
// called back to back.
void GridModel::OnTableChange(const db::TableChange& change) {
  using Kind = db::TableChange::Kind;
  switch (change.kind) {
    case Kind::kReset:
      beginResetModel();
      Rebind();
      endResetModel();
      last_current_ = table_ ? table_->RecNo() : -1;
      emit ValuesChanged();
      emit CurrentRecordChanged(last_current_);
      break;
    case Kind::kRowInserted:
      beginInsertRows({}, change.row, change.row);
      endInsertRows();
      emit ValuesChanged();
      break;
    case Kind::kRowRemoved:
      beginRemoveRows({}, change.row, change.row);
      endRemoveRows();
      emit ValuesChanged();
      break;
    case Kind::kRowChanged:
      if (change.row >= 0 && !columns_.empty()) {
        emit dataChanged(index(change.row, 0), index(change.row, columnCount() - 1));
      }
      emit ValuesChanged();
      break;
    // The old and new current rows get header refreshes, so the current record's number shows only
    // on the current row.
    case Kind::kCurrentChanged:
      if (numbers_) {
        const int count = rowCount();
        if (last_current_ >= 0 && last_current_ < count) {
          emit headerDataChanged(Qt::Vertical, last_current_, last_current_);
        }
        if (change.row >= 0 && change.row < count) {
          emit headerDataChanged(Qt::Vertical, change.row, change.row);
        }
      }
      last_current_ = change.row;
      emit CurrentRecordChanged(change.row);
      break;
    case Kind::kState:
      emit TableStateChanged();
      break;
    // The table is going away, so the pointer is dropped without RemoveObserver and observer_ is
    // zeroed.
    case Kind::kDestroyed:
      beginResetModel();
      table_ = nullptr;
      observer_ = 0;
      Rebind();
      endResetModel();
      emit ValuesChanged();
      break;
  }
}

}  // namespace mbtq::gui
