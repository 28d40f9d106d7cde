// The stand-in's demo accounts and the data it serves for them, read from the demo folder
// (enterprises.json and the shared answer files beside it).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Json = nlohmann::ordered_json;

struct Account {
  std::string password;  // UTF-8 clear text, as the demo file gives it
  // Complete place records (lower-case keys); [0] is the main place. Enterprise-level
  // members are copied into every place that does not give its own.
  std::vector<Json> places;
};

class Fixture {
 public:
  bool Load(const std::filesystem::path& demo_dir, std::string* error);

  // The account whose places carry this taxpayer id or credit code (case ignored); -1.
  int FindAccount(std::string_view user) const;
  // The place with this registration number; -1.
  static int FindPlace(const Account& account, std::string_view djxh);

  // The members of the bureau's answers for one place.
  Json DsRecord(const Json& place) const;
  Json NsrInfo(const Json& place) const;
  Json FunctionList(const Json& place) const;
  Json TaxTypes(const Json& place) const;
  Json EnvSources(const Json& place) const;
  Json Entrusted(const Json& place) const;

  std::vector<Account> accounts;

 private:
  Json functions_;
  Json tax_types_;
  Json env_sources_;
  Json entrusted_;
};

// Replaces the date markers ({{PREV_MONTH_START}}, {{PREV_MONTH_MID}}, {{PREV_MONTH_END}},
// {{PREV_QUARTER_START}}, {{PREV_QUARTER_END}}, {{PREV_YEAR_START}}, {{PREV_YEAR_END}},
// {{YEAR_START}}, {{YEAR_END}}, {{TODAY}}) in every text of the document with today's values.
Json ExpandDates(Json document);

}  // namespace sim
