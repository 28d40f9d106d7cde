/*
 * Implements the in-memory table. records_ holds every stored record in order, and shown_ lists
 * the stored indexes that the row filter lets through. current_ is a position among the shown
 * records, and an insert in progress occupies insert_at_ as an extra shown row. Edit, Append and
 * Insert fill pending_, Set writes into it, and Post runs the before-post hook and the unique
 * indexes before writing it into records_ and adjusting shown_. Moving, filtering and Locate go
 * through CheckBrowseMode, so a pending record is posted first. Changes are reported through Tell
 * to the registered observers unless controls are disabled.
 */
#include "core/db/mem_table.h"

#include <algorithm>

#include "core/base/text_utils.h"

namespace mbtq::db {
namespace {

// A shared NULL cell that Get returns by reference for an unknown field, or when there is no
// current record.
const Value kNull;

// Maps a field kind to the declared type name kept in the Field description; the final return
// covers a kind value outside the enum.
std::string DeclaredType(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return "TEXT";
    case FieldKind::kCurrency:
      return "CURRENCY";
    case FieldKind::kDate:
      return "DATE";
    case FieldKind::kDateTime:
      return "DATETIME";
    case FieldKind::kMemo:
      return "MEMO";
    case FieldKind::kBoolean:
      return "BOOLEAN";
    case FieldKind::kBinary:
      return "BLOB";
  }
  return "TEXT";
}

// The error output is optional; a null pointer drops the text.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

MemTable::~MemTable() {
  // Views often outlive the table of the window that owns both.
  disabled_ = 0;
  // disabled_ was reset just above so that this last notice reaches the observers even while
  // controls are disabled.
  Tell(TableChange::Kind::kDestroyed);
}

void MemTable::ClearFields() {
  // Closing first empties records_ and shown_, so no stored Row keeps cells for the fields dropped
  // below.
  Close();
  defs_.clear();
  fields_.clear();
  indexes_.clear();
  filter_ = {};  // it read the old fields
}

// Refused while open because stored rows are sized to the field list. The name check goes through
// FieldIndex over fields_, so fields_ and defs_ must grow together and in the same order.
bool MemTable::AddField(FieldDef def, std::string* error) {
  if (Active()) {
    SetError(error, "fields change only while the table is closed");
    return false;
  }
  if (def.name.empty()) {
    SetError(error, "字段名不能为空");
    return false;
  }
  if (FieldIndex(def.name) >= 0) {
    SetError(error, "字段名重复：" + def.name);
    return false;
  }
  // Date and date-time kinds get the is_date flag of the Field description.
  fields_.push_back(Field{def.name, DeclaredType(def.kind),
                          def.kind == FieldKind::kDate || def.kind == FieldKind::kDateTime});
  defs_.push_back(std::move(def));
  return true;
}

// Opening always starts with no records, so Rebuild just empties shown_, and there is no current
// record until one is added.
void MemTable::Open() {
  if (Active()) return;
  state_ = TableState::kBrowse;
  records_.clear();
  Rebuild();
  current_ = -1;
  eof_ = bof_ = true;
  Tell(TableChange::Kind::kReset);
}

// Records are dropped on close, so reopening gives an empty table; pending_ is left as it is but
// is not read in the inactive state.
void MemTable::Close() {
  if (!Active()) return;
  state_ = TableState::kInactive;
  records_.clear();
  shown_.clear();
  current_ = -1;
  insert_at_ = -1;
  eof_ = bof_ = true;
  Tell(TableChange::Kind::kReset);
}

// Names are split on ";" and trimmed, and empty parts are skipped, so "a; ;b" gives fields a and
// b. An unknown name fails the whole index and nothing is added.
bool MemTable::AddUniqueIndex(std::string name, std::string_view fields, std::string* error) {
  Index index{std::move(name), {}};
  for (const std::string& part : base::SplitText(fields, ";")) {
    std::string field = base::Trim(part);
    if (field.empty()) continue;
    int at = FieldIndex(field);
    if (at < 0) {
      SetError(error, "字段不存在：" + field);
      return false;
    }
    index.fields.push_back(at);
  }
  if (index.fields.empty()) {
    SetError(error, "索引没有字段：" + index.name);
    return false;
  }
  indexes_.push_back(std::move(index));
  return true;
}

std::vector<std::string> MemTable::IndexNames() const {
  std::vector<std::string> names;
  for (const Index& index : indexes_) names.push_back(index.name);
  return names;
}

// A pending insert counts as one shown row on top of shown_; for example, 3 filtered records plus
// an insert give 4.
int MemTable::RecordCount() const {
  return static_cast<int>(shown_.size()) + (state_ == TableState::kInsert ? 1 : 0);
}

// Maps a shown position to a records_ index. In insert state the row at insert_at_ has no stored
// record (-1), and later positions shift down by one. Example: with insert_at_ 1 and shown_
// {0,2,5}, position 1 gives -1 and position 3 gives shown_[2] = 5.
int MemTable::StoredIndexOf(int shown) const {
  if (state_ == TableState::kInsert) {
    if (shown == insert_at_) return -1;
    if (shown > insert_at_) --shown;
  }
  return shown_.at(shown);
}

// The row being inserted, or the current row while editing, is read from pending_ so that views
// show values not yet posted.
const Row& MemTable::RecordAt(int row) const {
  if ((state_ == TableState::kInsert && row == insert_at_) ||
      (state_ == TableState::kEdit && row == current_)) {
    return pending_.values;
  }
  return records_[StoredIndexOf(row)].values;
}

MemTable::Bookmark MemTable::BookmarkAt(int row) const {
  if (state_ == TableState::kInsert && row == insert_at_) return pending_.id;
  return records_[StoredIndexOf(row)].id;
}

// A linear search over the shown rows, including a pending insert; a record the filter hides is
// not found.
int MemTable::ShownIndexOf(Bookmark id) const {
  for (int row = 0; row < RecordCount(); ++row) {
    if (BookmarkAt(row) == id) return row;
  }
  return -1;
}

// Clears both flags; First and Last raise one again afterwards, so the notice goes out before they
// do.
void MemTable::SetCurrent(int row) {
  current_ = row;
  eof_ = bof_ = false;
  Tell(TableChange::Kind::kCurrentChanged, row);
}

// On an empty table the position is cleared without any notice, and the result is still true.
bool MemTable::First() {
  if (!CheckBrowseMode()) return false;
  if (RecordCount() == 0) {
    current_ = -1;
    eof_ = bof_ = true;
    return true;
  }
  SetCurrent(0);
  bof_ = true;
  return true;
}

bool MemTable::Last() {
  if (!CheckBrowseMode()) return false;
  if (RecordCount() == 0) {
    current_ = -1;
    eof_ = bof_ = true;
    return true;
  }
  SetCurrent(RecordCount() - 1);
  eof_ = true;
  return true;
}

// Past the end the position stays where it is and only eof_ is raised; bof_ is raised too only
// when there are no records.
bool MemTable::Next() {
  if (!CheckBrowseMode()) return false;
  if (current_ + 1 < RecordCount()) {
    SetCurrent(current_ + 1);
  } else {
    eof_ = true;
    bof_ = RecordCount() == 0;
  }
  return true;
}

// Before the start the position stays where it is and bof_ is raised; eof_ is raised too only when
// there are no records.
bool MemTable::Prior() {
  if (!CheckBrowseMode()) return false;
  if (current_ > 0) {
    SetCurrent(current_ - 1);
  } else {
    bof_ = true;
    eof_ = RecordCount() == 0;
  }
  return true;
}

bool MemTable::MoveTo(int row) {
  // Asking for the current row succeeds without posting, so a pending edit stays open; any other
  // row posts first.
  if (row == current_ && row >= 0) return true;
  if (!CheckBrowseMode()) return false;
  if (row < 0 || row >= RecordCount()) return false;
  SetCurrent(row);
  return true;
}

// 0 stands for no current record; ids are handed out from next_id_, which starts at 1.
MemTable::Bookmark MemTable::GetBookmark() const { return current_ < 0 ? 0 : BookmarkAt(current_); }

// After the post only shown records can be reached, so a bookmark of a filtered-out record returns
// false and the position is kept.
bool MemTable::GotoBookmark(Bookmark bookmark) {
  if (!CheckBrowseMode()) return false;
  int row = ShownIndexOf(bookmark);
  if (row < 0) return false;
  SetCurrent(row);
  return true;
}

const Value& MemTable::Get(int field) const {
  if (current_ < 0 || field < 0 || field >= static_cast<int>(defs_.size())) return kNull;
  return RecordAt(current_)[field];
}

const Value& MemTable::Get(std::string_view field) const { return Get(FieldIndex(field)); }

// Formats through the field's definition, so currency and Boolean cells get their text form; with
// no current record the cell is NULL.
std::string MemTable::Text(int field) const {
  if (field < 0 || field >= static_cast<int>(defs_.size())) return {};
  return CellText(defs_[field], Get(field));
}

std::string MemTable::Text(std::string_view field) const { return Text(FieldIndex(field)); }

// The value is converted first, so a rejected value leaves the pending cell unchanged. The notice
// names current_, which during an insert equals insert_at_.
bool MemTable::Set(int field, const Value& value, std::string* error) {
  if (state_ != TableState::kEdit && state_ != TableState::kInsert) {
    SetError(error, "table is not in edit or insert state");
    return false;
  }
  if (field < 0 || field >= static_cast<int>(defs_.size())) {
    SetError(error, "unknown field");
    return false;
  }
  Value converted;
  if (!Convert(defs_[field], value, &converted, error)) return false;
  pending_.values[field] = std::move(converted);
  Tell(TableChange::Kind::kRowChanged, current_);
  return true;
}

bool MemTable::Set(std::string_view field, const Value& value, std::string* error) {
  int at = FieldIndex(field);
  if (at < 0) {
    SetError(error, "字段不存在：" + std::string(field));
    return false;
  }
  return Set(at, value, error);
}

// Already editing or inserting counts as success, and with no current record the call becomes an
// Append. pending_ starts as a copy of the stored record, id included.
bool MemTable::Edit() {
  if (!Active()) return false;
  if (state_ != TableState::kBrowse) return true;
  if (current_ < 0) return Append();
  pending_ = records_[StoredIndexOf(current_)];
  state_ = TableState::kEdit;
  Tell(TableChange::Kind::kState);
  return true;
}

// Remembers the old position for Cancel, gives the new record the next id and a row of default
// cells sized to the fields, and places it after the last shown record.
bool MemTable::Append() {
  if (!Active() || !CheckBrowseMode()) return false;
  before_insert_ = current_;
  pending_ = Record{next_id_++, Row(defs_.size())};
  insert_at_ = static_cast<int>(shown_.size());
  state_ = TableState::kInsert;
  Tell(TableChange::Kind::kRowInserted, insert_at_);
  SetCurrent(insert_at_);
  Tell(TableChange::Kind::kState);
  return true;
}

// Works like Append, but the new record takes the current position and pushes the current record
// down; with no current record it goes first.
bool MemTable::Insert() {
  if (!Active() || !CheckBrowseMode()) return false;
  before_insert_ = current_;
  pending_ = Record{next_id_++, Row(defs_.size())};
  insert_at_ = current_ < 0 ? 0 : current_;
  state_ = TableState::kInsert;
  Tell(TableChange::Kind::kRowInserted, insert_at_);
  SetCurrent(insert_at_);
  Tell(TableChange::Kind::kState);
  return true;
}

// Key cells are compared by their CellText, so values with equal text count as equal. skip_stored
// leaves out the record being edited, and records the filter hides are checked too.
bool MemTable::KeyTaken(const Index& index, const Row& values, int skip_stored) const {
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
    if (i == skip_stored) continue;
    const Row& other = records_[i].values;
    bool same = true;
    for (int field : index.fields) {
      if (CellText(defs_[field], other[field]) != CellText(defs_[field], values[field])) {
        same = false;
        break;
      }
    }
    if (same) return true;
  }
  return false;
}

