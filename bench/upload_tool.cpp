// The workbook upload as a command, for the peer comparison in upload_compare.sh:
//   upload_tool URL FILE COOKIE   posts FILE as the part "file" with the session cookie, as the
//                                 submission does; exit 0 when the bureau answered code "0"
#include <iostream>

#include "core/net/session_cookie.h"
#include "core/net/upload.h"

int main(int argc, char** argv) {
  using namespace mbtq::net;
  if (argc != 4) {
    std::cerr << "usage: upload_tool URL FILE COOKIE\n";
    return 2;
  }
  CookieJar cookies;
  cookies.Capture(argv[3], argv[1]);
  Trc_file_upload u;
  u.url = argv[1];
  u.fName = argv[2];
  u.bz_getCookie = true;
  u.bz_setCookie = true;
  u.transport.cookies = &cookies;
  const int result = UploadFile(u, false);
  if (result != kResAnswer) std::cerr << u.out_info << "\n";
  return result == kResAnswer ? 0 : 1;
}
