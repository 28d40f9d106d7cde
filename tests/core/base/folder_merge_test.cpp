#include "core/base/folder_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "temp_dir.h"

namespace mbtq::base {
namespace {
namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

constexpr char kDir[] = "<dir>";
constexpr char kLinkPrefix[] = "-> ";

// Every file (with its bytes), folder and link below `root`, hidden ones included.
Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink()) {
      tree[name] = kLinkPrefix + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[name] = kDir;
    } else {
      tree[name] = test::ReadFile(it->path());
    }
  }
  return tree;
}

void WriteTree(const fs::path& root, const Tree& tree) {
  fs::create_directories(root);
  for (const auto& [name, bytes] : tree) {
    if (bytes == kDir) {
      fs::create_directories(root / name);
    } else if (bytes.starts_with(kLinkPrefix)) {
      fs::create_symlink(bytes.substr(sizeof kLinkPrefix - 1), root / name);
    } else {
      test::WriteFile(root / name, bytes);
    }
  }
}

// The live folder before a restore, and what the restore brings: files replaced, added and
// kept, a folder replacing a file and the reverse, a link replaced, folders merged.
const Tree kOld = {
    {"a.txt", "old a"},     {"kept.txt", "kept"},     {"sub", kDir},
    {"sub/b.txt", "old b"}, {"sub/mine.txt", "mine"}, {"was-file", "file"},
    {"was-dir", kDir},      {"was-dir/x", "x"},       {"link", "-> a.txt"},
};
const Tree kNew = {
    {"a.txt", "new a"},        {"added.txt", "added"},  {"sub", kDir},      {"sub/b.txt", "new b"},
    {"sub/deep", kDir},        {"sub/deep/c.txt", "c"}, {"was-file", kDir}, {"was-file/y", "y"},
    {"was-dir", "now a file"}, {"link", "not a link"},
};

Tree Merged() {
  Tree tree = kOld;
  tree.erase("was-dir/x");
  for (const auto& [name, bytes] : kNew) tree[name] = bytes;
  return tree;
}

TEST(FolderMergeTest, MergeReplacesAndKeeps) {
  test::TempDir dir;
  WriteTree(dir / "live", kOld);
  WriteTree(dir / "staged", kNew);
  std::string error;
  ASSERT_TRUE(MergeFolder(dir / "staged", dir / "live", &error)) << error;
  EXPECT_EQ(ReadTree(dir / "live"), Merged());
}

// Whichever move fails, the live folder ends exactly as it was: nothing new, nothing lost,
// no hidden leftovers.
TEST(FolderMergeTest, FailureAtAnyMoveRestoresTheLiveFolder) {
  int moves = 0;
  {
    test::TempDir dir;
    WriteTree(dir / "live", kOld);
    WriteTree(dir / "staged", kNew);
    ASSERT_TRUE(
        MergeFolder(dir / "staged", dir / "live", nullptr, [&](const fs::path&) { ++moves; }));
  }
  ASSERT_GE(moves, 6);
  for (int fail_at = 0; fail_at < moves; ++fail_at) {
    test::TempDir dir;
    WriteTree(dir / "live", kOld);
    WriteTree(dir / "staged", kNew);
    int seen = 0;
    std::string error;
    EXPECT_FALSE(MergeFolder(dir / "staged", dir / "live", &error, [&](const fs::path& target) {
      if (seen++ == fail_at) throw std::runtime_error("disk gone at " + target.string());
    })) << fail_at;
    EXPECT_NE(error.find("disk gone"), std::string::npos) << error;
    EXPECT_EQ(ReadTree(dir / "live"), kOld) << fail_at;
  }
}

}  // namespace
}  // namespace mbtq::base
