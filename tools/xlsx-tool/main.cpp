// xlsx-tool: loads, prints, recalculates and edits .xlsx workbooks with the workbook engine.
//   xlsx-tool dump FILE
//   xlsx-tool load FILE
//   xlsx-tool roundtrip IN OUT
//   xlsx-tool set FILE OUT SHEET!A1=value ...
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "core/sheet/formula/calc_engine.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "dump_json.h"
#include "set_cells.h"

namespace {

using namespace mbtq;

// 0 means success; 1 means a load, save or write failure or a caught exception; 2 means a bad
// command line or a bad assignment.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage() {
  std::cerr << "usage:\n"
               "  xlsx-tool dump FILE\n"
               "  xlsx-tool load FILE     (opens it and prints nothing)\n"
               "  xlsx-tool roundtrip IN OUT\n"
               "  xlsx-tool set FILE OUT SHEET!A1=value ...\n"
               "values: 12.5 (number), TRUE/FALSE, =SUM(A1:A2) (formula), 'text (text as typed),\n"
               "anything else is text; an empty value clears the cell.\n";
  return kUsage;
}

// The path is taken as UTF-8 through u8path. On failure it prints the reader's reason and returns
// null.
std::unique_ptr<sheet::Workbook> Load(const char* path) {
  std::string error;
  auto book = sheet::LoadXlsx(std::filesystem::u8path(path), &error);
  if (!book) std::cerr << "xlsx-tool: " << path << ": " << error << "\n";
  return book;
}

bool Save(const sheet::Workbook& book, const char* path) {
  std::string error;
  if (sheet::SaveXlsx(book, std::filesystem::u8path(path), &error)) return true;
  std::cerr << "xlsx-tool: " << path << ": " << error << "\n";
  return false;
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "dump") {
    if (argc != 3) return Usage();
    auto book = Load(argv[2]);
    if (!book) return kFailed;
    tools::WriteWorkbookJson(*book, std::cout);
    std::cout.flush();
    // The stream state is checked after the flush, so a failed write of the dump gives kFailed.
    return std::cout ? kOk : kFailed;
  }
  if (command == "load") {
    if (argc != 3) return Usage();
    return Load(argv[2]) ? kOk : kFailed;
  }
  if (command == "roundtrip") {
    if (argc != 4) return Usage();
    auto book = Load(argv[2]);
    if (!book) return kFailed;
    // calc is held until the command returns, so it stays alive through RecalculateAll and the
    // save.
    auto calc = sheet::MakeCalculator(*book);
    book->RecalculateAll();
    return Save(*book, argv[3]) ? kOk : kFailed;
  }
  if (command == "set") {
    if (argc < 5) return Usage();
    auto book = Load(argv[2]);
    if (!book) return kFailed;
    auto calc = sheet::MakeCalculator(*book);
    {
      // All assignments are applied inside one Batch scope, which ends before Save runs.
      sheet::Batch batch(*book);
      for (int i = 4; i < argc; ++i) {
        std::string error;
        if (!tools::ApplyAssignment(*book, argv[i], &error)) {
          std::cerr << "xlsx-tool: " << error << "\n";
          // A malformed assignment stops the command before anything is saved, so the output file
          // is not written.
          return kUsage;
        }
      }
    }
    return Save(*book, argv[3]) ? kOk : kFailed;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  // The dump is large; C stdio is not used, so the streams need not wait for it.
  std::ios::sync_with_stdio(false);
  try {
    // Any std::exception thrown by the engine is reported and turned into kFailed.
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "xlsx-tool: " << e.what() << "\n";
  }
  return kFailed;
}
