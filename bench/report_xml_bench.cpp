// Exporting a report of 20,000 invoices as the data XML and its check file, against pugixml
// building and serialising the same tree, converted to GBK with iconv, with zlib's CRC-32 and
// the same two files written. The ratio ours / peer is the figure to read.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "core/collect/report_xml.h"

namespace {

namespace fs = std::filesystem;
using namespace mbtq;

constexpr int kRows = 20000;

// Holds the invoice table both exports read, the input that points at it, and the folder their
// files go to. It is built once per process through Data().
struct Fixture {
  db::MemTable table;
  collect::ReportXmlInput input;
  fs::path folder;

  Fixture() {
    // The order of these fields is the attribute order of each peer Record.
    const std::pair<const char*, db::FieldKind> fields[] = {
        {"FPDM", db::FieldKind::kText},  {"FPHM", db::FieldKind::kText},
        {"KPRQ", db::FieldKind::kDate},  {"XFMC", db::FieldKind::kText},
        {"XFSBH", db::FieldKind::kText}, {"GFMC", db::FieldKind::kText},
        {"GFSBH", db::FieldKind::kText}, {"HWMC", db::FieldKind::kText},
        {"SL", db::FieldKind::kText},    {"JE", db::FieldKind::kCurrency},
        {"KCL", db::FieldKind::kText},   {"KCSE", db::FieldKind::kCurrency},
        {"BZ", db::FieldKind::kMemo}};
    // Fields are added before Open; rows are then appended, filled and posted one at a time.
    for (const auto& [name, kind] : fields) table.AddField({name, kind});
    table.Open();
    for (int i = 0; i < kRows; ++i) {
      table.Append();
      table.SetText("FPDM", "144031900111");
      table.SetText("FPHM", std::to_string(10000000 + i));
      // Days run from the 10th to the 29th: i = 25 gives 10 + 25 % 20 = 35? No: 25 % 20 = 5, so
      // the day is 15.
      table.SetText("KPRQ", "2022-09-" + std::to_string(10 + i % 20));
      table.SetText("XFMC", "农户张三" + std::to_string(i % 97));
      table.SetText("GFMC", "深圳市某某农业有限公司");
      table.SetText("GFSBH", "91440300MA5G000000");
      // Rows with i % 3 == 0 hold &, < and >, so both writers must escape them.
      table.SetText("HWMC", i % 3 ? "稻谷" : "玉米&<杂粮>");
      table.SetText("SL", std::to_string(i % 50 + 1));
      table.Set("JE", 1000.25 + i);
      table.SetText("KCL", "0.09");
      table.Set("KCSE", 90.02 + i % 10);
      // Every fourth row gets a memo containing double quotes, which must be escaped inside an
      // attribute value.
      if (i % 4 == 0) table.SetText("BZ", "备注\"说明\"");
      table.Post();
    }
    // The first three fields are what BuildPeerTree reads as code, type_name and period; the last
    // one points at the table.
    input = {"NCPFPDKL",
             "农产品收购发票（或销售发票）抵扣联清单",
             "202209",
             "91440300MA5G000000",
             "深圳市某某农业有限公司",
             "2022-10-08",
             &table};
    folder = fs::temp_directory_path() / ("report_xml_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  ~Fixture() { fs::remove_all(folder); }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// GBK takes at most two bytes per character and UTF-8 at least one, so twice the input plus slack
// always fits. For example, "稻谷" is 6 bytes in UTF-8 and 4 in GBK. The string is then cut to the
// bytes actually written. A converter is opened on each call, so the peer pays for that every
// time.
std::string Gbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// Resets the document first, because BM_PeerBuildAndSerialise reuses one. The TAXPAYER attributes
// hold a fixed "x", and each stored row becomes a Record with one attribute per field, in CellText
// form.
void BuildPeerTree(pugi::xml_document& doc, const Fixture& f) {
  doc.reset();
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "GBK";
  doc.append_child(pugi::node_doctype).set_value("SCHEMA SYSTEM \"NCPFPDKLJK.dtd\"");
  auto schema = doc.append_child("SCHEMA");
  schema.append_attribute("NAME") = f.input.code.c_str();
  schema.append_attribute("CHSNAME") = f.input.type_name.c_str();
  schema.append_attribute("SSSQ") = f.input.period.c_str();
  schema.append_attribute("CRC") = "NCPFPDKL202209_91440300MA5G000000_CRC.XML";
  auto payer = schema.append_child("TAXPAYER");
  for (const char* name : {"SWSBH", "NSRMC", "SBRQ", "RECORDCOUNT", "CJLX", "CJRDM", "CJRMC"}) {
    payer.append_attribute(name) = "x";
  }
  auto records = payer.append_child("Records");
  const auto& defs = f.table.Fields();
  for (int row = 0; row < f.table.StoredCount(); ++row) {
    const db::Row& values = f.table.StoredAt(row);
    auto record = records.append_child("Record");
    for (size_t i = 0; i < defs.size(); ++i) {
      record.append_attribute(defs[i].name.c_str()) =
          db::MemTable::CellText(defs[i], values[i]).c_str();
    }
  }
}

void WritePeerFiles(const pugi::xml_document& doc, const Fixture& f) {
  std::ostringstream text;
  // pugixml writes UTF-8 to a char stream. format_no_declaration stops it adding its own
  // declaration, so the GBK declaration node built above is the one written.
  doc.save(text, "  ", pugi::format_default | pugi::format_no_declaration);
  const std::string gbk = Gbk(text.str());
  // crc32(0, Z_NULL, 0) yields zlib's initial value; the checksum covers the GBK bytes exactly as
  // they are written to the file.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(gbk.data()),
                          static_cast<uInt>(gbk.size()));
  std::ofstream(f.folder / "peer_JK.XML", std::ios::binary) << gbk;
  char check[160];
  // %08lX prints eight upper-case hex digits; the mask keeps the low 32 bits where uLong is wider.
  std::snprintf(check, sizeof check, "<CRC><FILE NAME=\"peer_JK.XML\" CRCVALUE=\"%08lX\"/></CRC>",
                crc & 0xFFFFFFFFUL);
  std::ofstream(f.folder / "peer_CRC.XML", std::ios::binary) << check;
}

void BM_OurExport(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    collect::ReportXmlFiles files;
    std::string error;
    if (!collect::WriteReportXml(f.folder, f.input, &files, &error)) state.SkipWithError("write");
  }
  // Items are invoice rows, so the rates of the three benchmarks can be compared directly.
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The peer's whole job: tree from the same table, serialisation, iconv, CRC, two files.
void BM_PeerBuildAndSerialise(benchmark::State& state) {
  Fixture& f = Data();
  pugi::xml_document doc;
  for (auto _ : state) {
    BuildPeerTree(doc, f);
    WritePeerFiles(doc, f);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The stricter peer: the tree exists already; only serialisation, iconv, CRC and files.
void BM_PeerSerialiseOnly(benchmark::State& state) {
  Fixture& f = Data();
  pugi::xml_document doc;
  // Built once, outside the timing.
  BuildPeerTree(doc, f);
  for (auto _ : state) WritePeerFiles(doc, f);
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_OurExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerBuildAndSerialise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSerialiseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
