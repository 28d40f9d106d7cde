// The enterprise records: the current enterprise and its selection, loading from dj_qyxx,
// new enterprise ids and their history. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/base/ui_port.h"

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

TRNsrxx& CurrentEnterprise();
std::string& CurrentQyid();
// The taxpayer id of the last login (written to tvprm.ini by the start).
std::string& CurrentLoginId();

// Marks `qyid` as the current enterprise in dj_qyxx and loads it into CurrentEnterprise.
bool SelectEnterprise(const std::string& qyid);
// The dj_qyxx row of CurrentQyid, with the password opened; no row gives true and an empty
// record.
bool LoadEnterprise(TRNsrxx* record, std::string* error);
// One more than the highest id ever given out.
bool NextEnterpriseId(std::string* id, std::string* error);
// Records the id as given out; a failure shows "插入企业信息异常！" to `owner`.
bool AddEnterpriseHistory(const TRNsrxx& record, base::WindowRef owner = nullptr);

// An enterprise id is the text of a positive integer; anything else never reaches SQL.
bool ParseQyid(std::string_view qyid, long long* value);

}  // namespace mbtq::bureau
