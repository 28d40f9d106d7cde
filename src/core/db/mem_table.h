// A typed in-memory table behind data-entry grids: field definitions, records with a current
// one, browse/edit/insert states with a before-post hook, a row filter, unique indexes and
// change notices for the views that show it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/db/filter.h"
#include "core/db/value.h"

namespace mbtq::db {

enum class FieldKind { kText, kCurrency, kDate, kDateTime, kMemo, kBoolean, kBinary };

// How each kind holds its value in a Row cell (NULL is std::monostate for every kind):
// text and memo std::string; currency double; date std::string "yyyy-mm-dd"; date-time
// std::string "yyyy-mm-dd hh:nn:ss"; Boolean int64_t 0 or 1; binary Blob.
struct FieldDef {
  std::string name;
  FieldKind kind = FieldKind::kText;
  int size = 0;  // characters a text field keeps; 0: no limit
  bool required = false;
  std::string display_label;  // "" shows the name

  const std::string& DisplayName() const { return display_label.empty() ? name : display_label; }
};

enum class TableState { kInactive, kBrowse, kEdit, kInsert };
// What a post-error handler decides: kFail leaves the record in edit or insert state and
// Post reports the error; kAbort means the handler dealt with it (Post returns false quietly).
enum class PostErrorAction { kFail, kAbort };

// A change a view has to redraw; `row` is a position among the shown records. kDestroyed is
// the last notice: the table is going away and must not be touched any more.
struct TableChange {
  enum class Kind {
    kReset,
    kRowChanged,
    kRowInserted,
    kRowRemoved,
    kCurrentChanged,
    kState,
    kDestroyed
  };
  Kind kind = Kind::kReset;
  int row = -1;
};

class MemTable {
 public:
  using Bookmark = uint64_t;
  using BeforePostHook = std::function<bool(MemTable&)>;  // false aborts the post
  using PostErrorHook =
      std::function<void(MemTable&, const std::string& error, PostErrorAction& action)>;
  using RowFilter = std::function<bool(const MemTable&, const Row&)>;
  using Observer = std::function<void(const TableChange&)>;

  static constexpr std::string_view kKeyViolation = "Key violation.";

  MemTable() = default;
  ~MemTable();
  MemTable(const MemTable&) = delete;
  MemTable& operator=(const MemTable&) = delete;

  // Structure. Fields change only while the table is closed; ClearFields closes it and also
  // drops the indexes and the row filter. AddField refuses an empty or repeated name (compared
  // ignoring case).
  void ClearFields();
  bool AddField(FieldDef def, std::string* error = nullptr);
  const std::vector<FieldDef>& Fields() const { return defs_; }
  // The fields as filters and other dataset code describe them.
  const std::vector<Field>& FieldList() const { return fields_; }
  int FieldIndex(std::string_view name) const { return FindField(fields_, name); }

  // Opens the table empty (the platform's "create data set"); opening an open table keeps it.
  void Open();
  void Close();
  bool Active() const { return state_ != TableState::kInactive; }
  TableState State() const { return state_; }

  // The key field list ("a;b") that record checks read.
  void SetMasterFields(std::string fields) { master_fields_ = std::move(fields); }
  const std::string& MasterFields() const { return master_fields_; }

  // A unique index over ";"-separated field names; a post that would repeat its key values
  // (compared as text) fails with kKeyViolation.
  bool AddUniqueIndex(std::string name, std::string_view fields, std::string* error = nullptr);
  void ClearIndexes() { indexes_.clear(); }
  std::vector<std::string> IndexNames() const;

  // Hooks; an empty function detaches.
  void SetBeforePost(BeforePostHook hook) { before_post_ = std::move(hook); }
  const BeforePostHook& BeforePost() const { return before_post_; }
  void SetOnPostError(PostErrorHook hook) { on_post_error_ = std::move(hook); }
  const PostErrorHook& OnPostError() const { return on_post_error_; }

  // Shown records: those the filter lets through, plus the record being inserted at its
  // position. A record being edited is shown with its pending values.
  int RecordCount() const;
  const Row& RecordAt(int row) const;
  Bookmark BookmarkAt(int row) const;
  // All stored records, filter or not, without pending changes.
  int StoredCount() const { return static_cast<int>(records_.size()); }
  const Row& StoredAt(int index) const { return records_.at(index).values; }

