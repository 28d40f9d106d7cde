/*
 * Exercises IniFile and the IniRead/IniWrite helpers on files in a temporary folder. Text is
 * handled as UTF-8 in memory, while files are read and written as ANSI code-page bytes with CR LF
 * line ends. A UTF-8 BOM is accepted on load. Writes keep comments, blank lines and key order, and
 * section and key lookups ignore case. Save and SaveAs report failure through a message.
 */
#include "core/base/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/codepage.h"
#include "temp_dir.h"

namespace mbtq::base {
namespace {
namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  static void WriteBytes(const fs::path& path, const std::string& bytes) {
    test::WriteFile(path, bytes);
  }
  static std::string ReadBytes(const fs::path& path) { return test::ReadFile(path); }

  test::TempDir temp_;
  // This member binds to the TempDir's path, so it must stay declared after temp_, because
  // declaration order sets initialization order.
  const fs::path& dir_ = temp_.path();
};

TEST_F(IniFileTest, ReadsGbkFileAsUtf8) {
  const fs::path path = dir_ / "tvprm.ini";
  // "[parms]\r\nnsrmc=测试企业\r\n" with the name in GBK bytes.
  WriteBytes(path, "[parms]\r\nnsrmc=\xB2\xE2\xCA\xD4\xC6\xF3\xD2\xB5\r\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("parms", "nsrmc"), "测试企业");
}

TEST_F(IniFileTest, WritesChineseAsGbkBytesAndReadsThemBack) {
  const fs::path path = dir_ / "tvprm.ini";
  IniFile ini(path);
  ini.WriteString("parms", "nsrmc", "测试企业");
  ini.WriteString("parms", "version", "1.0.3");
  std::string error;
  ASSERT_TRUE(ini.Save(&error)) << error;

  // Keys are written in the order they were set, under a section that the first write created.
  EXPECT_EQ(ReadBytes(path),
            "[parms]\r\nnsrmc=\xB2\xE2\xCA\xD4\xC6\xF3\xD2\xB5\r\nversion=1.0.3\r\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadString("parms", "nsrmc"), "测试企业");
  EXPECT_EQ(again.ReadString("parms", "version"), "1.0.3");
}

TEST_F(IniFileTest, KeepsCommentsBlankLinesAndOrderAcrossWrites) {
  const fs::path path = dir_ / "LocalConf.ini";
  const std::string original =
      "; settings of the updater\r\n"
      "[Config]\r\n"
      "# the program to start\r\n"
      "exe=mbtqMerge.exe\r\n"
      "url = http://127.0.0.1/update\r\n"
      "\r\n"
      "; next section\r\n"
      "[mode]\r\n"
      "debug=0\r\n";
  // ToAnsi gives the loader the bytes it expects, and Text() must return the same UTF-8 text, so
  // loading keeps every comment and blank line.
  WriteBytes(path, ToAnsi(original));
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Config", "url"), "http://127.0.0.1/update");
  EXPECT_EQ(ini.Text(), original);

  ini.WriteString("config", "EXE", "客户端.exe");  // replaced in place, key keeps its case
  ini.WriteString("Config", "timeout", "30");      // appended after the section's last key
  ini.WriteString("parms", "version", "2.1");      // new section at the end
  ASSERT_TRUE(ini.Save());

  // The expected text shows timeout placed straight after the section's last key and before the
  // blank line, not at the end of the file.
  EXPECT_EQ(FromAnsi(ReadBytes(path)),
            "; settings of the updater\r\n"
            "[Config]\r\n"
            "# the program to start\r\n"
            "exe=客户端.exe\r\n"
            "url = http://127.0.0.1/update\r\n"
            "timeout=30\r\n"
            "\r\n"
            "; next section\r\n"
            "[mode]\r\n"
            "debug=0\r\n"
            "[parms]\r\n"
            "version=2.1\r\n");
  // The section keeps the case it has in the file, although the writes named it "config".
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Config", "mode", "parms"}));
  EXPECT_EQ(ini.Keys("CONFIG"), (std::vector<std::string>{"exe", "url", "timeout"}));
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  // The "none" folder does not exist, so Load fails but keeps the path, and every read returns the
  // fallback it is given.
  const fs::path path = dir_ / "none" / "tvpz.pz";
  IniFile ini;
  EXPECT_FALSE(ini.Load(path));
  EXPECT_EQ(ini.Path(), path);
  EXPECT_FALSE(ini.HasSection("config"));
  EXPECT_FALSE(ini.HasKey("config", "clearCache"));
  EXPECT_EQ(ini.ReadString("config", "clearCache", "N"), "N");
  EXPECT_EQ(ini.ReadInt("config", "days", 7), 7);
  EXPECT_TRUE(ini.ReadBool("config", "flag", true));
  EXPECT_EQ(IniRead(path, "config", "clearCache", "fallback"), "fallback");
}

TEST_F(IniFileTest, SaveCreatesMissingFoldersAndLeavesNoTemporaryFile) {
  const fs::path path = dir_ / "a" / "b" / "tvpz.pz";
  std::string error;
  // IniWrite has to create both missing folders. The second call replaces the value rather than
  // adding a second key, so the reread gives "0".
  ASSERT_TRUE(IniWrite(path, "config", "clearCache", "1", &error)) << error;
  EXPECT_EQ(ReadBytes(path), "[config]\r\nclearCache=1\r\n");
  ASSERT_TRUE(IniWrite(path, "config", "clearCache", "0", &error)) << error;
  EXPECT_EQ(IniRead(path, "CONFIG", "clearcache"), "0");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    (void)entry;
    ++files;
  }
  // Exactly one entry in the folder means Save left nothing beside the target.
  EXPECT_EQ(files, 1u);
}

TEST_F(IniFileTest, SaveFailureIsReported) {
  // The target's folder is a file, so neither the folder nor the file can be made.
  WriteBytes(dir_ / "blocker", "x");
  IniFile ini;
  ini.WriteString("s", "k", "v");
  std::string error;
  EXPECT_FALSE(ini.SaveAs(dir_ / "blocker" / "x.ini", &error));
  EXPECT_FALSE(error.empty());
  // A default-constructed IniFile has no path, so Save has nowhere to write and returns false.
  EXPECT_FALSE(IniFile().Save(&error));  // no path
}

TEST_F(IniFileTest, Utf8BomIsTolerated) {
  const fs::path path = dir_ / "bom.ini";
  WriteBytes(path, "\xEF\xBB\xBF[parms]\nnsrmc=测试\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("parms", "nsrmc"), "测试");
  ASSERT_TRUE(ini.Save());
  // Written back in the ANSI code page, without the BOM, with CR LF.
  EXPECT_EQ(ReadBytes(path), "[parms]\r\nnsrmc=\xB2\xE2\xCA\xD4\r\n");
}

TEST_F(IniFileTest, BoolsAndIntegers) {
  IniFile ini;
  // The true words 1, TRUE, yes and On and the false words 0, false, NO and off appear in mixed
  // case. Any other word, or an empty value, gives the fallback.
  ini.SetText(
      "[b]\r\na=1\r\nb=TRUE\r\nc=yes\r\nd=On\r\ne=0\r\nf=false\r\ng=NO\r\nh=off\r\ni=maybe\r\n"
      "j=\r\n[n]\r\nx=42\r\ny=-7\r\nz=12abc\r\nw=+5\r\nv=\r\n");
  struct Case {
    const char* key;
    bool fallback;
    bool expected;
  };
  // "i" is tested with both fallbacks to show that an unrecognised word returns whichever fallback
  // is passed.
  const Case cases[] = {{"a", false, true},  {"b", false, true}, {"c", false, true},
                        {"d", false, true},  {"e", true, false}, {"f", true, false},
                        {"g", true, false},  {"h", true, false}, {"i", true, true},
                        {"i", false, false}, {"j", true, true},  {"missing", true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadBool("b", c.key, c.fallback), c.expected) << c.key;
  }
  EXPECT_EQ(ini.ReadInt("n", "x", 0), 42);
  EXPECT_EQ(ini.ReadInt("n", "y", 0), -7);
  // "12abc" gives the fallback, so the whole value must be a number, while "+5" shows that a
  // leading plus sign is accepted.
  EXPECT_EQ(ini.ReadInt("n", "z", 9), 9);
  EXPECT_EQ(ini.ReadInt("n", "w", 0), 5);
  EXPECT_EQ(ini.ReadInt("n", "v", 3), 3);

  ini.WriteBool("b", "a", false);
  ini.WriteInt("n", "x", -12);
  // WriteBool stores false as "0", which ReadBool then reads back as false.
  EXPECT_EQ(ini.ReadString("b", "a"), "0");
  EXPECT_FALSE(ini.ReadBool("b", "a", true));
  EXPECT_EQ(ini.ReadInt("n", "x", 0), -12);
}

TEST_F(IniFileTest, EraseKeyAndLineBreaksInValues) {
  IniFile ini;
  ini.SetText("[s]\r\nk=v\r\nother=1\r\n");
  // Section and key names match whatever their case, and erasing a key removes its whole line.
  ini.EraseKey("S", "K");
  EXPECT_FALSE(ini.HasKey("s", "k"));
  EXPECT_EQ(ini.Text(), "[s]\r\nother=1\r\n");
  // A value cannot smuggle a new section or key into the file.
  ini.WriteString("s", "note", "a\r\n[evil]\r\nx=1");
  IniFile reread;
  reread.SetText(ini.Text());
  EXPECT_FALSE(reread.HasSection("evil"));
  // Each CR and each LF in a value becomes a space, so every line break turns into two spaces and
  // the text stays inside one value.
  EXPECT_EQ(reread.ReadString("s", "note"), "a  [evil]  x=1");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndFirstOccurrenceWins) {
  IniFile ini;
  // Spaces around the key and the value are trimmed, but inner spaces stay. The later "[S]" counts
  // as the same section, so j is found in "s" and only one section is listed.
  ini.SetText("[s]\nk =  a b  \nk=second\n[S]\nj=1\n");
  EXPECT_EQ(ini.ReadString("s", "K"), "a b");
  EXPECT_EQ(ini.ReadString("s", "j"), "1");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"s"}));
}

}  // namespace
}  // namespace mbtq::base
