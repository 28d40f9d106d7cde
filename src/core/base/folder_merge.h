// Moving a staged folder's contents over a live folder all or nothing, so that a restore that
// fails halfway leaves the live folder as it was instead of a mix of old and new files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace mbtq::base {

// Called with the live path before each move; may throw to stop the merge (tests fail it
// midway this way).
using MergeHook = std::function<void(const std::filesystem::path& target)>;

// Moves everything below `from` into `into` (same disk): files, links and folders replace
// what has their name, except that folders present on both sides merge. What is replaced waits
// in a hidden folder inside `into` until the end. On any failure what was moved in is removed
// again, the replaced items go back, and the result is false with `error`.
bool MergeFolder(const std::filesystem::path& from, const std::filesystem::path& into,
                 std::string* error, const MergeHook& before_move = {});

}  // namespace mbtq::base