  // Position of the current record among the shown ones (0-based); -1 when there is none.
  int RecNo() const { return current_; }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // Moving posts a pending edit or insert first; when that post fails nothing moves and the
  // result is false.
  bool First();
  bool Last();
  bool Next();
  bool Prior();
  bool MoveTo(int row);
  Bookmark GetBookmark() const;
  bool GotoBookmark(Bookmark bookmark);

  // Values of the current record (pending values while editing); an unknown field, or no
  // current record, reads as NULL.
  const Value& Get(int field) const;
  const Value& Get(std::string_view field) const;
  // The text form: currency "0.######", dates as stored, Boolean "True"/"False", NULL "".
  std::string Text(int field) const;
  std::string Text(std::string_view field) const;
  static std::string CellText(const FieldDef& def, const Value& value);

  // Writes into the record being edited or inserted, converted to the field's kind: texts
  // are parsed for currency, dates and Booleans, and cut to a text field's size. Fails with
  // an error text when the table is not editing or the value does not convert.
  bool Set(int field, const Value& value, std::string* error = nullptr);
  bool Set(std::string_view field, const Value& value, std::string* error = nullptr);
  bool SetText(std::string_view field, std::string_view text, std::string* error = nullptr) {
    return Set(field, Value(std::string(text)), error);
  }
  // The value a cell of this kind holds for `value`, or false with an error text.
  static bool Convert(const FieldDef& def, const Value& value, Value* out, std::string* error);

  // States. Edit on an empty table appends; Append adds the new record after the last one,
  // Insert before the current one. Post runs the before-post hook, then the unique indexes.
  bool Edit();
  bool Append();
  bool Insert();
  bool Post(std::string* error = nullptr);
  void Cancel();
  // Deletes the current record (cancels an insert); false when there is none.
  bool Delete();
  // Removes every record; the table stays open.
  void EmptyTable();
  // Posts a pending edit or insert; true when the table is (now) browsing.
  bool CheckBrowseMode(std::string* error = nullptr);

  // The filter decides which stored records are shown; setting it posts a pending edit and
  // moves to the first shown record.
  bool SetRowFilter(RowFilter filter);
  void ClearRowFilter() { SetRowFilter({}); }
  bool Filtered() const { return static_cast<bool>(filter_); }

  // Moves to the first shown record the conditions match; false (position kept) when none.
  bool Locate(const Filter& where);
  // The first stored record (pending changes aside) other than `skip` whose fields hold these
  // texts (as CellText gives them).
  std::optional<Bookmark> FindStored(const std::vector<int>& fields,
                                     const std::vector<std::string>& texts,
                                     Bookmark skip = 0) const;

  // Views register here. While controls are disabled no change is told; enabling them again
  // tells one reset.
  int AddObserver(Observer observer);
  void RemoveObserver(int id);
  void DisableControls() { ++disabled_; }
  void EnableControls();
  bool ControlsDisabled() const { return disabled_ > 0; }

 private:
  struct Record {
    Bookmark id = 0;
    Row values;
  };
  struct Index {
    std::string name;
    std::vector<int> fields;
  };

  void Tell(TableChange::Kind kind, int row = -1);
  void Rebuild();
  bool Passes(const Row& row) const;
  int StoredIndexOf(int shown) const;
  int ShownIndexOf(Bookmark id) const;
  bool KeyTaken(const Index& index, const Row& values, int skip_stored) const;
  void SetCurrent(int row);

  std::vector<FieldDef> defs_;
  std::vector<Field> fields_;
  std::vector<Index> indexes_;
  std::string master_fields_;
  std::vector<Record> records_;
  std::vector<int> shown_;  // stored indexes of the shown records, in order
  TableState state_ = TableState::kInactive;
  int current_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  Record pending_;          // the record being edited or inserted
  int insert_at_ = -1;      // shown position of the record being inserted
  int before_insert_ = -1;  // current record before Append/Insert
  Bookmark next_id_ = 1;
  RowFilter filter_;
  BeforePostHook before_post_;
  PostErrorHook on_post_error_;
  std::vector<std::pair<int, Observer>> observers_;
  int next_observer_ = 1;
  int disabled_ = 0;
};

}  // namespace mbtq::db
