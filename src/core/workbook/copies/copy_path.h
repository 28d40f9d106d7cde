// Which files the workbook window restores on a notice: only .xlsx copies kept below the
// template's own saved folder, so a notice cannot make it open any file on the machine.
#pragma once

#include <filesystem>
#include <string_view>

namespace mbtq::workbook {

// Whether `file` is an .xlsx file (extension in any case) inside <saved_dir>/<title>, after
// "..", links and redundant separators are resolved.
bool IsTemplateCopy(const std::filesystem::path& saved_dir, std::string_view title,
                    const std::filesystem::path& file);

}  // namespace mbtq::workbook
