// The upload of a filing's collection rows: the checks before sending, the three lists of the
// inner document and the request around it.
#pragma once

#include <optional>
#include <string>

#include "core/base/json_fwd.h"

namespace mbtq::ledger {

inline constexpr char kFilingSbxmdm[] = "yhslfsycj";
inline constexpr char kFilingSbbddm[] = "yhslfsymxb";

// The first reason the rows cannot go, naming its sheet row; none when they can.
std::optional<std::string> CheckUploadRows(const base::Json& rows, bool by_period,
                                           int sub_item_row);

// The inner document: clientVersion, sbxxList (rows without detail arrays), sbxxmxList (every
// detail with syuuid), hzsbxxList (rows without settlement date combined per 税目, 子目 and
// relief).
base::Json BuildFilingLists(const base::Json& rows, const std::string& sssq_q,
                            const std::string& sssq_z, const std::string& client_version);

// The request text: sbxmdm, sssq_q, sssq_z, sjdata [{sbxmdm, sbbddm, data}] with the inner
// document as compact JSON text.
std::string BuildFilingRequest(const base::Json& inner, const std::string& sssq_q,
                               const std::string& sssq_z);

}  // namespace mbtq::ledger
