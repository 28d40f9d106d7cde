// The stand-in's cryptography: its own CA and server certificate, made once into its data
// folder, and the private half of the demo key pair that opens the client's passwords.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sim {

struct CertFiles {
  std::filesystem::path ca;          // the CA the client trusts (ca.pem)
  std::filesystem::path server;      // server certificate for 127.0.0.1 and localhost
  std::filesystem::path server_key;  // its private key
};

// Makes ca.pem, ca-key.pem, server.pem and server-key.pem in `dir` when missing (a missing
// server pair is re-issued by the existing CA). False with the reason in `error`.
bool EnsureCertificates(const std::filesystem::path& dir, CertFiles* files, std::string* error);

// RSA-OAEP (SHA-256) decryption of Base64 text with a PEM private key.
class PasswordOpener {
 public:
  PasswordOpener();
  ~PasswordOpener();
  bool Load(const std::filesystem::path& pem_file, std::string* error);
  bool Loaded() const;
  // The plain bytes; false when the text is not Base64 or does not decrypt.
  bool Open(std::string_view base64, std::string* plain) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
};

// Random bytes as lower-case hex.
std::string RandomHex(size_t bytes);

}  // namespace sim
