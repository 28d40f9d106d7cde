// The stand-in's validation mode: what the bureau would refuse in a JSON import or a file
// upload. A refusal names the row and the member, so a test sees which contract broke.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace sim {

struct Verdict {
  bool ok = true;
  std::string code;  // the refusal's code ("" when ok)
  std::string msg;   // the refusal's Chinese text
  // "ok", or the code and text, as stored with an upload.
  Json ToJson() const;
};

// Who sent it: the session's place and its function list.
struct Sender {
  Json place;      // djxh, swjgdm, shxydm, nsrmc
  Json functions;  // the place's gnlb
};

// A JSON import on `path`. `appdir` holds tax_sb.db with the configuration rows; without it
// the configured members are not checked.
Verdict CheckImport(const std::filesystem::path& appdir, const std::string& path, const Json& body,
                    const Sender& sender);

// A multipart upload: its query (`type`, `sbxmdm`, `sbbddm`, `pzxh`), the names of its file
// parts and the stored bytes of the part "file".
Verdict CheckUpload(const std::string& path, const Json& query,
                    const std::vector<std::string>& part_names, const std::filesystem::path& stored,
                    const Sender& sender);

// The entrusted-collection answer: `mode` "ok", "checks" or "empty" forces one; otherwise the
// bureau's checks of the stored workbook decide ("000999" with msgList and tsmsgList when any
// fails).
Json EntrustedAnswer(const std::string& mode, const std::filesystem::path& stored);

}  // namespace sim
