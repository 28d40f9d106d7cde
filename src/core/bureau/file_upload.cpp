/*
 * Builds the upload address of a filing item and posts the workbook file there. UploadFilingFile
 * first passes the address through InitUrlReq and ResolveUrl, which may log in. If that fails, it
 * returns the login's failure text without uploading.
 */
#include "core/bureau/file_upload.h"

#include "core/base/text_utils.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/login.h"
#include "core/bureau/settings.h"
#include "core/bureau/transport.h"
#include "core/net/upload.h"
#include "core/net/url_text.h"

namespace mbtq::bureau {

bool IsEntrustedItem(std::string_view sbxmdm) { return base::EqualsNoCase(sbxmdm, "wtdz"); }

std::string FileUploadUrl(std::string_view base, std::string_view sbxmdm, std::string_view sbbddm,
                          std::string_view pzxh) {
  if (IsEntrustedItem(sbxmdm)) {
    return std::string(base) + endpoints::kEntrustedUpload +
           "?type=wtdz&sbxmdm=" + net::UrlEncodeText(sbxmdm);
  }
  // For sbxmdm X, sbbddm Y and pzxh 1, this appends
  // "/zjgfzjdzswjsbweb/FileUploadCwbb?type=sbwjdr&sbxmdm=X&sbbddm=Y&pzxh=1" to the base.
  return std::string(base) + endpoints::kFileUpload +
         "?type=sbwjdr&sbxmdm=" + net::UrlEncodeText(sbxmdm) +
         "&sbbddm=" + net::UrlEncodeText(sbbddm) + "&pzxh=" + net::UrlEncodeText(pzxh);
}

FileUploadResult UploadFilingFile(std::string_view sbxmdm, std::string_view sbbddm,
                                  std::string_view pzxh, const std::filesystem::path& file) {
  FileUploadResult result;
  TGetUrlReq r;
  r.sReqUrl = FileUploadUrl(BureauBaseUrl(), sbxmdm, sbbddm, pzxh);
  InitUrlReq(r);
  if (!ResolveUrl(r)) {
    result.answer = r.sInfo;
    return result;
  }
  result.logged_in = true;
  net::Trc_file_upload u;
  u.url = r.sFinalUrl;
  u.fName = file;
  u.bz_getCookie = true;
  // Cookies are always read, and are set only when ResolveUrl did not mark a relogin.
  u.bz_setCookie = !r.bReLogin;
  u.bz_resAll = IsEntrustedItem(sbxmdm);
  result.accepted = RunUpload(u, true) == net::kResAnswer;
  result.answer = u.out_info;
  return result;
}

}  // namespace mbtq::bureau
