// How every bureau call is sent: the net layer's request or upload with the configured CA
// file, the debug run's logging and the session's cookie. Below the login and the services, which
// both send.
#pragma once

#include "core/net/request.h"
#include "core/net/upload.h"

namespace mbtq::bureau {

// DoRequest with the bureau's transport set-up.
int RunRequest(net::ThMsg& m, bool in_thread);
// UploadFile with the bureau's transport set-up.
int RunUpload(net::Trc_file_upload& u, bool in_thread);

}  // namespace mbtq::bureau
