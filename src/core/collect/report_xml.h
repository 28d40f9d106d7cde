// The bureau's data-exchange files of a collected report: the GBK data XML with one Record per
// invoice, and the check XML carrying the data XML's CRC-32.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/db/mem_table.h"

namespace mbtq::collect {

struct ReportXmlInput {
  std::string code;       // report type, e.g. "NCPFPDKL"
  std::string type_name;  // its CHSNAME
  std::string period;     // "YYYYMM"
  std::string shxydm;     // the enterprise's credit code
  std::string nsrmc;      // its name
  std::string sbrq;       // export date "yyyy-mm-dd"
  const db::MemTable* table = nullptr;
};

// <code><period>_<shxydm>_JK.XML and <code><period>_<shxydm>_CRC.XML
std::string DataXmlName(std::string_view code, std::string_view period, std::string_view shxydm);
std::string CrcXmlName(std::string_view code, std::string_view period, std::string_view shxydm);

// The data XML as UTF-8 text: declaration and DOCTYPE lines, then SCHEMA > TAXPAYER >
// Records > Record (one per stored record, attributes in field order, dates "YYYY-MM-DD",
// NULL empty), indented by two blanks, lines ended by CR LF.
std::string ReportXmlText(const ReportXmlInput& input);
// The same in GBK. False when a text holds a character GBK lacks; the error names the row and
// field (or the heading value) it is in.
bool BuildReportXml(const ReportXmlInput& input, std::string* gbk, std::string* error);

// CRC-32 of ISO 3309 (as zlib computes it) in 8 upper-case hexadecimal digits.
std::string Crc32Hex(std::string_view bytes);
// The check XML in GBK: CRC > FILE with NAME and CRCVALUE.
std::string CrcXmlBytes(std::string_view data_name, std::string_view crc);

struct ReportXmlFiles {
  std::filesystem::path data;
  std::filesystem::path check;
};

// Builds both files and writes them into `folder` through temporary names. Nothing is written
// when building fails; when the check XML cannot be put in place after the data XML was, the
// previous data XML comes back, so a new data XML never stands beside an old check file.
bool WriteReportXml(const std::filesystem::path& folder, const ReportXmlInput& input,
                    ReportXmlFiles* files, std::string* error);

}  // namespace mbtq::collect
