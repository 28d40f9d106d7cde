// The process-wide database: the one connection to tax_sb.db and the shared datasets the
// windows query through. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/db/dataset.h"

namespace mbtq::db {

// Opens the database file (which must exist) and creates qryMain, qryCodeA, qryPzConfig,
// qryCodeB and qryCodeC in that order. On failure the error is reported and returned in
// `error`; what was created stays until CloseDatabase. A database already open is closed
// first.
bool OpenDatabase(const std::filesystem::path& file, std::string* error = nullptr);
// Closes and frees qryMain, qryCodeA, qryCodeB, qryCodeC, qryPzConfig, the connection,
// qryRates and qryOrgChain, in this order, each when present.
void CloseDatabase();

// Null when not created.
Connection* MainConnection();
Dataset* qryMain();
Dataset* qryCodeA();
Dataset* qryPzConfig();
Dataset* qryCodeB();
Dataset* qryCodeC();
// Created on first use while a connection exists; null without one.
Dataset* qryRates();
Dataset* qryOrgChain();

// The datasets that exist, in the order they were created.
std::vector<Dataset*> SharedDatasets();

}  // namespace mbtq::db
