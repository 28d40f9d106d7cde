// filing-tool: the workbook check and the request building of the report window, headless.
//   filing-tool check --appdir DIR --function SBXMDM[/SBBDDM] --period Q:Z WORKBOOK
//   filing-tool build --appdir DIR --function F --period Q:Z --pzxh P --enterprise FILE.json
//                     --today yyyy-mm-dd --version V WORKBOOK
// Exit codes: 0 passed or built, 1 the check or the build failed, 2 bad arguments or files.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/db/database.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/workbook/registry/filing_context.h"
#include "core/workbook/request/filing_report.h"
#include "core/workbook/request/request_xml.h"

namespace {

using namespace mbtq;
namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Prints the reason, if there is one, and then the usage. It returns kUsage so that callers can
// return Usage(...) directly.
int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "filing-tool: " << why << "\n";
  std::cerr << "usage:\n"
               "  filing-tool check --appdir DIR --function SBXMDM[/SBBDDM] --period Q:Z WORKBOOK\n"
               "  filing-tool build --appdir DIR --function SBXMDM[/SBBDDM] --period Q:Z\n"
               "                    --pzxh P --enterprise FILE.json --today yyyy-mm-dd\n"
               "                    --version V WORKBOOK\n";
  return kUsage;
}

struct Arguments {
  std::string command;
  std::map<std::string, std::string> options;
  std::string workbook;
};

// Every --name takes the next argument as its value, even one starting with --. A repeated option
// keeps its last value, and one bare argument becomes the workbook. It returns false with no
// reason when no command is given.
bool Parse(int argc, char** argv, Arguments* args, std::string* why) {
  if (argc < 2) return false;
  args->command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0) {
      if (i + 1 >= argc) {
        *why = "missing value of " + arg;
        return false;
      }
      args->options[arg.substr(2)] = argv[++i];
    } else if (args->workbook.empty()) {
      args->workbook = arg;
    } else {
      *why = "unexpected argument " + arg;
      return false;
    }
  }
  return true;
}

int Run(int argc, char** argv) {
  Arguments args;
  std::string why;
  if (!Parse(argc, argv, &args, &why)) return Usage(why);
  const bool build = args.command == "build";
  if (!build && args.command != "check") return Usage("unknown command " + args.command);
  // operator[] inserts an empty value for an absent option, so a missing option and an empty one
  // look alike. Map nodes do not move, so the returned reference stays valid.
  const auto option = [&](const char* name) -> const std::string& { return args.options[name]; };
  for (const char* needed : {"appdir", "function", "period"})
    if (option(needed).empty()) return Usage(std::string("missing --") + needed);
  // Only build needs the enterprise file and today; pzxh and version are not required and stay
  // empty when absent.
  if (build)
    for (const char* needed : {"enterprise", "today"})
      if (option(needed).empty()) return Usage(std::string("missing --") + needed);
  if (args.workbook.empty()) return Usage("missing WORKBOOK");
  const std::string& period = option("period");
  // The period splits at the first colon, and both halves must parse as dates.
  const size_t colon = period.find(':');
  base::CivilDate from, to;
  if (colon == std::string::npos || !base::ParseDate(period.substr(0, colon), &from) ||
      !base::ParseDate(period.substr(colon + 1), &to))
    return Usage("--period wants yyyy-mm-dd:yyyy-mm-dd");
  const std::string& function = option("function");
  // Without a slash, substr(0, npos) keeps the whole text as sbxmdm and sbbddm stays empty.
  const size_t slash = function.find('/');
  const std::string sbxmdm = function.substr(0, slash);
  const std::string sbbddm = slash == std::string::npos ? "" : function.substr(slash + 1);

  const fs::path appdir = fs::u8path(option("appdir"));
  std::string error;
  // Checked first, so a missing database is reported as such rather than through OpenDatabase.
  if (!fs::is_regular_file(appdir / "tax_sb.db")) return Usage("no tax_sb.db in --appdir");
  if (!db::OpenDatabase(appdir / "tax_sb.db", &error)) return Usage(error);
  workbook::FilingContext context;
  if (!workbook::LoadFilingContext(appdir, sbxmdm, sbbddm, &context, &error)) return Usage(error);
  // The period from the command line replaces whatever the loaded context holds.
  context.sssq_q = base::FormatDate(from, "yyyy-mm-dd");
  context.sssq_z = base::FormatDate(to, "yyyy-mm-dd");
  if (build) {
    base::CivilDate today;
    if (!base::ParseDate(option("today"), &today)) return Usage("--today wants yyyy-mm-dd");
    // The clock is pinned to the given day, so the built request does not depend on when the tool
    // runs.
    const base::TimePoint fixed = base::FromCivil(today);
    context.clock = [fixed] { return fixed; };
    std::ifstream in(fs::u8path(option("enterprise")), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const base::Json enterprise = base::ParseOutsideJson(text.str());
    // in is tested after reading, so a file that could not be opened refuses here together with
    // bad JSON.
    if (!in || enterprise.is_discarded() || !enterprise.is_object())
      return Usage("--enterprise is not a JSON object: " + option("enterprise"));
    context.swjgdm = base::MemberText(enterprise, "swjgdm");
    context.djxh = base::MemberText(enterprise, "djxh");
    context.shxydm = base::MemberText(enterprise, "shxydm");
    context.nsrmc = base::MemberText(enterprise, "nsrmc");
    context.pzxh = option("pzxh");
    context.app_version = option("version");
  }
  auto book = sheet::LoadXlsx(fs::u8path(args.workbook), &error);
  if (!book) return Usage(args.workbook + ": " + error);

  // check prints the compact report and exits with 1 when the workbook fails.
  if (!build) {
    const workbook::CheckResult result = workbook::CheckWorkbook(*book, context);
    std::cout << base::CompactText(workbook::CheckReport(*book, result)) << "\n";
    return result.ok ? kOk : kFailed;
  }
  // The context decides whether the request is built as XML or as JSON.
  const workbook::RequestResult result = workbook::BuildsXml(context)
                                             ? workbook::BuildXmlRequest(*book, context)
                                             : workbook::BuildJsonRequest(*book, context);
  if (!result.ok) {
    std::cerr << result.message << "\n";
    return kFailed;
  }
  std::cout << workbook::RequestText(result);
  return kOk;
}

}  // namespace

// The database is closed on a normal return. An exception skips the close, prints its message and
// exits with kUsage.
int main(int argc, char** argv) {
  try {
    const int code = Run(argc, argv);
    db::CloseDatabase();
    return code;
  } catch (const std::exception& e) {
    std::cerr << "filing-tool: " << e.what() << "\n";
    return kUsage;
  }
}