// The error is cleared first, so a true result leaves it empty.
bool MemTable::Post(std::string* error) {
  SetError(error, "");
  if (state_ == TableState::kBrowse) return true;
  if (state_ == TableState::kInactive) {
    SetError(error, "table is not open");
    return false;
  }
  if (before_post_ && !before_post_(*this)) return false;
  // The hook may have called Cancel; the state is checked again so that a cancelled record is not
  // written.
  if (state_ == TableState::kBrowse) return false;  // the hook cancelled the record

  // The stored index of the edited record, so that it does not clash with its own old key; an
  // insert is checked against every record.
  const int skip = state_ == TableState::kEdit ? StoredIndexOf(current_) : -1;
  for (const Index& index : indexes_) {
    if (!KeyTaken(index, pending_.values, skip)) continue;
    std::string text(kKeyViolation);
    PostErrorAction action = PostErrorAction::kFail;
    // The handler may switch action to kAbort, in which case no error text is set; either way the
    // record stays pending.
    if (on_post_error_) on_post_error_(*this, text, action);
    if (action == PostErrorAction::kFail) SetError(error, text);
    return false;
  }

  if (state_ == TableState::kEdit) {
    // Writes the edited record back. If the filter now rejects it, the record leaves shown_ and
    // the position falls to the same slot or to the new last row.
    records_[skip] = pending_;
    state_ = TableState::kBrowse;
    if (Passes(records_[skip].values)) {
      Tell(TableChange::Kind::kRowChanged, current_);
    } else {
      const int row = current_;
      shown_.erase(shown_.begin() + row);
      Tell(TableChange::Kind::kRowRemoved, row);
      // Example: removing row 2 of 3 leaves 2 rows, so current_ becomes min(2, 1) = 1; removing
      // the only row gives -1.
      current_ = std::min(row, static_cast<int>(shown_.size()) - 1);
      Tell(TableChange::Kind::kCurrentChanged, current_);
    }
  } else {
    const int row = insert_at_;
    // The new record goes into records_ just before the stored record now at that shown position,
    // or at the end, and stored indexes at or after it shift up by one. Example: with shown_
    // {0,2,5} and insert_at_ 1, stored is 2, shown_ becomes {0,3,6}, and then 2 is put in at
    // position 1.
    const int stored =
        row < static_cast<int>(shown_.size()) ? shown_[row] : static_cast<int>(records_.size());
    records_.insert(records_.begin() + stored, pending_);
    if (stored + 1 < static_cast<int>(records_.size())) {
      for (int& s : shown_) {
        if (s >= stored) ++s;
      }
    }
    state_ = TableState::kBrowse;
    insert_at_ = -1;
    // A new record the filter rejects stays stored but is not shown, so its row is reported as
    // removed.
    if (Passes(records_[stored].values)) {
      shown_.insert(shown_.begin() + row, stored);
      Tell(TableChange::Kind::kRowChanged, row);
    } else {
      Tell(TableChange::Kind::kRowRemoved, row);
      current_ = std::min(row, static_cast<int>(shown_.size()) - 1);
      Tell(TableChange::Kind::kCurrentChanged, current_);
    }
  }
  Tell(TableChange::Kind::kState);
  return true;
}

