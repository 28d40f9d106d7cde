/*
 * Exercises MemTable, an in-memory record table whose fields are defined while it is closed and
 * whose records are changed through a cycle of browse, insert and edit states. Before each test
 * the fixture defines five fields and opens the table. Add runs the full Append, set, Post
 * sequence for one record, and Codes reads the first field of every visible row through RecordAt.
 * Other tests cover conversion of values by field kind, cursor movement, bookmarks, row filters, a
 * unique index with its post hook and error handler, and Locate and FindStored. They also cover
 * observer notices, including the single reset sent after controls are disabled and the notice
 * sent when the table is destroyed.
 */
#include "core/db/mem_table.h"

#include <gtest/gtest.h>

namespace mbtq::db {
namespace {

// Wraps a literal as std::string so that every Value built from it in the tables below holds text.
std::string S(const char* text) { return text; }

// A table with a code, a name, an amount, a day and a tick, open and empty.
class MemTableTest : public ::testing::Test {
 protected:
  // AddField only works while the table is closed, so all five fields come before Open. A text
  // size of 0 leaves values uncut, as the "text kept" conversion case shows.
  void SetUp() override {
    ASSERT_TRUE(table_.AddField({"fpdm", FieldKind::kText, 12}));
    ASSERT_TRUE(table_.AddField({"mc", FieldKind::kText, 0}));
    ASSERT_TRUE(table_.AddField({"je", FieldKind::kCurrency}));
    ASSERT_TRUE(table_.AddField({"kprq", FieldKind::kDate}));
    ASSERT_TRUE(table_.AddField({"bz", FieldKind::kBoolean}));
    table_.Open();
  }

  // A failed ASSERT here returns only from this helper, not from the calling test, which can then
  // go on with the table still in insert state.
  void Add(const char* code, const char* name, double amount = 0) {
    ASSERT_TRUE(table_.Append());
    ASSERT_TRUE(table_.SetText("fpdm", code));
    ASSERT_TRUE(table_.SetText("mc", name));
    ASSERT_TRUE(table_.Set("je", amount));
    ASSERT_TRUE(table_.Post());
  }

  // Walks RecordCount and RecordAt, which cover the visible rows only. Filtered-out records are
  // skipped, and a pending inserted record is included, as the insert test relies on.
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    const int field = table_.FieldIndex("fpdm");
    for (int row = 0; row < table_.RecordCount(); ++row) {
      codes.push_back(ValueText(table_.RecordAt(row)[field]));
    }
    return codes;
  }

