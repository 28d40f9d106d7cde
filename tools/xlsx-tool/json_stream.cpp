#include "json_stream.h"

#include <string>

#include "core/base/json_text.h"

namespace mbtq::tools {

void JsonStream::Indent(size_t depth) {
  for (size_t i = 0; i < depth; ++i) out_ << "  ";
}

void JsonStream::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty()) return;
  out_ << (has_items_.back() ? ",\n" : "\n");
  has_items_.back() = true;
  Indent(has_items_.size());
}

void JsonStream::Key(std::string_view name) {
  BeforeValue();
  out_ << base::CompactText(base::Json(name)) << ": ";
  after_key_ = true;
}

void JsonStream::Value(const base::Json& value) {
  BeforeValue();
  std::string text = value.dump(2, ' ', false, base::Json::error_handler_t::replace);
  // Strings in the text hold no raw line breaks (dump escapes them), so every line break
  // starts a nested line that moves in by the current depth.
  std::string pad(has_items_.size() * 2, ' ');
  size_t from = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
    out_.write(text.data() + from, static_cast<std::streamsize>(nl + 1 - from));
    out_ << pad;
    from = nl + 1;
  }
  out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

void JsonStream::Open(char bracket) {
  BeforeValue();
  out_ << bracket;
  has_items_.push_back(false);
}

void JsonStream::Close(char bracket) {
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  if (had_items) {
    out_ << '\n';
    Indent(has_items_.size());
  }
  out_ << bracket;
}

}  // namespace mbtq::tools
