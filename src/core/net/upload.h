// One multipart file upload to the bureau and its answer convention ({"code","msg"}, success
// "0"), run like a request.
#pragma once

#include <filesystem>
#include <string>

#include "core/net/request.h"

namespace mbtq::net {

struct Trc_file_upload {
  std::string url;
  std::filesystem::path fName;  // the local file sent as the part "file"
  std::string out_info;
  int i_res = kResNone;
  bool bz_getCookie = false;
  bool bz_setCookie = false;
  bool bz_resAll = false;  // a rejected answer comes back whole instead of "code msg"
  Transport transport;
};

int ExecUpload(Trc_file_upload& u);
int RunUploadInThread(Trc_file_upload& u);
// With `in_thread` through RunUploadInThread, else ExecUpload directly. Never throws.
int UploadFile(Trc_file_upload& u, bool in_thread);

}  // namespace mbtq::net
