// The worksheet function table: names, argument counts and implementations, looked up by
// the parser so evaluation calls through a pointer.
#pragma once

#include <string_view>

namespace mbtq::sheet {

class CallArgs;
struct Operand;

using FunctionImpl = Operand (*)(CallArgs& args);

struct FunctionInfo {
  std::string_view name;  // upper case
  int min_args;
  int max_args;  // -1: any number
  FunctionImpl impl;
  bool is_volatile = false;  // recalculated on every recalculation (TODAY)
};

// The function of that name, case-insensitively, with or without the "_xlfn." prefix newer
// files write; nullptr for a function we don't have (its cell gets #NAME?).
const FunctionInfo* FindFunction(std::string_view name);

}  // namespace mbtq::sheet