// Cancelling an edit just drops back to browse; pending_ is no longer read, so views redraw the
// stored values.
void MemTable::Cancel() {
  if (state_ == TableState::kEdit) {
    state_ = TableState::kBrowse;
    Tell(TableChange::Kind::kRowChanged, current_);
    Tell(TableChange::Kind::kState);
  } else if (state_ == TableState::kInsert) {
    const int row = insert_at_;
    state_ = TableState::kBrowse;
    insert_at_ = -1;
    Tell(TableChange::Kind::kRowRemoved, row);
    // Returns to the position held before Append or Insert, capped to the remaining rows; for
    // example, before_insert_ -1 on a table with rows gives 0.
    current_ = std::min(before_insert_, RecordCount() - 1);
    if (current_ < 0 && RecordCount() > 0) current_ = 0;
    eof_ = bof_ = current_ < 0;
    Tell(TableChange::Kind::kCurrentChanged, current_);
    Tell(TableChange::Kind::kState);
  }
}

// An insert in progress is simply cancelled. An edit is cancelled before the stored record is
// removed, so its pending values are lost.
bool MemTable::Delete() {
  if (state_ == TableState::kInsert) {
    Cancel();
    return true;
  }
  if (state_ == TableState::kEdit) Cancel();
  if (state_ != TableState::kBrowse || current_ < 0) return false;
  const int row = current_;
  const int stored = shown_[row];
  records_.erase(records_.begin() + stored);
  shown_.erase(shown_.begin() + row);
  // Stored indexes after the erased record move down by one, so shown_ keeps pointing at the same
  // records.
  for (int& s : shown_) {
    if (s > stored) --s;
  }
  Tell(TableChange::Kind::kRowRemoved, row);
  current_ = std::min(row, static_cast<int>(shown_.size()) - 1);
  eof_ = bof_ = current_ < 0;
  Tell(TableChange::Kind::kCurrentChanged, current_);
  return true;
}