  MemTable table_;
};

// AddField is refused while the table is open. Once closed, it rejects a name that differs from an
// existing one only in case, and it rejects an empty name. Its error text quotes the offending
// name.
TEST_F(MemTableTest, FieldsAreCheckedAndChangeOnlyWhileClosed) {
  std::string error;
  EXPECT_FALSE(table_.AddField({"extra"}, &error));
  table_.Close();
  EXPECT_FALSE(table_.Active());
  EXPECT_EQ(table_.State(), TableState::kInactive);
  EXPECT_FALSE(table_.AddField({"FPDM"}, &error));
  EXPECT_NE(error.find("FPDM"), std::string::npos);
  EXPECT_FALSE(table_.AddField({""}, &error));
  EXPECT_TRUE(table_.AddField({"extra"}, &error));
  // FieldIndex also ignores case, and the new field follows the five from SetUp at index 5.
  EXPECT_EQ(table_.FieldIndex("EXTRA"), 5);
  EXPECT_TRUE(table_.FieldList()[3].is_date);
  table_.Open();
  // A filter is installed so the test can see ClearFields switch filtering off as well as
  // deactivating the table.
  ASSERT_TRUE(table_.SetRowFilter([](const MemTable&, const Row& row) { return row.size() > 9; }));
  table_.ClearFields();
  EXPECT_TRUE(table_.Fields().empty());
  EXPECT_FALSE(table_.Active());
  EXPECT_FALSE(table_.Filtered());  // it read the old fields
}

// Each case converts one input for a field of the given kind. out starts as sentinel text, so a
// case that expects NULL proves Convert overwrote it, and every failing case must leave a
// non-empty error.
TEST(MemTableConvertTest, ValuesTakeTheFieldsKind) {
  struct Case {
    const char* what;
    FieldDef def;
    Value in;
    bool ok;
    Value out;
  };
  // A text size counts characters, not bytes, and memo ignores the size. Currency trims spaces and
  // drops thousands separators. Dates accept slashes and unpadded parts, drop any time and refuse
  // impossible days, and date-times gain midnight. Booleans accept words, Chinese and -1 as true.
  // Empty text becomes NULL for currency and date but stays empty for text.
  const Case cases[] = {
      {"text kept", {"t", FieldKind::kText, 0}, S("中文;\"x\""), true, S("中文;\"x\"")},
      {"text cut to its size in characters",
       {"t", FieldKind::kText, 3},
       S("中文文本"),
       true,
       S("中文文")},
      {"memo not cut", {"m", FieldKind::kMemo, 3}, S("中文文本"), true, S("中文文本")},
      {"empty text stays empty", {"t", FieldKind::kText, 10}, S(""), true, S("")},
      {"number into text", {"t", FieldKind::kText, 10}, int64_t{42}, true, S("42")},
      {"currency from text with separators",
       {"c", FieldKind::kCurrency},
       S(" 1,234.50 "),
       true,
       1234.5},
      {"currency from an integer", {"c", FieldKind::kCurrency}, int64_t{7}, true, 7.0},
      {"currency refuses words", {"c", FieldKind::kCurrency}, S("abc"), false, Value{}},
      {"empty currency is NULL", {"c", FieldKind::kCurrency}, S(""), true, Value{}},
      {"date from slashes", {"d", FieldKind::kDate}, S("2022/9/30"), true, S("2022-09-30")},
      {"date drops the time",
       {"d", FieldKind::kDate},
       S("2022-09-30 08:05:00"),
       true,
       S("2022-09-30")},
      {"impossible date", {"d", FieldKind::kDate}, S("2022-02-30"), false, Value{}},
      {"empty date is NULL", {"d", FieldKind::kDate}, S(""), true, Value{}},
      {"date-time gets a time",
       {"dt", FieldKind::kDateTime},
       S("2022-09-30"),
       true,
       S("2022-09-30 00:00:00")},
      {"date-time kept",
       {"dt", FieldKind::kDateTime},
       S("2022-09-30 23:59:58"),
       true,
       S("2022-09-30 23:59:58")},
      {"Boolean words", {"b", FieldKind::kBoolean}, S("TRUE"), true, int64_t{1}},
      {"Boolean Chinese", {"b", FieldKind::kBoolean}, S("否"), true, int64_t{0}},
      {"Boolean number", {"b", FieldKind::kBoolean}, int64_t{-1}, true, int64_t{1}},
      {"Boolean nonsense", {"b", FieldKind::kBoolean}, S("maybe"), false, Value{}},
      {"binary from bytes", {"i", FieldKind::kBinary}, S("ab"), true, Blob{'a', 'b'}},
      {"NULL stays NULL", {"t", FieldKind::kText, 5}, Value{}, true, Value{}},
  };
  for (const Case& c : cases) {
    Value out = S("unchanged");
    std::string error;
    // Convert is static and needs no table, which is why this test runs without the fixture.
    EXPECT_EQ(MemTable::Convert(c.def, c.in, &out, &error), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}

// CellText formats by kind. Currency prints in shortest form, so 0.1 + 0.2 gives 0.3. Booleans
// print as True or False, and NULL prints as an empty string.
TEST(MemTableConvertTest, CellTextOfEachKind) {
  EXPECT_EQ(MemTable::CellText({"c", FieldKind::kCurrency}, 1234.5), "1234.5");
  EXPECT_EQ(MemTable::CellText({"c", FieldKind::kCurrency}, 0.1 + 0.2), "0.3");
  EXPECT_EQ(MemTable::CellText({"b", FieldKind::kBoolean}, int64_t{1}), "True");
  EXPECT_EQ(MemTable::CellText({"b", FieldKind::kBoolean}, int64_t{0}), "False");
  EXPECT_EQ(MemTable::CellText({"d", FieldKind::kDate}, S("2022-09-30")), "2022-09-30");
  EXPECT_EQ(MemTable::CellText({"t", FieldKind::kText}, Value{}), "");
}

// An empty open table is in browse state with RecNo -1. After Append the pending record already
// counts in RecordCount but not in StoredCount until Post returns the table to browse.
TEST_F(MemTableTest, AppendEditPostAndCancelMoveThroughTheStates) {
  EXPECT_EQ(table_.State(), TableState::kBrowse);
  EXPECT_EQ(table_.RecNo(), -1);
  EXPECT_FALSE(table_.SetText("mc", "x"));  // not editing

  ASSERT_TRUE(table_.Append());
  EXPECT_EQ(table_.State(), TableState::kInsert);
  EXPECT_EQ(table_.RecordCount(), 1);  // the new record is shown
  EXPECT_EQ(table_.StoredCount(), 0);
  EXPECT_EQ(table_.RecNo(), 0);
  ASSERT_TRUE(table_.SetText("fpdm", "044001"));
  ASSERT_TRUE(table_.Post());
  EXPECT_EQ(table_.State(), TableState::kBrowse);
  EXPECT_EQ(table_.StoredCount(), 1);

  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.SetText("fpdm", "999"));
  EXPECT_EQ(table_.Text("fpdm"), "999");                  // pending value is read back
  EXPECT_EQ(ValueText(table_.StoredAt(0)[0]), "044001");  // but not stored yet
  // Cancelling an Edit makes Text return the stored value again.
  table_.Cancel();
  EXPECT_EQ(table_.Text("fpdm"), "044001");

  // Cancelling an Append removes the pending record and returns the cursor to the record it was
  // on, here row 0.
  ASSERT_TRUE(table_.Append());
  table_.Cancel();
  EXPECT_EQ(table_.RecordCount(), 1);
  EXPECT_EQ(table_.RecNo(), 0);
}

// Edit with no current record acts as Append instead of failing.
TEST_F(MemTableTest, EditOnAnEmptyTableAppends) {
  ASSERT_TRUE(table_.Edit());
  EXPECT_EQ(table_.State(), TableState::kInsert);
}

// Insert puts the pending record at the cursor and pushes the current one down. With the cursor on
// b at row 1, x becomes row 1 and b moves to row 2. Cancel removes x and puts the cursor back on
// b.
TEST_F(MemTableTest, InsertGoesBeforeTheCurrentRecordAndCancelRestoresIt) {
  Add("a", "A");
  Add("b", "B");
  Add("c", "C");
  ASSERT_TRUE(table_.MoveTo(1));
  ASSERT_TRUE(table_.Insert());
  EXPECT_EQ(table_.RecNo(), 1);
  ASSERT_TRUE(table_.SetText("fpdm", "x"));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "x", "b", "c"}));
  table_.Cancel();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(table_.Text("fpdm"), "b");

  // The cursor is on b again, so this Insert also lands at row 1, and Post stores it there rather
  // than at the end.
  ASSERT_TRUE(table_.Insert());
  ASSERT_TRUE(table_.SetText("fpdm", "x"));
  ASSERT_TRUE(table_.Post());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "x", "b", "c"}));
  EXPECT_EQ(ValueText(table_.StoredAt(1)[0]), "x");
}

