#include "sim_crypto.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace sim {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

// A missing file reads as empty text, which the PEM readers then reject with a null result.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Returns null when key generation fails; callers check before using it.
Pkey NewKey() { return Pkey(EVP_EC_gen("P-256")); }

// The issuer certificate supplies the authority key identifier; X509_add_ext stores its own copy,
// so the built extension is freed either way.
bool AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

Cert NewCert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
             bool is_ca) {
  Cert cert(X509_new());
  // Version numbers count from 0, so 2 marks an X.509 v3 certificate, needed for the extensions
  // below.
  X509_set_version(cert.get(), 2);
  // Eight random bytes give a 16-digit hex serial.
  std::string serial = RandomHex(8);
  BIGNUM* bn = nullptr;
  BN_hex2bn(&bn, serial.c_str());
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Valid from a day back, which tolerates a client clock running slightly behind, to ten years
  // ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("bureau-sim"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // Without an issuer the certificate is self-signed: its own subject becomes the issuer name and
  // it serves as signer for the key identifiers.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  bool ok = AddExt(cert.get(), signer, NID_subject_key_identifier, "hash");
  // Must follow the subject key identifier: for a self-signed CA the signer is this certificate,
  // and "keyid:always" copies the identifier added just before.
  ok = ok && AddExt(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (is_ca) {
    ok = ok && AddExt(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExt(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && AddExt(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && AddExt(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    ok = ok && AddExt(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    ok = ok && AddExt(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  // Signing comes last because it covers every field and extension set above; any failed step
  // returns null.
  if (!ok || X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

// Writes the certificate when one is given, else the unencrypted key; key files get mode 0600
// before any byte is written, and a failing fclose, e.g. on a flush error, also fails the write.
bool WritePem(const fs::path& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (key) fchmod(fileno(f), 0600);
  bool ok = cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(f) == 0 && ok;
}

Pkey ReadKey(const fs::path& path) {
  std::string pem = ReadAll(path);
  // No password callback is passed, so an encrypted key does not load.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return key;
}

Cert ReadCert(const fs::path& path) {
  std::string pem = ReadAll(path);
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  Cert cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return cert;
}

}  // namespace

// Two characters per byte, high nibble first: a byte 0xa5 becomes "a5".
std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  RAND_bytes(raw.data(), static_cast<int>(raw.size()));
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : raw) {
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  return text;
}

bool EnsureCertificates(const fs::path& dir, CertFiles* files, std::string* error) {
  std::error_code ec;
  // The error is ignored here; a folder that cannot be made shows up when the files are written.
  fs::create_directories(dir, ec);
  files->ca = dir / "ca.pem";
  files->server = dir / "server.pem";
  files->server_key = dir / "server-key.pem";
  const fs::path ca_key_file = dir / "ca-key.pem";

  Pkey ca_key;
  Cert ca;
  // The CA is reused only when both its files exist and both parse.
  if (fs::exists(files->ca) && fs::exists(ca_key_file)) {
    ca_key = ReadKey(ca_key_file);
    ca = ReadCert(files->ca);
  }
  bool new_ca = false;
  // A new CA always brings a new server certificate, since one signed by an earlier CA would not
  // chain to the new ca.pem.
  if (!ca_key || !ca) {
    ca_key = NewKey();
    ca = ca_key ? NewCert(ca_key.get(), "bureau-sim CA", nullptr, ca_key.get(), true) : nullptr;
    if (!ca || !WritePem(ca_key_file, nullptr, ca_key.get()) ||
        !WritePem(files->ca, ca.get(), nullptr)) {
      *error = "cannot create the CA in " + dir.string();
      return false;
    }
    new_ca = true;
  }
  // With a reused CA, existing server files are kept without being parsed.
  if (!new_ca && fs::exists(files->server) && fs::exists(files->server_key)) return true;
  Pkey key = NewKey();
  Cert cert = key ? NewCert(key.get(), "127.0.0.1", ca.get(), ca_key.get(), false) : nullptr;
  if (!cert || !WritePem(files->server_key, nullptr, key.get()) ||
      !WritePem(files->server, cert.get(), nullptr)) {
    *error = "cannot create the server certificate in " + dir.string();
    return false;
  }
  return true;
}

// Holds the OpenSSL key so the header needs no OpenSSL types.
struct PasswordOpener::Key {
  Pkey pkey;
};

PasswordOpener::PasswordOpener() = default;
PasswordOpener::~PasswordOpener() = default;

bool PasswordOpener::Load(const fs::path& pem_file, std::string* error) {
  Pkey pkey = ReadKey(pem_file);
  if (!pkey) {
    *error = "cannot read the private key " + pem_file.string();
    return false;
  }
  // The key is replaced only after a successful read; a failed Load keeps any earlier key.
  key_ = std::make_unique<Key>();
  key_->pkey = std::move(pkey);
  return true;
}

bool PasswordOpener::Loaded() const { return key_ != nullptr; }

bool PasswordOpener::Open(std::string_view base64, std::string* plain) const {
  if (!key_) return false;
  std::string clean;
  // Carriage returns, line feeds and spaces are dropped, so line-wrapped Base64 decodes.
  for (char c : base64) {
    if (c != '\r' && c != '\n' && c != ' ') clean += c;
  }
  // Base64 comes in groups of four characters; an empty or partial group is refused.
  if (clean.empty() || clean.size() % 4 != 0) return false;
  // Each group of four characters decodes to three bytes.
  std::vector<unsigned char> cipher(clean.size() / 4 * 3);
  int n = EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0) return false;
  size_t size = static_cast<size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes, so they are taken off: 344 characters ending in
  // "==" decode to 258 bytes, of which 256 are the ciphertext.
  if (clean.ends_with("==")) {
    size -= 2;
  } else if (clean.ends_with("=")) {
    size -= 1;
  }
  // OAEP padding with SHA-256 as both the digest and the MGF1 digest; ciphertext made another way
  // fails to decrypt.
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key_->pkey.get(), nullptr));
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1) {
    return false;
  }
  size_t out_size = 0;
  // The first call, without a buffer, only reports the largest plaintext size; the second decrypts
  // and sets out_size to the real length, to which out is cut.
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &out_size, cipher.data(), size) != 1) return false;
  std::string out(out_size, '\0');
  if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &out_size,
                       cipher.data(), size) != 1) {
    return false;
  }
  out.resize(out_size);
  *plain = std::move(out);
  return true;
}

}  // namespace sim
