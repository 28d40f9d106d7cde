/*
 * Tests reading and writing MemTable contents as delimited text, with ExportDelimitedText and
 * ImportDelimitedText on strings and SaveDelimitedText and LoadDelimitedText on files.
 * MakeInvoiceTable defines eight fields of mixed kinds, and AddRow appends each record through
 * Append, Set and Post, with values given as text. The cases cover full round trips including
 * NULLs, the exact written form, line breaks and column order on input, the line reported for bad
 * input, the before-post hook, and how often observers are told of an import.
 */
#include "core/db/delimited_text.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace mbtq::db {
namespace {

void MakeInvoiceTable(MemTable& table) {
  // Clearing first lets the same function reshape a table that already has fields.
  table.ClearFields();
  table.AddField({"FPDM", FieldKind::kText, 20});
  table.AddField({"XFMC", FieldKind::kText, 200});
  table.AddField({"JE", FieldKind::kCurrency});
  table.AddField({"KPRQ", FieldKind::kDate});
  table.AddField({"LRSJ", FieldKind::kDateTime});
  table.AddField({"BZ", FieldKind::kBoolean});
  table.AddField({"SM", FieldKind::kMemo});
  table.AddField({"TP", FieldKind::kBinary});
  // Every field is added before Open.
  table.Open();
}

// Values by field, in table order; NULL where the entry is nullptr.
void AddRow(MemTable& table, const std::vector<const char*>& texts) {
  ASSERT_TRUE(table.Append());
  for (size_t f = 0; f < texts.size(); ++f) {
    // A null entry skips Set so the field stays NULL, unlike an empty string, which sets an empty
    // value.
    if (!texts[f]) continue;
    std::string error;
    ASSERT_TRUE(table.Set(static_cast<int>(f), Value(std::string(texts[f])), &error)) << error;
  }
  ASSERT_TRUE(table.Post());
}

TEST(DelimitedTextTest, RoundTripKeepsEveryValueAndEveryNull) {
  MemTable out;
  MakeInvoiceTable(out);
  // The first row puts a CR LF inside text and separator and quote characters inside the binary
  // field; all of them must come back unchanged.
  AddRow(out, {"044001900111", "深圳市某某科技有限公司", "1234.5", "2022-09-30",
               "2022-09-30 08:05:09", "true", "第一行\r\n第二行", "\x01\x02;\""});
  AddRow(out, {"A;B", "他说\"好\"", "-0.01", nullptr, nullptr, "false", "", nullptr});
  // Empty text against NULL, and spaces at both ends, must both survive the round trip.
  AddRow(out, {"", " 前后有空格 ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  AddRow(out, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});

  const std::string text = ExportDelimitedText(out);
  MemTable in;
  MakeInvoiceTable(in);
  std::string error;
  ASSERT_TRUE(ImportDelimitedText(in, text, &error)) << error;
  ASSERT_EQ(in.RecordCount(), out.RecordCount());
  for (int row = 0; row < out.RecordCount(); ++row) {
    for (size_t f = 0; f < out.Fields().size(); ++f) {
      // Every cell is compared, NULLs included, so a NULL read back as empty text fails here.
      EXPECT_EQ(in.RecordAt(row)[f], out.RecordAt(row)[f])
          << "row " << row << " field " << out.Fields()[f].name;
    }
  }
  // The null date and the empty text come back apart.
  EXPECT_TRUE(IsNull(in.RecordAt(1)[3]));
  EXPECT_EQ(in.RecordAt(2)[0], Value(std::string()));
  EXPECT_TRUE(IsNull(in.RecordAt(3)[0]));
}

TEST(DelimitedTextTest, WrittenTextFollowsTheFileRules) {
  MemTable table;
  table.AddField({"FPDM", FieldKind::kText});
  table.AddField({"MC", FieldKind::kText});
  table.AddField({"JE", FieldKind::kCurrency});
  table.AddField({"KPRQ", FieldKind::kDate});
  table.AddField({"LRSJ", FieldKind::kDateTime});
  table.Open();
  AddRow(table, {"001", "甲;乙", "12", "2022-09-01", "2022-09-01 07:08:09"});
  AddRow(table, {"002", "引\"号", nullptr, nullptr, nullptr});
  // The default settings use semicolons, CR LF and a header line. Only values holding the
  // separator or a quote are quoted, inner quotes are doubled, and NULLs are written as nothing.
  EXPECT_EQ(ExportDelimitedText(table),
            "FPDM;MC;JE;KPRQ;LRSJ\r\n"
            "001;\"甲;乙\";12;2022-09-01;2022-09-01 07:08:09\r\n"
            "002;\"引\"\"号\";;;\r\n");
  DelimitedTextSettings settings;
  settings.field_names = false;
  settings.line_break = "\n";
  settings.separator = ',';
  // With a comma separator the semicolon no longer forces quotes, while the embedded quote still
  // does, and no header line is written.
  EXPECT_EQ(ExportDelimitedText(table, settings),
            "001,甲;乙,12,2022-09-01,2022-09-01 07:08:09\n002,\"引\"\"号\",,,\n");
}

TEST(DelimitedTextTest, ReadingAcceptsAnyLineBreakAMarkAndColumnsByName) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF", "kprq;Xfmc;EXTRA;fpdm\r\n2022-09-01;甲;x;001\r\n;乙;y;002\r\n"},
      {"LF", "kprq;Xfmc;EXTRA;fpdm\n2022-09-01;甲;x;001\n;乙;y;002"},
      {"CR", "kprq;Xfmc;EXTRA;fpdm\r2022-09-01;甲;x;001\r;乙;y;002\r"},
      {"byte-order mark and blank lines",
       "\xEF\xBB\xBFkprq;Xfmc;EXTRA;fpdm\r\n\r\n2022-09-01;甲;x;001\r\n\r\n;乙;y;002\r\n\r\n"},
  };
  for (const Case& c : cases) {
    MemTable table;
    MakeInvoiceTable(table);
    std::string error;
    ASSERT_TRUE(ImportDelimitedText(table, c.text, &error)) << c.what << ": " << error;
    ASSERT_EQ(table.RecordCount(), 2) << c.what;
    EXPECT_EQ(ValueText(table.RecordAt(0)[0]), "001") << c.what;
    EXPECT_EQ(ValueText(table.RecordAt(0)[1]), "甲") << c.what;
    EXPECT_EQ(ValueText(table.RecordAt(0)[3]), "2022-09-01") << c.what;
    EXPECT_TRUE(IsNull(table.RecordAt(1)[3])) << c.what;
    EXPECT_TRUE(IsNull(table.RecordAt(1)[2])) << c.what;  // no column: NULL
  }
}

TEST(DelimitedTextTest, QuotedValuesMayHoldLineBreaks) {
  MemTable table;
  MakeInvoiceTable(table);
  std::string error;
  // Inside quotes the CR LF stays part of the value instead of ending the record.
  ASSERT_TRUE(ImportDelimitedText(table, "FPDM;SM\r\n1;\"a\r\nb\"\r\n2;c\r\n", &error)) << error;
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(ValueText(table.RecordAt(0)[6]), "a\r\nb");
  EXPECT_EQ(ValueText(table.RecordAt(1)[0]), "2");
}

TEST(DelimitedTextTest, BadInputStopsWithTheLineAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    std::string text;
    int rows_kept;
    const char* line;
  };
  const Case cases[] = {
      {"not a date", "FPDM;KPRQ\r\n1;2022-09-01\r\n2;2022-13-01\r\n3;\r\n", 1, "第 3 行"},
      {"not a number", "FPDM;JE\r\n1;abc\r\n", 0, "第 2 行"},
      {"open quote", "FPDM;XFMC\r\n1;a\r\n2;\"b\r\n", 1, "第 3 行"},
      {"bad Base64", "FPDM;TP\r\n1;@@@\r\n", 0, "第 2 行"},
  };
  for (const Case& c : cases) {
    MemTable table;
    MakeInvoiceTable(table);
    std::string error;
    EXPECT_FALSE(ImportDelimitedText(table, c.text, &error)) << c.what;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(table.RecordCount(), c.rows_kept) << c.what;
    EXPECT_EQ(table.State(), TableState::kBrowse) << c.what;
  }
}

