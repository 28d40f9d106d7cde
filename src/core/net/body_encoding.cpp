/*
 * Converts text between UTF-8 and a named encoding with iconv. An RAII wrapper owns the conversion
 * descriptor. EncodeText stops at the first character the target cannot hold and reports why
 * through errno. DecodeText replaces each bad byte and goes on. Both skip iconv when the name is
 * UTF-8 and copy the input unchanged.
 */
#include "core/net/body_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "core/base/text_utils.h"

namespace mbtq::net {
namespace {

// Appended in place of each input byte the decoder skips.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

class Iconv {
 public:
  Iconv(std::string_view to, std::string_view from)
      : cd_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open signals failure with (iconv_t)-1, so the destructor closes only a descriptor that
  // actually opened.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; on a bad sequence either stops (false, errno kept) or, with
  // `replace`, drops one byte, appends U+FFFD and goes on.
  bool Run(std::string_view in, bool replace, std::string* out) {
    out->clear();
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      // Each round converts as much as fits the 4096-byte buffer, and whatever was written is
      // appended before the result is judged.
      const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      // errno is saved at once, so the append cannot disturb the reason.
      const int saved = errno;
      out->append(buffer, static_cast<size_t>(dst - buffer));
      // E2BIG only means the buffer filled, so another round follows. Any other -1 is an invalid
      // or incomplete sequence.
      if (rc != static_cast<size_t>(-1) || saved == E2BIG) continue;
      if (!replace) {
        errno = saved;
        return false;
      }
      out->append(kReplacement);
      ++src;
      --src_left;
      // Resets the shift state after the skipped byte, so decoding restarts cleanly.
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    // A final call with null input flushes any closing shift sequence the target needs.
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool IsUtf8Name(std::string_view encoding) {
  return base::EqualsNoCase(encoding, "UTF-8") || base::EqualsNoCase(encoding, "UTF8");
}

bool EncodeText(std::string_view utf8, std::string_view encoding, std::string* out,
                std::string* error) {
  if (IsUtf8Name(encoding)) {
    *out = std::string(utf8);
    return true;
  }
  Iconv conv(encoding, "UTF-8");
  if (!conv.ok()) {
    *error = "unsupported encoding";
    return false;
  }
  // EILSEQ means an unconvertible character. EINVAL (input ending mid-sequence) and other codes
  // get strerror's text.
  if (!conv.Run(utf8, false, out)) {
    *error = errno == EILSEQ ? "a character has no form in this encoding" : std::strerror(errno);
    return false;
  }
  return true;
}

bool DecodeText(std::string_view bytes, std::string_view encoding, std::string* out) {
  if (IsUtf8Name(encoding)) {
    *out = std::string(bytes);
    return true;
  }
  Iconv conv("UTF-8", encoding);
  // Only an unknown name gives false, because Run replaces bad bytes instead of stopping.
  return conv.ok() && conv.Run(bytes, true, out);
}

}  // namespace mbtq::net
