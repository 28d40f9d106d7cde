/*
 * Loads the demo accounts and shared answer files, flattens each enterprise into per-place
 * records, and builds the bureau's answer members for one place. Load must run first: it reads
 * enterprises.json and four shared documents into the private members. After that, FindAccount
 * finds an account by taxpayer id and FindPlace finds a place by registration number. The builders
 * combine a place's own members with the shared defaults. Date markers in served documents are
 * filled in on each call from the current local date, so a fixture written once keeps giving
 * current periods.
 */
#include "sim_fixture.h"

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace sim {
namespace {

// Reads the whole file and parses it without exceptions; a parse failure yields a discarded value,
// which is reported as not JSON.
bool ReadJson(const fs::path& path, Json* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path.string();
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  *out = Json::parse(text.str(), nullptr, false);
  if (out->is_discarded()) {
    *error = path.string() + " is not JSON";
    return false;
  }
  return true;
}

// Lowers ASCII letters only; bytes outside A–Z, including UTF-8 multibyte sequences, pass through
// unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Missing and null members give an empty string; non-string values give their JSON text, so a
// number 123 reads as "123" and true reads as "true".
std::string Text(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The place's own member, else the shared default.
Json Pick(const Json& place, const char* key, const Json& fallback) {
  auto it = place.find(key);
  return it != place.end() ? *it : fallback;
}

std::string Ymd(int y, int m, int d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// The month is 1-based. By the leap rule, February 2024 has 29 days, February 1900 has 28 and
// February 2000 has 29.
int DaysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Computes each marker from the local date at call time. The previous month wraps January to
// December of the prior year. Quarters are 0-based: in February q is 0, so the previous quarter is
// index 3 of last year, October 1 to December 31; in May q is 1, giving January 1 to March 31.
std::map<std::string, std::string> DateMarkers() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int y = local.tm_year + 1900, m = local.tm_mon + 1;
  int pm_y = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
  int q = (m - 1) / 3;  // current quarter, 0-based
  int pq_y = q == 0 ? y - 1 : y, pq = q == 0 ? 3 : q - 1;
  return {
      {"{{PREV_MONTH_START}}", Ymd(pm_y, pm, 1)},
      {"{{PREV_MONTH_MID}}", Ymd(pm_y, pm, 15)},
      {"{{PREV_MONTH_END}}", Ymd(pm_y, pm, DaysIn(pm_y, pm))},
      {"{{PREV_QUARTER_START}}", Ymd(pq_y, pq * 3 + 1, 1)},
      {"{{PREV_QUARTER_END}}", Ymd(pq_y, pq * 3 + 3, DaysIn(pq_y, pq * 3 + 3))},
      {"{{PREV_YEAR_START}}", Ymd(y - 1, 1, 1)},
      {"{{PREV_YEAR_END}}", Ymd(y - 1, 12, 31)},
      {"{{YEAR_START}}", Ymd(y, 1, 1)},
      {"{{YEAR_END}}", Ymd(y, 12, 31)},
      {"{{TODAY}}", Ymd(y, m, local.tm_mday)},
  };
}

// Walks strings inside objects and arrays recursively; a string without "{{" is left untouched.
void Expand(Json& node, const std::map<std::string, std::string>& markers) {
  if (node.is_string()) {
    std::string text = node.get<std::string>();
    if (text.find("{{") == std::string::npos) return;
    for (const auto& [marker, value] : markers) {
      // Searching resumes after the inserted value, so a value that contains its own marker cannot
      // loop; markers are applied in the map's sorted key order.
      for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        text.replace(at, marker.size(), value);
        at += value.size();
      }
    }
    node = text;
  } else if (node.is_structured()) {
    for (auto& child : node) Expand(child, markers);
  }
}

}  // namespace

// Takes the document by value and returns the expanded copy, so the stored originals keep their
// markers.
Json ExpandDates(Json document) {
  Expand(document, DateMarkers());
  return document;
}

// A file that cannot be read or parsed stops the load with its reason; accounts are cleared only
// after all five files are read.
bool Fixture::Load(const fs::path& demo_dir, std::string* error) {
  Json enterprises;
  if (!ReadJson(demo_dir / "enterprises.json", &enterprises, error) ||
      !ReadJson(demo_dir / "functions.json", &functions_, error) ||
      !ReadJson(demo_dir / "tax_types.json", &tax_types_, error) ||
      !ReadJson(demo_dir / "env_sources.json", &env_sources_, error) ||
      !ReadJson(demo_dir / "entrusted.json", &entrusted_, error)) {
    return false;
  }
  accounts.clear();
  for (const Json& e : enterprises.value("enterprises", Json::array())) {
    Account account;
    account.password = Text(e, "password");
    // Every enterprise member other than places and password becomes a default for each of its
    // places.
    Json shared = e;
    shared.erase("places");
    shared.erase("password");
    Json places = e.value("places", Json::array());
    // An enterprise without places still gets one place made only of its shared members, so every
    // account has a place [0].
    if (places.empty()) places.push_back(Json::object());
    for (const Json& p : places) {
      Json place = p;
      for (auto it = shared.begin(); it != shared.end(); ++it) {
        // A member the place gives itself wins over the enterprise's.
        if (!place.contains(it.key())) place[it.key()] = it.value();
      }
      account.places.push_back(std::move(place));
    }
    accounts.push_back(std::move(account));
  }
  if (accounts.empty()) {
    *error = "no enterprises in " + (demo_dir / "enterprises.json").string();
    return false;
  }
  return true;
}

// Compares the lower-cased user against each place's nsrsbh and shxydm and returns the first
// account in file order. An empty user returns -1 before the loop, so places lacking both ids
// never match it.
int Fixture::FindAccount(std::string_view user) const {
  const std::string wanted = Lower(user);
  if (wanted.empty()) return -1;
  for (size_t i = 0; i < accounts.size(); ++i) {
    for (const Json& place : accounts[i].places) {
      if (Lower(Text(place, "nsrsbh")) == wanted || Lower(Text(place, "shxydm")) == wanted) {
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

int Fixture::FindPlace(const Account& account, std::string_view djxh) {
  for (size_t i = 0; i < account.places.size(); ++i) {
    // Exact, case-sensitive comparison with the place's djxh text.
    if (Text(account.places[i], "djxh") == djxh) return static_cast<int>(i);
  }
  return -1;
}

// kzztdjlx_dm and kqccsztdjbz fall back to "1110" and "N" when the place lacks them; other missing
// members become empty strings.
Json Fixture::DsRecord(const Json& place) const {
  return Json{{"NSRSBH", Text(place, "nsrsbh")},
              {"DJXH", Text(place, "djxh")},
              {"NSRMC", Text(place, "nsrmc")},
              {"SCJYDZ", Text(place, "scjydz")},
              {"KZZTDJLX_DM", place.value("kzztdjlx_dm", "1110")},
              {"WCJYHDSSGLZMBH", Text(place, "wcjyhdssglzmbh")},
              {"KQCCSZTDJBZ", place.value("kqccsztdjbz", "N")},
              {"SWJGMC", Text(place, "swjgmc")}};
}

Json Fixture::NsrInfo(const Json& place) const {
  Json nsrxx{{"NSRSBH", Text(place, "nsrsbh")}, {"SHXYDM", Text(place, "shxydm")},
             {"NSRMC", Text(place, "nsrmc")},   {"DJXH", Text(place, "djxh")},
             {"SCJYDZ", Text(place, "scjydz")}, {"SCJYDZXZQHSZ_DM", Text(place, "xzqh")},
             {"JDXZ_DM", Text(place, "jdxz")},  {"DJZCLX_DM", Text(place, "djzclx_dm")}};
  return Json{{"SWJG_DM", Text(place, "swjgdm")}, {"nsrxx", nsrxx}};
}

// Starts from the shared function document with dates expanded. A place's own gnlb replaces the
// whole list, and YHSMXCJSCSL is copied without date expansion.
Json Fixture::FunctionList(const Json& place) const {
  Json obj = ExpandDates(functions_);
  if (place.contains("gnlb")) obj["gnlb"] = ExpandDates(place["gnlb"]);
  if (place.contains("YHSMXCJSCSL")) obj["YHSMXCJSCSL"] = place["YHSMXCJSCSL"];
  return obj;
}

// Uses the place's sfzxx, else the shared file's, else an empty array, and always wraps it under
// sfzxx.
Json Fixture::TaxTypes(const Json& place) const {
  return Json{
      {"sfzxx", ExpandDates(Pick(place, "sfzxx", tax_types_.value("sfzxx", Json::array())))}};
}

Json Fixture::EnvSources(const Json& place) const {
  return ExpandDates(Pick(place, "envSources", env_sources_));
}

Json Fixture::Entrusted(const Json& place) const {
  return ExpandDates(Pick(place, "entrusted", entrusted_));
}

}  // namespace sim