// The hook runs on every post attempt. Returning false refuses the post and keeps the pending
// values and the insert state.
TEST_F(MemTableTest, BeforePostHookAbortsAndKeepsTheRecordInEdit) {
  int calls = 0;
  table_.SetBeforePost([&calls](MemTable& t) {
    ++calls;
    return !t.Text("mc").empty();
  });
  ASSERT_TRUE(table_.Append());
  ASSERT_TRUE(table_.SetText("fpdm", "a"));
  EXPECT_FALSE(table_.Post());
  EXPECT_EQ(table_.State(), TableState::kInsert);
  EXPECT_EQ(table_.Text("fpdm"), "a");
  // Moving posts first; the refused post keeps the position.
  EXPECT_FALSE(table_.First());
  EXPECT_EQ(table_.State(), TableState::kInsert);
  ASSERT_TRUE(table_.SetText("mc", "名称"));
  EXPECT_TRUE(table_.Post());
  // There are three calls: the refused Post, the post that First attempted, and the accepted Post.
  EXPECT_EQ(calls, 3);
  // An empty function clears the hook, so BeforePost then reads back empty.
  table_.SetBeforePost({});
  EXPECT_FALSE(table_.BeforePost());
}

// Next past the last record sets Eof but leaves RecNo on the last row, 2. Prior before the first
// row sets Bof. MoveTo refuses 3 and -1 with three records.
TEST_F(MemTableTest, NavigationVisitsEveryRecordOnceAndSetsEofAndBof) {
  Add("a", "A");
  Add("b", "B");
  Add("c", "C");
  std::vector<std::string> seen;
  for (table_.First(); !table_.Eof(); table_.Next()) seen.push_back(table_.Text("fpdm"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(table_.RecNo(), 2);
  seen.clear();
  // Last followed by Prior starts on b, so the loop collects b and a before Bof ends it.
  for (table_.Last(), table_.Prior(); !table_.Bof(); table_.Prior()) {
    seen.push_back(table_.Text("fpdm"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(table_.MoveTo(3));
  EXPECT_FALSE(table_.MoveTo(-1));
}

// After Delete the cursor keeps its index, which now holds the next record. Deleting c at the last
// index steps back to a. Deleting the only record leaves RecNo -1 and Eof set, after which Delete
// fails.
TEST_F(MemTableTest, DeleteRemovesTheCurrentRecordAndKeepsThePosition) {
  Add("a", "A");
  Add("b", "B");
  Add("c", "C");
  ASSERT_TRUE(table_.MoveTo(1));
  ASSERT_TRUE(table_.Delete());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(table_.Text("fpdm"), "c");
  ASSERT_TRUE(table_.Delete());
  EXPECT_EQ(table_.Text("fpdm"), "a");
  ASSERT_TRUE(table_.Delete());
  EXPECT_EQ(table_.RecNo(), -1);
  EXPECT_FALSE(table_.Delete());
  EXPECT_TRUE(table_.Eof());
}

// A bookmark follows its record, not a position. Inserting before b moves it from row 1 to row 2,
// yet GotoBookmark still finds it. After b is deleted, the bookmark no longer resolves.
TEST_F(MemTableTest, BookmarksFollowTheirRecords) {
  Add("a", "A");
  Add("b", "B");
  ASSERT_TRUE(table_.MoveTo(1));
  const MemTable::Bookmark b = table_.GetBookmark();
  ASSERT_TRUE(table_.First());
  ASSERT_TRUE(table_.Insert());
  ASSERT_TRUE(table_.SetText("fpdm", "front"));
  ASSERT_TRUE(table_.Post());
  ASSERT_TRUE(table_.GotoBookmark(b));
  EXPECT_EQ(table_.Text("fpdm"), "b");
  EXPECT_EQ(table_.RecNo(), 2);
  ASSERT_TRUE(table_.Delete());
  EXPECT_FALSE(table_.GotoBookmark(b));
}

// The callback sees every stored row. Rows it rejects vanish from RecordCount and RecordAt but
// stay in StoredCount, and the cursor lands on the first visible row.
TEST_F(MemTableTest, FilterShowsMatchingRecordsAndDropsAnEditThatNoLongerMatches) {
  Add("a", "北京");
  Add("b", "上海");
  Add("c", "北京");
  const int mc = table_.FieldIndex("mc");
  ASSERT_TRUE(table_.SetRowFilter(
      [mc](const MemTable&, const Row& row) { return ValueText(row[mc]) == "北京"; }));
  EXPECT_TRUE(table_.Filtered());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(table_.StoredCount(), 3);
  EXPECT_EQ(table_.RecNo(), 0);

  // Posting an edit that no longer matches drops the row from view and moves the cursor to the
  // next visible record, c.
  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.SetText("mc", "广州"));
  ASSERT_TRUE(table_.Post());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"c"}));
  EXPECT_EQ(table_.Text("fpdm"), "c");

  // A record appended while filtered is stored after the last one.
  Add("d", "深圳");
  // d does not match the filter. ClearRowFilter then shows all four stored records in stored
  // order.
  EXPECT_EQ(Codes(), (std::vector<std::string>{"c"}));
  table_.ClearRowFilter();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The index is refused when its field list names an unknown field. The key is fpdm and mc
// together, so (a, A) and (a, B) coexist, while a second (a, A) fails Post with kKeyViolation and
// stays in insert state.
TEST_F(MemTableTest, UniqueIndexRefusesARepeatedKeyUnlessTheRecordIsItself) {
  std::string error;
  EXPECT_FALSE(table_.AddUniqueIndex("PK_main", "fpdm;nope", &error));
  ASSERT_TRUE(table_.AddUniqueIndex("PK_main", "fpdm;mc", &error)) << error;
  EXPECT_EQ(table_.IndexNames(), std::vector<std::string>{"PK_main"});
  Add("a", "A");
  Add("a", "B");
  ASSERT_TRUE(table_.Append());
  ASSERT_TRUE(table_.SetText("fpdm", "a"));
  ASSERT_TRUE(table_.SetText("mc", "A"));
  EXPECT_FALSE(table_.Post(&error));
  EXPECT_EQ(error, MemTable::kKeyViolation);
  EXPECT_EQ(table_.State(), TableState::kInsert);
  table_.Cancel();

  // Posting an edit that keeps its own key compares against the record itself and is not a
  // duplicate.
  ASSERT_TRUE(table_.First());
  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.Set("je", 5.0));
  EXPECT_TRUE(table_.Post(&error)) << error;

  // A handler that deals with the error makes the post fail quietly.
  std::string seen;
  // The handler cancels the edit and sets kAbort. Post then returns false with an empty error, mc
  // is back to A, and the table is in browse state.
  table_.SetOnPostError([&seen](MemTable& t, const std::string& e, PostErrorAction& action) {
    seen = e;
    t.Cancel();
    action = PostErrorAction::kAbort;
  });
  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.SetText("mc", "B"));
  EXPECT_FALSE(table_.Post(&error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(seen, MemTable::kKeyViolation);
  EXPECT_EQ(table_.State(), TableState::kBrowse);
  EXPECT_EQ(table_.Text("mc"), "A");
}

// Locate moves to the first record matching the Filter. With no match it returns false and leaves
// the cursor where it was. The date stored as text compares as a date against Date{2022, 9, 1}.
TEST_F(MemTableTest, LocateAndFindStored) {
  Add("a", "A", 1);
  Add("b", "B", 2);
  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.SetText("kprq", "2022-09-30"));
  ASSERT_TRUE(table_.Post());
  EXPECT_TRUE(table_.First());
  EXPECT_TRUE(table_.Locate(Filter("kprq", FilterOp::kGreater, Date{2022, 9, 1})));
  EXPECT_EQ(table_.Text("fpdm"), "b");
  EXPECT_FALSE(table_.Locate(Filter("fpdm", "z")));
  EXPECT_EQ(table_.Text("fpdm"), "b");

  // FindStored compares field text, so the currency 1.0 matches "1". Searching again from the
  // found row finds nothing, although a is the only match, so the start row itself is excluded.
  const std::vector<int> fields{table_.FieldIndex("fpdm"), table_.FieldIndex("je")};
  auto found = table_.FindStored(fields, {"a", "1"});
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(table_.FindStored(fields, {"a", "1"}, *found).has_value());
  EXPECT_FALSE(table_.FindStored(fields, {"a", "2"}).has_value());
}

// One Add sends eight notices. They are the new row and cursor move, the switch to insert state,
// four row changes across the three setters and Post, and the return to browse.
TEST_F(MemTableTest, ObserversHearEachChangeOrOneResetWhileControlsAreDisabled) {
  std::vector<TableChange::Kind> kinds;
  const int id = table_.AddObserver([&kinds](const TableChange& c) { kinds.push_back(c.kind); });
  Add("a", "A");
  using K = TableChange::Kind;
  EXPECT_EQ(kinds, (std::vector<K>{K::kRowInserted, K::kCurrentChanged, K::kState, K::kRowChanged,
                                   K::kRowChanged, K::kRowChanged, K::kRowChanged, K::kState}));
  kinds.clear();
  // The thousand Adds send nothing while controls are disabled, and re-enabling sends a single
  // kReset in their place.
  table_.DisableControls();
  for (int i = 0; i < 1000; ++i) Add("x", "y");
  table_.EnableControls();
  EXPECT_EQ(kinds, std::vector<K>{K::kReset});
  EXPECT_EQ(table_.RecordCount(), 1001);
  // Once the observer is removed, EmptyTable reaches it no more. EmptyTable removes every record
  // but leaves the table open.
  table_.RemoveObserver(id);
  kinds.clear();
  table_.EmptyTable();
  EXPECT_TRUE(kinds.empty());
  EXPECT_EQ(table_.RecordCount(), 0);
  EXPECT_TRUE(table_.Active());
}

// Destroying the table sends kDestroyed even while controls are disabled, and it is the only
// notice because nothing else happened.
TEST(MemTableLifetimeTest, ObserversHearTheTableGo) {
  std::vector<TableChange::Kind> kinds;
  {
    MemTable table;
    table.AddObserver([&kinds](const TableChange& c) { kinds.push_back(c.kind); });
    table.DisableControls();
  }
  EXPECT_EQ(kinds, std::vector<TableChange::Kind>{TableChange::Kind::kDestroyed});
}

}  // namespace
}  // namespace mbtq::db