// A pending edit or insert is discarded without posting.
void MemTable::EmptyTable() {
  if (!Active()) return;
  state_ = TableState::kBrowse;
  insert_at_ = -1;
  records_.clear();
  shown_.clear();
  current_ = -1;
  eof_ = bof_ = true;
  Tell(TableChange::Kind::kReset);
}

// The inactive and browse states pass without doing anything; a failed Post leaves the pending
// state in place and returns false.
bool MemTable::CheckBrowseMode(std::string* error) {
  if (state_ == TableState::kEdit || state_ == TableState::kInsert) return Post(error);
  return true;
}

bool MemTable::Passes(const Row& row) const { return !filter_ || filter_(*this, row); }

// Recomputes shown_ from scratch in stored order, so callers must reset current_ afterwards.
void MemTable::Rebuild() {
  shown_.clear();
  shown_.reserve(records_.size());
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
    if (Passes(records_[i].values)) shown_.push_back(i);
  }
}

// The pending record is posted under the old filter before the new one is applied.
bool MemTable::SetRowFilter(RowFilter filter) {
  if (!CheckBrowseMode()) return false;
  filter_ = std::move(filter);
  Rebuild();
  current_ = shown_.empty() ? -1 : 0;
  eof_ = bof_ = current_ < 0;
  Tell(TableChange::Kind::kReset);
  return true;
}

