/*
 * Sets up every bureau request and upload the same way before handing it to the net layer: SetUp
 * writes the configured CA file, the session's debug flag and a pointer to the session's cookie
 * store.
 */
#include "core/bureau/transport.h"

#include "core/bureau/session.h"
#include "core/bureau/settings.h"

namespace mbtq::bureau {
namespace {

void SetUp(net::Transport& transport) {
  transport.ca_file = BureauCaFile();
  transport.debug_log = Session().Flags().DebugRun;
  transport.cookies = &Session().Cookies();
}

}  // namespace

int RunRequest(net::ThMsg& m, bool in_thread) {
  SetUp(m.transport);
  return net::DoRequest(m, in_thread);
}

int RunUpload(net::Trc_file_upload& u, bool in_thread) {
  SetUp(u.transport);
  return net::UploadFile(u, in_thread);
}

}  // namespace mbtq::bureau
