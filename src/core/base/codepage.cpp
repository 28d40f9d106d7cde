#include "core/base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace mbtq::base {
namespace {

std::mutex g_mutex;
std::string g_code_page = "GBK";

// Length of the UTF-8 sequence that starts with this byte (1 for stray bytes).
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; on an invalid or unrepresentable sequence calls `skip`, which
  // returns how many input bytes to drop and appends its replacement to the output.
  template <typename Skip>
  std::string Run(std::string_view in, Skip skip) {
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      size_t drop = skip(static_cast<unsigned char>(*src), src_left, out);
      src += drop;
      src_left -= drop;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

std::string CodePage() {
  std::lock_guard lock(g_mutex);
  return g_code_page;
}

}  // namespace

std::string ToAnsi(std::string_view utf8) {
  Converter conv(CodePage(), "UTF-8");
  if (!conv.ok()) return std::string(utf8);
  return conv.Run(utf8, [](unsigned char lead, size_t left, std::string& out) {
    out.push_back('?');
    size_t n = Utf8Length(lead);
    return n > left ? left : n;
  });
}

std::string FromAnsi(std::string_view ansi) {
  Converter conv("UTF-8", CodePage());
  if (!conv.ok()) return std::string(ansi);
  return conv.Run(ansi, [](unsigned char, size_t, std::string& out) {
    out.append("\xEF\xBF\xBD");
    return size_t{1};
  });
}

void SetAnsiCodePage(std::string_view iconv_name) {
  std::lock_guard lock(g_mutex);
  g_code_page = iconv_name.empty() ? std::string("GBK") : std::string(iconv_name);
}

std::string AnsiCodePage() { return CodePage(); }

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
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
      return false;
    }
    if (i + n > text.size()) return false;
    auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace mbtq::base
