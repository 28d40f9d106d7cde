/*
 * Moves a staged tree into a live folder as one transaction. Merge records each move as a Step
 * before making it, and parks every item it replaces in a hidden undo folder. At the end it either
 * deletes that folder or undoes the steps newest first.
 */
#include "core/base/folder_merge.h"

#include <unistd.h>

#include <atomic>
#include <exception>
#include <system_error>
#include <vector>

namespace mbtq::base {
namespace fs = std::filesystem;
namespace {

class Merge {
 public:
  Merge(const fs::path& into, const MergeHook& hook) : hook_(hook) {
    // The process id and a process-wide counter keep undo folder names apart across merges that
    // run at the same time.
    static std::atomic<unsigned> counter{0};
    undo_ = into / (".mbtq-undo-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  }

  void Run(const fs::path& from, const fs::path& into) {
    for (const fs::directory_entry& child : fs::directory_iterator(from)) {
      const fs::path target = into / child.path().filename();
      const fs::file_status existing = fs::symlink_status(target);
      // is_directory follows links, so the symlink test keeps a link to a folder from being merged
      // into. symlink_status does the same on the live side.
      if (child.is_directory() && !child.is_symlink() && fs::is_directory(existing)) {
        Run(child.path(), target);
        continue;
      }
      if (hook_) hook_(target);
      Step step{target, {}, false};
      if (fs::exists(existing)) {
        if (!fs::exists(undo_)) fs::create_directory(undo_);
        // Parked items are named by their step index, so their names never clash.
        step.aside = undo_ / std::to_string(steps_.size());
        fs::rename(target, step.aside);
      }
      // The step is recorded before the rename. If the rename throws, the parked item still goes
      // back, and placed stays false.
      steps_.push_back(step);
      fs::rename(child.path(), target);
      steps_.back().placed = true;
    }
  }

  // Newest first, so a replaced item goes back only after its replacement left.
  std::string RollBack() {
    std::string trouble;
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      std::error_code ec;
      if (it->placed) fs::remove_all(it->target, ec);
      if (!ec && !it->aside.empty()) fs::rename(it->aside, it->target, ec);
      if (ec) trouble += "; cannot restore " + it->target.string() + ": " + ec.message();
    }
    // A failed restore keeps the undo folder, which still holds the replaced items.
    if (trouble.empty()) Finish();
    return trouble;
  }

  // A leftover here only costs space; the merge itself is complete.
  void Finish() {
    std::error_code ignored;
    fs::remove_all(undo_, ignored);
  }

 private:
  struct Step {
    fs::path target;
    fs::path aside;  // where the replaced item waits; empty when there was none
    bool placed;     // the new item is in place
  };
  const MergeHook& hook_;
  fs::path undo_;
  std::vector<Step> steps_;
};

}  // namespace

bool MergeFolder(const fs::path& from, const fs::path& into, std::string* error,
                 const MergeHook& before_move) {
  Merge merge(into, before_move);
  try {
    merge.Run(from, into);
    merge.Finish();
    return true;
  } catch (const std::exception& e) {
    std::string text = e.what() + merge.RollBack();
    if (error) *error = text;
    return false;
  }
}

}  // namespace mbtq::base
