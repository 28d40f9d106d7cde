// Where the collection window keeps its files below the enterprise's saved-data folder, and
// the report types and column schema it reads from the program's schema document.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"

namespace mbtq::collect {

// The only report type this window keeps.
inline constexpr std::string_view kInvoiceType = "NCPFPDKL";

std::filesystem::path CollectDir(const std::filesystem::path& saved_dir);
std::filesystem::path RegistryPath(const std::filesystem::path& saved_dir);
// Data/<code><period>.txt
std::filesystem::path DataFilePath(const std::filesystem::path& saved_dir, std::string_view code,
                                   std::string_view period);
// AppDir/DS/SchemaManager.json
std::filesystem::path SchemaDocumentPath(const std::filesystem::path& app_dir);

struct ReportType {
  std::string code;  // NAME
  std::string name;  // CHSNAME
};

// The report types of `module` (an array of objects or one object) that this window keeps.
std::vector<ReportType> ReportTypesOf(const base::Json& schema_document);
// The column schema "DS.<code>" as JSON text (a string entry as it is); none when missing.
std::optional<std::string> SchemaEntryText(const base::Json& schema_document,
                                           std::string_view code);

// Reads a text file whose encoding is detected: a UTF-8 byte-order mark is dropped, valid
// UTF-8 is kept, anything else is read in the ANSI code page.
bool ReadTextDetected(const std::filesystem::path& path, std::string* text, std::string* error);
bool LoadSchemaDocument(const std::filesystem::path& path, base::Json* document,
                        std::string* error);

}  // namespace mbtq::collect
