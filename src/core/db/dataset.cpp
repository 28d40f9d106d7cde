/*
 * Runs a dataset's SQL through its connection into memory and keeps a list of visible row indices
 * that the filter builds. Every open, execute or query change starts from Close. ApplyFilter
 * rebuilds visible_ and resets the position, so Record, Locate and the cursor index into visible_
 * rather than into rows_.
 */
#include "core/db/dataset.h"

#include <utility>

#include "core/base/log.h"

namespace mbtq::db {

Dataset::Dataset(std::string name, Connection* connection)
    : name_(std::move(name)), connection_(connection) {}

void Dataset::SetConnection(Connection* connection) {
  Close();
  connection_ = connection;
}

void Dataset::SetSql(std::string sql, std::vector<base::SqlParam> params) {
  Close();
  sql_ = std::move(sql);
  params_ = std::move(params);
}

void Dataset::Open() {
  Close();
  // Close has already run, so a missing connection or a throwing Query leaves the dataset inactive
  // with no rows.
  if (connection_ == nullptr) throw DbError("database is not open");
  ResultSet result = connection_->Query(sql_, params_);
  fields_ = std::move(result.fields);
  rows_ = std::move(result.rows);
  active_ = true;
  // The stored filter is applied to the new rows, and the position goes to the first visible
  // record.
  ApplyFilter();
}

int64_t Dataset::Execute() {
  Close();
  if (connection_ == nullptr) throw DbError("database is not open");
  return connection_->Execute(sql_, params_);
}

void Dataset::Close() {
  active_ = false;
  fields_.clear();
  rows_.clear();
  visible_.clear();
  current_ = 0;
}

int Dataset::FieldIndex(std::string_view name) const { return FindField(fields_, name); }

const Value& Dataset::FieldByName(std::string_view field) const {
  int index = FieldIndex(field);
  // The field check comes before the position check, so an unknown field is reported even on an
  // empty dataset.
  if (index < 0) throw DbError(name_ + ": Field '" + std::string(field) + "' not found");
  if (Eof()) throw DbError(name_ + ": no current record");
  return Record(current_)[static_cast<size_t>(index)];
}

void Dataset::SetFilter(Filter filter) {
  filter_ = std::move(filter);
  ApplyFilter();
}

void Dataset::ClearFilter() { SetFilter(Filter()); }

void Dataset::SetFiltered(bool on) {
  filtered_ = on;
  ApplyFilter();
}

bool Dataset::Locate(const Filter& where) {
  for (size_t i = 0; i < visible_.size(); ++i) {
    if (where.Matches(fields_, rows_[visible_[i]])) {
      // current_ is a position among the visible rows, which is what Record and FieldByName
      // expect.
      current_ = i;
      return true;
    }
  }
  return false;
}

bool Dataset::Locate(std::string_view field, const FilterValue& value) {
  return Locate(Filter(std::string(field), FilterOp::kEqual, value));
}

void Dataset::ApplyFilter() {
  visible_.clear();
  current_ = 0;
  // An inactive dataset keeps an empty visible list, so RecordCount is 0 and Eof is true.
  if (!active_) return;
  bool use_filter = filtered_ && !filter_.Empty();
  if (use_filter) {
    // A misspelt field would silently hide every record; say so in the log.
    if (std::string missing = filter_.MissingField(fields_); !missing.empty()) {
      base::ReportError("Field '" + missing + "' not found|" + name_ + " " + filter_.Text());
    }
  }
  visible_.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    // Query order is kept. With the filter off or empty, every row index passes.
    if (!use_filter || filter_.Matches(fields_, rows_[i])) visible_.push_back(i);
  }
}

}  // namespace mbtq::db
