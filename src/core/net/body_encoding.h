// A record's Encoding (any name iconv knows: UTF-8, GBK, GB2312, GB18030, ...) applied to the
// bytes that go out and to the answer that comes back.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::net {

// True for "UTF-8" and "UTF8" (case ignored).
bool IsUtf8Name(std::string_view encoding);

// The UTF-8 text in `encoding`; false (with `error` set) when the name is unknown or a
// character has no form in it.
bool EncodeText(std::string_view utf8, std::string_view encoding, std::string* out,
                std::string* error);

// Bytes in `encoding` as UTF-8, an invalid sequence as U+FFFD; false when the name is unknown.
bool DecodeText(std::string_view bytes, std::string_view encoding, std::string* out);

}  // namespace mbtq::net
