/*
 * Turns a loaded report into the exchange files: a data XML holding the report heading and every
 * stored row, and a check XML carrying the CRC-32 of the data XML's bytes. The text is built as
 * UTF-8 under a GBK declaration and then encoded whole; when that fails, Offender searches for the
 * value to name. WriteReportXml stages both files and sets any old data XML aside. It then commits
 * data before check, and puts the old data XML back if either commit fails.
 */
#include "core/collect/report_xml.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/codepage.h"

namespace mbtq::collect {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEncoding = "GBK";  // fixed by the exchange format
constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>";

// Attribute text: markup characters as entities, line breaks and tabs as character
// references so that a reader's attribute normalisation keeps them.
void AppendEscaped(std::string& out, std::string_view text) {
  // Bytes from 0x80 up, the pieces of multi-byte UTF-8 characters, are copied unchanged. Only
  // control bytes become references: a tab gives "&#9;" and a line feed gives "&#10;".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "&#";
          out += std::to_string(static_cast<unsigned char>(c));
          out += ';';
        } else {
          out += c;
        }
    }
  }
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value);
  out += '"';
}

std::string ValueOf(const db::FieldDef& def, const db::Value& value) {
  // A null cell gives an empty attribute rather than being left out.
  if (db::IsNull(value)) return {};
  if (def.kind == db::FieldKind::kDate || def.kind == db::FieldKind::kDateTime) {
    // Dates and date-times both go out as date text; a value that ValueDate cannot read falls back
    // to the cell's text.
    if (auto date = db::ValueDate(value)) return db::DateText(*date);
  }
  return db::MemTable::CellText(def, value);
}

bool Encodes(std::string_view text) {
  std::string out;
  std::string error;
  // Trial-encodes one value; it is used only to find which value fails.
  return base::EncodeText(text, kEncoding, &out, &error);
}

// Which value GBK cannot hold, for the clerk to find it.
std::string Offender(const ReportXmlInput& input) {
  const std::pair<std::string_view, const std::string*> heading[] = {
      {"报表名称", &input.type_name},
      {"纳税人识别号", &input.shxydm},
      {"纳税人名称", &input.nsrmc},
      {"所属期", &input.period}};
  // Heading values are checked before rows, and the first failing value is the one reported.
  for (const auto& [label, value] : heading) {
    if (!Encodes(*value)) return std::string(label) + "“" + *value + "”";
  }
  if (input.table) {
    const std::vector<db::FieldDef>& defs = input.table->Fields();
    for (int row = 0; row < input.table->StoredCount(); ++row) {
      const db::Row& values = input.table->StoredAt(row);
      for (size_t f = 0; f < defs.size(); ++f) {
        const std::string text = ValueOf(defs[f], values[f]);
        if (!Encodes(text)) {
          // Rows are numbered from 1 for the clerk, so the third stored row reads "第 3 行".
          return "第 " + std::to_string(row + 1) + " 行“" + defs[f].DisplayName() + "”：" + text;
        }
      }
    }
  }
  return {};
}

}  // namespace

std::string DataXmlName(std::string_view code, std::string_view period, std::string_view shxydm) {
  // "NCPFPDKL", "202209" and a credit code X give "NCPFPDKL202209_X_JK.XML"; the check file's name
  // differs only in ending with _CRC.XML.
  return std::string(code) + std::string(period) + "_" + std::string(shxydm) + "_JK.XML";
}

std::string CrcXmlName(std::string_view code, std::string_view period, std::string_view shxydm) {
  return std::string(code) + std::string(period) + "_" + std::string(shxydm) + "_CRC.XML";
}

std::string ReportXmlText(const ReportXmlInput& input) {
  // A null table writes a heading with RECORDCOUNT 0 and an empty Records element.
  const int rows = input.table ? input.table->StoredCount() : 0;
  std::string out;
  out.reserve(512 + static_cast<size_t>(rows) * 400);
  out += kDeclaration;
  out += kEol;
  out += "<!DOCTYPE SCHEMA SYSTEM \"";
  out += input.code;
  out += "JK.dtd\">";
  out += kEol;
  out += "<SCHEMA";
  AppendAttribute(out, "NAME", input.code);
  AppendAttribute(out, "CHSNAME", input.type_name);
  AppendAttribute(out, "SSSQ", input.period);
  // The data XML names its own check file, so both names must come from the same code, period and
  // credit code.
  AppendAttribute(out, "CRC", CrcXmlName(input.code, input.period, input.shxydm));
  out += '>';
  out += kEol;
  out += "  <TAXPAYER";
  AppendAttribute(out, "SWSBH", input.shxydm);
  AppendAttribute(out, "NSRMC", input.nsrmc);
  AppendAttribute(out, "SBRQ", input.sbrq);
  AppendAttribute(out, "RECORDCOUNT", std::to_string(rows));
  AppendAttribute(out, "CJLX", "DKSK");
  AppendAttribute(out, "CJRDM", input.shxydm);
  AppendAttribute(out, "CJRMC", input.nsrmc);
  out += '>';
  out += kEol;
  // Only the table's stored rows are written, in stored order, with each field as an attribute
  // named by the field's name.
  if (rows == 0) {
    out += "    <Records/>";
    out += kEol;
  } else {
    out += "    <Records>";
    out += kEol;
    const std::vector<db::FieldDef>& defs = input.table->Fields();
    for (int row = 0; row < rows; ++row) {
      const db::Row& values = input.table->StoredAt(row);
      out += "      <Record";
      for (size_t f = 0; f < defs.size(); ++f) {
        AppendAttribute(out, defs[f].name, ValueOf(defs[f], values[f]));
      }
      out += "/>";
      out += kEol;
    }
    out += "    </Records>";
    out += kEol;
  }
  out += "  </TAXPAYER>";
  out += kEol;
  out += "</SCHEMA>";
  out += kEol;
  return out;
}

