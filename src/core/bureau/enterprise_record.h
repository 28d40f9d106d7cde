// One enterprise as the client keeps it: its registration, the bureau's keys and the password
// in clear text (in memory only).
#pragma once

#include <string>

namespace mbtq::bureau {

struct TRNsrxx {
  std::string nsrsbh;
  std::string nsrmc;
  std::string swjgdm;
  std::string sbmm;  // clear text, in memory only
  std::string qyid;
  std::string djxh;
  std::string shxydm;
  std::string kjzd;
  std::string yjddm;
  std::string zzslx;
  std::string sdslx;
  std::string errInfo;
  std::string scjydz;
  std::string xzqh;
  std::string jdxz;
};

}  // namespace mbtq::bureau
