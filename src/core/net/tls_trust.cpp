/*
 * Sets up TLS for a libcurl exchange. UseVerifiedTls turns on peer and host checks and registers
 * AddCa, which libcurl calls with the SSL context before each handshake. AddCa raises the protocol
 * floor to TLS 1.2 and adds the certificates from PEM text to the context's store, which already
 * holds the default CAs. ReadCaPem loads that text from the configured file beforehand.
 */
#include "core/net/tls_trust.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <sstream>

namespace mbtq::net {
namespace {

// Adds the configured CA to the default trust store of this exchange.
CURLcode AddCa(CURL*, void* ssl_ctx, void* user) {
  const std::string& pem = *static_cast<const std::string*>(user);
  SSL_CTX* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (pem.empty()) return CURLE_OK;
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // PEM text that cannot be parsed makes the exchange fail with a bad CA file error instead of
  // going on with the default store alone.
  if (!infos) return CURLE_SSL_CACERT_BADFILE;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos, i);
    // Blocks without a certificate, such as keys or CRLs, are skipped.
    if (info->x509) X509_STORE_add_cert(store, info->x509);
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return CURLE_OK;
}

// Passed as callback data when no CA text is given, so AddCa always dereferences a real string.
const std::string kNoPem;

}  // namespace

std::string ReadCaPem(const std::filesystem::path& path) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void UseVerifiedTls(CURL* c, const std::string* ca_pem) {
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AddCa);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, ca_pem ? ca_pem : &kNoPem);
}

}  // namespace mbtq::net