bool BuildReportXml(const ReportXmlInput& input, std::string* gbk, std::string* error) {
  std::string reason;
  if (base::EncodeText(ReportXmlText(input), kEncoding, gbk, &reason)) return true;
  const std::string where = Offender(input);
  if (error) {
    *error = where.empty() ? reason : "含有 GBK 编码无法表示的字符，位置：" + where;
  }
  return false;
}

std::string Crc32Hex(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t done = 0;
  while (done < bytes.size()) {
    // zlib's crc32 takes a uInt length, so the bytes go in chunks of at most 2^30; the result is
    // the same as a single pass.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), chunk);
    done += chunk;
  }
  char text[9];
  // The value is masked to 32 bits because uLong may be wider, then written as eight uppercase hex
  // digits with leading zeros.
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
  return text;
}

std::string CrcXmlBytes(std::string_view data_name, std::string_view crc) {
  std::string out(kDeclaration);
  out += kEol;
  out += "<CRC>";
  out += kEol;
  out += "  <FILE";
  AppendAttribute(out, "NAME", data_name);
  AppendAttribute(out, "CRCVALUE", crc);
  out += "/>";
  out += kEol;
  out += "</CRC>";
  out += kEol;
  std::string gbk;
  std::string error;
  // The names are ASCII apart from the credit code, which the data XML already carried.
  if (!base::EncodeText(out, kEncoding, &gbk, &error)) return base::ToAnsi(out);
  return gbk;
}

bool WriteReportXml(const fs::path& folder, const ReportXmlInput& input, ReportXmlFiles* files,
                    std::string* error) {
  std::string data;
  if (!BuildReportXml(input, &data, error)) return false;
  const std::string data_name = DataXmlName(input.code, input.period, input.shxydm);
  const std::string check_name = CrcXmlName(input.code, input.period, input.shxydm);
  const fs::path data_path = folder / fs::path(std::u8string(data_name.begin(), data_name.end()));
  const fs::path check_path =
      folder / fs::path(std::u8string(check_name.begin(), check_name.end()));
  // The paths are reported before writing, so the caller has them on failure too.
  if (files) *files = {data_path, check_path};

  // Both files are first written through AtomicFile and committed only further below, after the
  // old data XML has been set aside.
  base::AtomicFile data_file(data_path);
  if (!data_file.ok() || !data_file.Write(data)) {
    if (error) *error = data_file.error();
    return false;
  }
  base::AtomicFile check_file(check_path);
  // The CRC is taken over the encoded data bytes, the same bytes the data file receives.
  if (!check_file.ok() || !check_file.Write(CrcXmlBytes(data_name, Crc32Hex(data)))) {
    if (error) *error = check_file.error();
    return false;
  }
  // The old data XML waits under a temporary name until the check XML is in place.
  std::error_code ec;
  const fs::path kept = base::TemporaryNameFor(data_path, getpid(), 0xC0C0u);
  const bool had_old = fs::exists(data_path, ec);
  if (had_old) {
    // If the old data XML cannot be moved aside, nothing has been committed yet and the export
    // stops.
    fs::rename(data_path, kept, ec);
    if (ec) {
      if (error) *error = "无法替换 " + data_path.string() + "：" + ec.message();
      return false;
    }
  }
  // Undoes the data side only: the old data XML returns to its name, or, when there was none, the
  // newly committed one is removed.
  auto restore = [&] {
    std::error_code ignored;
    if (had_old) {
      fs::rename(kept, data_path, ignored);
    } else {
      fs::remove(data_path, ignored);
    }
  };
  if (!data_file.Commit()) {
    restore();
    if (error) *error = data_file.error();
    return false;
  }
  // Data is committed before check; if the check commit fails, the data XML is rolled back so that
  // the new data XML does not stay without its new check file.
  if (!check_file.Commit()) {
    restore();
    if (error) *error = check_file.error();
    return false;
  }
  // The set-aside copy is removed only after both commits succeed; a failure to remove it is
  // ignored.
  if (had_old) fs::remove(kept, ec);
  return true;
}

}  // namespace mbtq::collect
