#include "core/bureau/saved_dir.h"

#include <system_error>

#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"

namespace mbtq::bureau {
namespace {

namespace fs = std::filesystem;

constexpr char kUnsafeMark[] = "∷";

// Only a name that needed no cleaning and is no "." or ".." can have named an old folder
// below "saved" (anything else would point elsewhere).
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         base::SafeFileName(name, kUnsafeMark) == name;
}

}  // namespace

fs::path SavedDirOf(const fs::path& app_dir, const TRNsrxx& enterprise) {
  return app_dir / "saved" /
         (base::SafeFileName(enterprise.shxydm, kUnsafeMark) + "_" +
          base::SafeFileName(enterprise.djxh, kUnsafeMark));
}

void UpdateSavedDir() { Session().SetSavedDir(SavedDirOf(AppDir(), Session().Enterprise())); }

bool MoveOldSavedDir() {
  const std::string& shxydm = Session().Enterprise().shxydm;
  const fs::path& target = Session().SavedDir();
  if (!PlainName(shxydm) || target.empty()) return true;
  const fs::path old_dir = AppDir() / "saved" / shxydm;
  std::error_code ec;
  if (old_dir == target || !fs::is_directory(old_dir, ec) || fs::exists(target, ec)) return true;
  fs::rename(old_dir, target, ec);
  if (!ec) return true;
  base::LogError("cannot move " + old_dir.string() + ": " + ec.message());
  return false;
}

}  // namespace mbtq::bureau
