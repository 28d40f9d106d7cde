// The bureau's service paths (after the base URL): the client calls them, the stand-in serves
// them and the tests look for them under these names only.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::bureau::endpoints {

// The login and its session.
inline constexpr char kLogin[] = "/zjgfdzswj/LoginController/loginClientPwd.do";
inline constexpr char kPlaceQuery[] = "/zjgfdzswj/nsrxx/queryDsxx.do";
// The place switch is kPlaceSwitchHead + djxh + kPlaceSwitchTail.
inline constexpr char kPlaceSwitchHead[] = "/zjgfdzswj/UserController/changeDsxx/";
inline constexpr char kPlaceSwitchTail[] = ".do";
// The profile sits below the login's service root (a settings value may move that root).
inline constexpr char kUserRoot[] = "/zjgfdzswj";
inline constexpr char kProfileTail[] = "/UserController/getUser.do";

// The data services.
inline constexpr char kFunctionList[] = "/dzswjsbwebxyw/ggjk/jkfw/getgnlb.do";
inline constexpr char kTaxTypes[] = "/dzswjsbwebxyw/ggjk/jkfw/getsfzxx.do";
inline constexpr char kEnvTaxSources[] = "/dzswjsbwebxyw/hbssyxxcj/hbsdc/getDcSylb.do";
inline constexpr char kEntrustedItems[] =
    "/zjgfcsszjdzswjsbweb/wtdz/sb_wtdz_skbg_fb_mx/GetXjSbb_jk.do";

// The imports of collected data (JSON bodies).
inline constexpr char kLandImport[] = "/dzswjsbwebxyw/cztdsyssycj/cztdsys/DoCztddsysSycjDr.do";
inline constexpr char kHouseImport[] = "/dzswjsbwebxyw/fcssycj/fcs/DoFcsSycjDr.do";
inline constexpr char kDataImport[] = "/dzswjsbwebxyw/ggjk/jkfw/dosjsc.do";
inline constexpr char kVehicleImport[] = "/zjgfcsszjdzswjsbweb/ccsfycx/ccs/GetAddExecl.do";
inline constexpr char kVesselImport[] = "/zjgfcsszjdzswjsbweb/ccsfycx/ccs/GetAddcbExecl.do";

// The file uploads (multipart).
inline constexpr char kFileUpload[] = "/zjgfzjdzswjsbweb/FileUploadCwbb";
inline constexpr char kEntrustedUpload[] = "/zjgfcsszjdzswjsbweb/fileUploadWtdz";

// The profile below the usual root.
inline std::string Profile() { return std::string(kUserRoot) + kProfileTail; }

// The place switch of one registration number (not encoded).
inline std::string PlaceSwitch(std::string_view djxh) {
  return std::string(kPlaceSwitchHead) + std::string(djxh) + kPlaceSwitchTail;
}

}  // namespace mbtq::bureau::endpoints
