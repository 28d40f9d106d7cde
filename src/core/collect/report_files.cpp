/*
 * Builds the collection folder's paths and reads the program's schema document: its module member
 * gives the report types, and its DS member gives the column schemas. Text files are read with
 * their encoding detected, and LoadSchemaDocument accepts the parsed result only if it is a JSON
 * object.
 */
#include "core/collect/report_files.h"

#include <fstream>
#include <sstream>

#include "core/base/codepage.h"
#include "core/base/json.h"
#include "core/base/json_text.h"

namespace mbtq::collect {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Names here are UTF-8 bytes; building the path through u8string keeps non-ASCII names, such as
// the collection folder's, from being read in the narrow locale encoding.
fs::path U8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

}  // namespace

fs::path CollectDir(const fs::path& saved_dir) { return saved_dir / U8("税务数据采集"); }

fs::path RegistryPath(const fs::path& saved_dir) {
  return CollectDir(saved_dir) / "FileManager.json";
}

fs::path DataFilePath(const fs::path& saved_dir, std::string_view code, std::string_view period) {
  std::string name(code);
  name += period;
  name += ".txt";
  // "NCPFPDKL" and "202209" give Data/NCPFPDKL202209.txt under the collection folder; code and
  // period are joined without a separator.
  return CollectDir(saved_dir) / "Data" / U8(name);
}

fs::path SchemaDocumentPath(const fs::path& app_dir) {
  return app_dir / "DS" / "SchemaManager.json";
}

std::vector<ReportType> ReportTypesOf(const base::Json& schema_document) {
  std::vector<ReportType> types;
  const base::Json* module = base::MemberOf(schema_document, "module");
  if (!module) return types;
  auto take = [&types](const base::Json& entry) {
    if (!entry.is_object()) return;
    ReportType type{base::MemberText(entry, "NAME"), base::MemberText(entry, "CHSNAME")};
    // Entries that are not objects, and entries with any other NAME, are dropped, so the result
    // holds only invoice-type entries.
    if (type.code == kInvoiceType) types.push_back(std::move(type));
  };
  if (module->is_array()) {
    for (const base::Json& entry : *module) take(entry);
  } else {
    take(*module);
  }
  return types;
}

std::optional<std::string> SchemaEntryText(const base::Json& schema_document,
                                           std::string_view code) {
  const base::Json* ds = base::MemberOf(schema_document, "DS");
  const base::Json* entry = ds ? base::MemberOf(*ds, code) : nullptr;
  if (!entry || entry->is_null()) return std::nullopt;
  // A string entry already is schema text; any other value is written out compactly.
  if (entry->is_string()) return entry->get<std::string>();
  return base::CompactText(*entry);
}

bool ReadTextDetected(const fs::path& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "无法打开文件 " + path.string();
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Only a stream error on the file counts as a read failure.
  if (in.bad()) {
    if (error) *error = "读取文件出错 " + path.string();
    return false;
  }
  std::string raw = std::move(bytes).str();
  // The mark is tested first because BOM-marked text is also valid UTF-8 and would otherwise keep
  // the mark; only text that fails UTF-8 validation goes through the ANSI code page.
  if (raw.starts_with(kBom)) {
    *text = raw.substr(kBom.size());
  } else if (base::IsValidUtf8(raw)) {
    *text = std::move(raw);
  } else {
    *text = base::FromAnsi(raw);
  }
  return true;
}

bool LoadSchemaDocument(const fs::path& path, base::Json* document, std::string* error) {
  std::string text;
  if (!ReadTextDetected(path, &text, error)) return false;
  base::Json parsed = base::ParseOutsideJson(text);
  // Text that does not parse, or that parses to anything but an object, is refused, and `document`
  // is left as it was.
  if (parsed.is_discarded() || !parsed.is_object()) {
    if (error) *error = "表格定义文件格式不正确 " + path.string();
    return false;
  }
  *document = std::move(parsed);
  return true;
}

}  // namespace mbtq::collect
