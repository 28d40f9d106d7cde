// A named query object bound to a connection: SQL text with bound parameters, all rows
// fetched into memory, a current record, and a typed filter applied in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/sql_param.h"
#include "core/db/connection.h"
#include "core/db/filter.h"
#include "core/db/value.h"

namespace mbtq::db {

class Dataset {
 public:
  Dataset(std::string name, Connection* connection);
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  const std::string& Name() const { return name_; }
  Connection* GetConnection() const { return connection_; }
  void SetConnection(Connection* connection);

  // Replacing the query closes the dataset.
  void SetSql(std::string sql, std::vector<base::SqlParam> params = {});
  const std::string& Sql() const { return sql_; }
  const std::vector<base::SqlParam>& Params() const { return params_; }

  // Runs the query and fetches every row; throws DbError (the dataset stays closed).
  void Open();
  // Runs the text as statements, keeping no rows; throws DbError. Leaves the dataset closed.
  int64_t Execute();
  // Drops the rows; never fails. The filter stays.
  void Close();
  bool Active() const { return active_; }

  const std::vector<Field>& Fields() const { return fields_; }
  // Index of the field, names compared case-insensitively; -1 when absent.
  int FieldIndex(std::string_view name) const;

  // Records as the filter lets them through (all when not Filtered), in query order.
  size_t RecordCount() const { return visible_.size(); }
  const Row& Record(size_t index) const { return rows_[visible_.at(index)]; }
  // All fetched rows, filter or not.
  const std::vector<Row>& AllRecords() const { return rows_; }

  // The current record among the visible ones.
  void First() { current_ = 0; }
  void Next() {
    if (current_ < visible_.size()) ++current_;
  }
  bool Eof() const { return current_ >= visible_.size(); }
  size_t RecNo() const { return current_; }
  // A cell of the current record; throws DbError for an unknown field or when there is no
  // current record.
  const Value& FieldByName(std::string_view field) const;
  std::string FieldText(std::string_view field) const { return ValueText(FieldByName(field)); }

  // Setting the filter or switching it re-applies it at once and moves to the first record.
  void SetFilter(Filter filter);
  const Filter& GetFilter() const { return filter_; }
  void ClearFilter();
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }
  // The filter as text for log lines.
  std::string FilterText() const { return filter_.Text(); }

  // Moves to the first visible record that the conditions match; false (position kept) when
  // none does.
  bool Locate(const Filter& where);
  bool Locate(std::string_view field, const FilterValue& value);

 private:
  void ApplyFilter();

  std::string name_;
  Connection* connection_;
  std::string sql_;
  std::vector<base::SqlParam> params_;
  bool active_ = false;
  std::vector<Field> fields_;
  std::vector<Row> rows_;
  std::vector<size_t> visible_;
  size_t current_ = 0;
  Filter filter_;
  bool filtered_ = false;
};

}  // namespace mbtq::db