// Tests the shown rows in order with Filter::Matches over the Field list; after the post no insert
// is pending.
bool MemTable::Locate(const Filter& where) {
  if (!CheckBrowseMode()) return false;
  for (int row = 0; row < RecordCount(); ++row) {
    if (where.Matches(fields_, RecordAt(row))) {
      SetCurrent(row);
      return true;
    }
  }
  return false;
}

// Searches the stored records in order, including those the filter hides. A field index out of
// range, or a missing text, makes a record not match. With no fields, the first record other than
// skip matches.
std::optional<MemTable::Bookmark> MemTable::FindStored(const std::vector<int>& fields,
                                                       const std::vector<std::string>& texts,
                                                       Bookmark skip) const {
  for (const Record& record : records_) {
    if (record.id == skip) continue;
    bool same = true;
    for (size_t k = 0; k < fields.size() && same; ++k) {
      const int f = fields[k];
      same = f >= 0 && f < static_cast<int>(defs_.size()) && k < texts.size() &&
             CellText(defs_[f], record.values[f]) == texts[k];
    }
    if (same) return record.id;
  }
  return std::nullopt;
}

// Ids count up from 1 and are not reused, so removing by id cannot hit an observer added later.
int MemTable::AddObserver(Observer observer) {
  observers_.emplace_back(next_observer_, std::move(observer));
  return next_observer_++;
}

void MemTable::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void MemTable::EnableControls() {
  // Nested disable and enable calls are counted; only the last enable tells a reset, and an extra
  // enable at zero does nothing.
  if (disabled_ > 0 && --disabled_ == 0) Tell(TableChange::Kind::kReset);
}

// Sends the change to observers in registration order; while controls are disabled the notice is
// dropped, not queued.
void MemTable::Tell(TableChange::Kind kind, int row) {
  if (disabled_ > 0) return;
  const TableChange change{kind, row};
  for (size_t i = 0; i < observers_.size(); ++i) observers_[i].second(change);
}

}  // namespace mbtq::db
