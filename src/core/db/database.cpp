/*
 * Keeps the process-wide connection and the named datasets in one function-local static, built on
 * first use. OpenDatabase makes the connection and five datasets, while qryRates and qryOrgChain
 * are made on demand. The created list tracks each live dataset in creation order for
 * SharedDatasets. Free takes a dataset out of that list before closing it.
 */
#include "core/db/database.h"

#include <memory>

#include "core/base/log.h"

namespace mbtq::db {
namespace {

struct Shared {
  std::unique_ptr<Connection> connection;
  std::unique_ptr<Dataset> main;
  std::unique_ptr<Dataset> code_a;
  std::unique_ptr<Dataset> pz_config;
  std::unique_ptr<Dataset> code_b;
  std::unique_ptr<Dataset> code_c;
  std::unique_ptr<Dataset> rates;
  std::unique_ptr<Dataset> org_chain;
  std::vector<Dataset*> created;  // creation order
};

Shared& State() {
  static Shared state;
  return state;
}

Dataset* Create(std::unique_ptr<Dataset>& slot, const char* name) {
  Shared& s = State();
  // Each dataset is handed the connection pointer that exists at the moment it is created.
  slot = std::make_unique<Dataset>(name, s.connection.get());
  s.created.push_back(slot.get());
  return slot.get();
}

void Free(std::unique_ptr<Dataset>& slot) {
  if (!slot) return;
  // Moving out of the slot leaves it null at once, so its getter returns null, and the dataset is
  // destroyed when Free returns.
  std::unique_ptr<Dataset> dataset = std::move(slot);
  auto& created = State().created;
  std::erase(created, dataset.get());
  dataset->Close();
}

}  // namespace

bool OpenDatabase(const std::filesystem::path& file, std::string* error) {
  // Closing first frees every dataset bound to an earlier connection before a new connection
  // replaces it.
  CloseDatabase();
  Shared& s = State();
  s.connection = std::make_unique<Connection>();
  std::string message;
  // On failure the Connection object stays in the slot, unopened, until CloseDatabase or the next
  // OpenDatabase.
  if (!s.connection->Open(file, &message)) {
    base::ReportError(message);
    if (error) *error = message;
    return false;
  }
  Create(s.main, "qryMain");
  Create(s.code_a, "qryCodeA");
  Create(s.pz_config, "qryPzConfig");
  Create(s.code_b, "qryCodeB");
  Create(s.code_c, "qryCodeC");
  if (error) error->clear();
  return true;
}

void CloseDatabase() {
  Shared& s = State();
  Free(s.main);
  Free(s.code_a);
  Free(s.code_b);
  Free(s.code_c);
  Free(s.pz_config);
  if (s.connection) {
    std::unique_ptr<Connection> connection = std::move(s.connection);
    connection->Close();
  }
  // These two may outlive the connection they were bound to; closing touches only memory.
  Free(s.rates);
  Free(s.org_chain);
}

Connection* MainConnection() { return State().connection.get(); }
Dataset* qryMain() { return State().main.get(); }
Dataset* qryCodeA() { return State().code_a.get(); }
Dataset* qryPzConfig() { return State().pz_config.get(); }
Dataset* qryCodeB() { return State().code_b.get(); }
Dataset* qryCodeC() { return State().code_c.get(); }

Dataset* qryRates() {
  Shared& s = State();
  // Creation waits for a connection object. Without one, the slot stays empty and null is
  // returned.
  if (!s.rates && s.connection) Create(s.rates, "qryRates");
  return s.rates.get();
}

Dataset* qryOrgChain() {
  Shared& s = State();
  if (!s.org_chain && s.connection) Create(s.org_chain, "qryOrgChain");
  return s.org_chain.get();
}

std::vector<Dataset*> SharedDatasets() { return State().created; }

}  // namespace mbtq::db
