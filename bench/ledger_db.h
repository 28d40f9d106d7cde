// The database the ledger benchmarks work on: the repository's schema and the code tables the
// ledger reads (authorities, items and rates, reliefs), made in a folder of their own.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

const fs::path kData = fs::path(MBTQ_SOURCE_DIR) / "data";
constexpr char kDjxh[] = "10113301000012345678";
constexpr char kShxydm[] = "91330106MA27XK3L5D";
const std::vector<std::string> kChain{"13301020000", "13301000000", "13300000000", "00000000000"};

inline std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens `dir`/tax_sb.db with the schema and seeds; the caller adds its ledger rows and closes.
inline sqlite3* OpenSeededDb(const fs::path& dir) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / "tax_sb.db").c_str(), &db);
  std::string sql = Read(kData / "db/schema.sql");
  for (const char* seed : {"01_authorities.sql", "03_items_rates.sql", "05_reliefs.sql"})
    sql += Read(kData / "db/seed" / seed);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  return db;
}

}  // namespace bench
