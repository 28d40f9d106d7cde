/*
 * Checks the upload address built for each declaration item and the test for the entrusted item
 * code WTDZ.
 */
#include "core/bureau/file_upload.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bureau/endpoints.h"

namespace mbtq::bureau {
namespace {

TEST(FileUploadTest, AddressOfEachItemKind) {
  const std::string base = "https://127.0.0.1:8443";
  struct Case {
    const char* sbxmdm;
    const char* sbbddm;
    const char* pzxh;
    std::string url;
  };
  const Case cases[] = {
      {"sb_dkdj", "", "1001",
       base + endpoints::kFileUpload + "?type=sbwjdr&sbxmdm=sb_dkdj&sbbddm=&pzxh=1001"},
      {"hbssycj", "hbs dq&x", "1/2",
       base + endpoints::kFileUpload + "?type=sbwjdr&sbxmdm=hbssycj&sbbddm=hbs+dq%26x&pzxh=1%2f2"},
      {"WTDZ", "wtdzmxb", "1", base + endpoints::kEntrustedUpload + "?type=wtdz&sbxmdm=WTDZ"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileUploadUrl(base, c.sbxmdm, c.sbbddm, c.pzxh), c.url) << c.sbxmdm;
}

TEST(FileUploadTest, EntrustedItemInAnyCase) {
  EXPECT_TRUE(IsEntrustedItem("wtdz"));
  EXPECT_TRUE(IsEntrustedItem("WtDz"));
  // Only the whole code matches, in any letter case; a longer code that starts with it does not.
  EXPECT_FALSE(IsEntrustedItem("wtdzmxb"));
  EXPECT_FALSE(IsEntrustedItem(""));
}

}  // namespace
}  // namespace mbtq::bureau
