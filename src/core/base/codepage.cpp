#include "core/base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/base/text_utils.h"

namespace mbtq::base {
namespace {

std::mutex g_mutex;
std::string g_code_page = "GBK";

// Length of the UTF-8 sequence at the start of `rest`: the whole character when it is
// well-formed, else the ill-formed part only (at least one byte), so that what follows a stray
// byte is read on its own. Overlong forms, surrogates and code points past U+10FFFF are
// ill-formed too.
size_t Utf8Sequence(std::string_view rest, bool* well_formed) {
  *well_formed = false;
  auto lead = static_cast<unsigned char>(rest[0]);
  size_t n = 1;
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) {
    *well_formed = true;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  for (size_t k = 1; k < n; ++k) {
    if (k >= rest.size()) return k;
    auto byte = static_cast<unsigned char>(rest[k]);
    if (k == 1 ? (byte < low || byte > high) : (byte & 0xC0) != 0x80) return k;
  }
  *well_formed = true;
  return n;
}

class Converter {
 public:
  Converter(std::string_view to, std::string_view from)
      : cd_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in` into `out`; on an invalid or unrepresentable sequence calls `skip` with
  // the unconverted rest, which appends the replacement and returns how many bytes to drop, or
  // 0 to give up (false, errno kept).
  template <typename Skip>
  bool Run(std::string_view in, Skip skip, std::string* out) {
    out->clear();
    out->reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      const int saved = errno;
      out->append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) break;
      if (saved == E2BIG) continue;
      const size_t drop = skip(std::string_view(src, src_left), *out);
      if (drop == 0) {
        errno = saved;
        return false;
      }
      src += drop;
      src_left -= drop;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

// A byte the source encoding does not know becomes U+FFFD.
size_t ReplaceOneByte(std::string_view, std::string& out) {
  out.append("\xEF\xBF\xBD");
  return 1;
}

std::string CodePage() {
  std::lock_guard lock(g_mutex);
  return g_code_page;
}

}  // namespace

std::string ToAnsi(std::string_view utf8) {
  Converter conv(CodePage(), "UTF-8");
  if (!conv.ok()) return std::string(utf8);
  std::string out;
  conv.Run(
      utf8,
      [](std::string_view rest, std::string& text) {
        text.push_back('?');
        bool well_formed = false;
        return Utf8Sequence(rest, &well_formed);
      },
      &out);
  return out;
}

std::string FromAnsi(std::string_view ansi) {
  Converter conv("UTF-8", CodePage());
  if (!conv.ok()) return std::string(ansi);
  std::string out;
  conv.Run(ansi, ReplaceOneByte, &out);
  return out;
}

bool IsUtf8Name(std::string_view encoding) {
  return EqualsNoCase(encoding, "UTF-8") || EqualsNoCase(encoding, "UTF8");
}

bool EncodeText(std::string_view utf8, std::string_view encoding, std::string* out,
                std::string* error) {
  if (IsUtf8Name(encoding)) {
    *out = std::string(utf8);
    return true;
  }
  Converter conv(encoding, "UTF-8");
  if (!conv.ok()) {
    *error = "unsupported encoding";
    return false;
  }
  if (!conv.Run(
          utf8, [](std::string_view, std::string&) { return size_t{0}; }, out)) {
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
  Converter conv("UTF-8", encoding);
  return conv.ok() && conv.Run(bytes, ReplaceOneByte, out);
}

void SetAnsiCodePage(std::string_view iconv_name) {
  std::lock_guard lock(g_mutex);
  g_code_page = iconv_name.empty() ? std::string("GBK") : std::string(iconv_name);
}

std::string AnsiCodePage() { return CodePage(); }

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    bool well_formed = false;
    i += Utf8Sequence(text.substr(i), &well_formed);
    if (!well_formed) return false;
  }
  return true;
}

}  // namespace mbtq::base
