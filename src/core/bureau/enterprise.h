// The enterprise records: selecting the current enterprise, loading from dj_qyxx, new
// enterprise ids and their history. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/base/ui_port.h"
#include "core/bureau/enterprise_record.h"

namespace mbtq::bureau {

// Marks `qyid` as the current enterprise in dj_qyxx and loads it into the session.
bool SelectEnterprise(const std::string& qyid);
// The dj_qyxx row of the session's qyid, with the password opened; no row gives true and an empty
// record.
bool LoadEnterprise(TRNsrxx* record, std::string* error);
// One more than the highest id ever given out.
bool NextEnterpriseId(std::string* id, std::string* error);
// Records the id as given out; a failure shows "插入企业信息异常！" to `owner`.
bool AddEnterpriseHistory(const TRNsrxx& record, base::WindowRef owner = nullptr);

// An enterprise id is the text of a positive integer; anything else never reaches SQL.
bool ParseQyid(std::string_view qyid, long long* value);

}  // namespace mbtq::bureau
