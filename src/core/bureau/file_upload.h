// The upload of a filing's saved workbook to the bureau: the address of the filing item
// (entrusted collection or a return) and the multipart upload after the login.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mbtq::bureau {

// The entrusted-collection item ("wtdz", any case) uploads elsewhere and answers in full.
bool IsEntrustedItem(std::string_view sbxmdm);

// The upload address of a filing item, query values URL-encoded.
std::string FileUploadUrl(std::string_view base, std::string_view sbxmdm, std::string_view sbbddm,
                          std::string_view pzxh);

struct FileUploadResult {
  bool logged_in = false;  // false: `answer` is the login's failure text
  bool accepted = false;   // the transport's verdict (result 99)
  std::string answer;      // the transport's answer text
};

// Resolves the item's upload address (logging in when needed) and posts `file` as the part
// "file". Main thread only.
FileUploadResult UploadFilingFile(std::string_view sbxmdm, std::string_view sbbddm,
                                  std::string_view pzxh, const std::filesystem::path& file);

}  // namespace mbtq::bureau