TEST(DelimitedTextTest, ImportGoesThroughTheBeforePostHook) {
  MemTable table;
  MakeInvoiceTable(table);
  // The hook refuses the record whose FPDM is "bad". Import stops there, keeping "ok" and never
  // storing "later".
  table.SetBeforePost([](MemTable& t) { return t.Text("FPDM") != "bad"; });
  std::string error;
  EXPECT_FALSE(ImportDelimitedText(table, "FPDM\r\nok\r\nbad\r\nlater\r\n", &error));
  EXPECT_NE(error.find("第 3 行"), std::string::npos) << error;
  EXPECT_EQ(table.RecordCount(), 1);
}

TEST(DelimitedTextTest, FilesAreWrittenWholeOrNotAtAll) {
  test::TempDir dir;
  MemTable table;
  MakeInvoiceTable(table);
  std::string error;
  ASSERT_TRUE(SaveDelimitedText(table, dir / "empty.txt", &error)) << error;
  // An empty table still writes its header line.
  EXPECT_EQ(test::ReadFile(dir / "empty.txt"), "FPDM;XFMC;JE;KPRQ;LRSJ;BZ;SM;TP\r\n");

  AddRow(table, {"001", "北京", "1.5", "2022-09-30", nullptr, nullptr, nullptr, nullptr});
  const auto path = dir / "202209.txt";
  ASSERT_TRUE(SaveDelimitedText(table, path, &error)) << error;
  // No .tmp file is left behind after a successful save.
  EXPECT_FALSE(std::filesystem::exists(dir / "202209.txt.tmp"));
  MemTable back;
  MakeInvoiceTable(back);
  ASSERT_TRUE(LoadDelimitedText(back, path, &error)) << error;
  ASSERT_EQ(back.RecordCount(), 1);
  EXPECT_EQ(back.RecordAt(0), table.RecordAt(0));

  // A folder that does not exist makes the save fail with a message.
  EXPECT_FALSE(SaveDelimitedText(table, dir / "missing" / "x.txt", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadDelimitedText(back, dir / "none.txt", &error));
  // A failed load leaves the table's existing record in place.
  EXPECT_EQ(back.RecordCount(), 1);
}

TEST(DelimitedTextTest, ImportTellsViewsOnce) {
  MemTable table;
  MakeInvoiceTable(table);
  int changes = 0;
  table.AddObserver([&changes](const TableChange&) { ++changes; });
  std::string text = "FPDM\r\n";
  // Importing 500 records must raise a single change notice rather than one per record.
  for (int i = 0; i < 500; ++i) text += std::to_string(i) + "\r\n";
  std::string error;
  ASSERT_TRUE(ImportDelimitedText(table, text, &error)) << error;
  EXPECT_EQ(table.RecordCount(), 500);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace mbtq::db
