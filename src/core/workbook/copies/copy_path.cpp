/*
 * Decides whether a file may be restored. Both the template's saved folder and the file are
 * resolved to canonical form, and the file must lie strictly below that folder and have an .xlsx
 * extension in any case; an empty input, a relative file or a resolve error gives false.
 */
#include "core/workbook/copies/copy_path.h"

#include <string>
#include <system_error>

#include "core/base/text_utils.h"

namespace mbtq::workbook {

bool IsTemplateCopy(const std::filesystem::path& saved_dir, std::string_view title,
                    const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  if (saved_dir.empty() || title.empty() || file.empty() || !file.is_absolute()) return false;
  if (!base::EqualsNoCase(file.extension().string(), ".xlsx")) return false;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(saved_dir / fs::path(std::string(title)), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(file, ec);
  if (ec) return false;
  // A relative path that starts with ".." lies outside the root. "." means the file is the root
  // itself, and an empty result means no relative path exists, so none of these counts.
  const fs::path inside = target.lexically_relative(root);
  return !inside.empty() && *inside.begin() != ".." && *inside.begin() != "." &&
         base::EqualsNoCase(target.extension().string(), ".xlsx");
}

}  // namespace mbtq::workbook
