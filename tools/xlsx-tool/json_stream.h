// JSON written as it is produced, laid out exactly as nlohmann's dump(2) lays out the same
// document, so a large workbook's picture never has to be held in memory whole.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace mbtq::tools {

class JsonStream {
 public:
  explicit JsonStream(std::ostream& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The member name of the next value inside an object.
  void Key(std::string_view name);
  // A whole value (a scalar or a small document); invalid UTF-8 is replaced.
  void Value(const base::Json& value);

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void Indent(size_t depth);

  std::ostream& out_;
  std::vector<bool> has_items_;  // per open container
  bool after_key_ = false;
};

}  // namespace mbtq::tools
