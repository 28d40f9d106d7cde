// bureau-sim: serves the e-tax bureau's paths on 127.0.0.1 for the demo run and the tests.
#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "sim_crypto.h"
#include "sim_routes.h"
#include "sim_state.h"

namespace {

// A port of -1 means none was given; the demo and key defaults are paths fixed at build time.
struct Options {
  int port = -1;
  std::string data;
  std::string demo = SIM_DEFAULT_DEMO_DIR;
  std::string key = SIM_DEFAULT_KEY_FILE;
  std::string appdir;
  bool plain_http = false;
  bool any_password = false;
  bool validate_ledger = false;
  bool list_accounts = false;
  bool help = false;
};

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the option's value and advances i past it, so the loop does not
    // read it as an option.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      o->help = true;
    } else if (arg == "--port") {
      if (!value(&text)) return false;
      try {
        // std::stoi throws on text with no leading number; the range is checked after the loop.
        o->port = std::stoi(text);
      } catch (const std::exception&) {
        *error = "bad port " + text;
        return false;
      }
    } else if (arg == "--data") {
      if (!value(&o->data)) return false;
    } else if (arg == "--demo") {
      if (!value(&o->demo)) return false;
    } else if (arg == "--key") {
      if (!value(&o->key)) return false;
    } else if (arg == "--appdir") {
      if (!value(&o->appdir)) return false;
    } else if (arg == "--plain-http") {
      o->plain_http = true;
    } else if (arg == "--any-password") {
      o->any_password = true;
    } else if (arg == "--validate-ledger") {
      o->validate_ledger = true;
    } else if (arg == "--list-accounts") {
      o->list_accounts = true;
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  // Only help and the account listing run without a port and a data folder; port 0 is allowed and
  // means any free port.
  if (!o->help && !o->list_accounts && (o->port < 0 || o->port > 65535 || o->data.empty())) {
    *error = "--port and --data are needed";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "bureau-sim: " << error << "\n\n" << sim::HelpText();
    // Usage errors exit with 2, failures at run time with 1.
    return 2;
  }
  if (options.help) {
    std::cout << sim::HelpText();
    return 0;
  }
  if (options.list_accounts) {
    sim::Fixture fixture;
    if (!fixture.Load(options.demo, &error)) {
      std::cerr << "bureau-sim: " << error << "\n";
      return 1;
    }
    for (const sim::Account& a : fixture.accounts) {
      // The first place of each account supplies the credit code and name printed.
      const sim::Json& main_place = a.places.front();
      std::cout << main_place.value("shxydm", "") << '\t' << a.password << '\t'
                << main_place.value("nsrmc", "") << '\n';
    }
    return 0;
  }

  // The third argument is true when HTTPS is served.
  sim::State state(options.demo, options.data, !options.plain_http);
  // Reset loads the demo data; the password key is read only after it succeeded.
  if (!state.Reset(&error) || !state.opener.Load(options.key, &error)) {
    std::cerr << "bureau-sim: " << error << "\n";
    return 1;
  }
  state.behaviour.any_password = options.any_password;
  state.behaviour.validate_ledger = options.validate_ledger;
  // The build's program folder is taken as default only when it holds tax_sb.db; otherwise appdir
  // stays empty.
  if (options.appdir.empty() &&
      std::filesystem::exists(std::filesystem::path(SIM_DEFAULT_APP_DIR) / "tax_sb.db"))
    options.appdir = SIM_DEFAULT_APP_DIR;
  state.appdir = options.appdir;

  std::unique_ptr<httplib::Server> server;
  if (options.plain_http) {
    server = std::make_unique<httplib::Server>();
  } else {
    sim::CertFiles certs;
    // Certificates are created in the data folder or reused from an earlier run there.
    if (!sim::EnsureCertificates(options.data, &certs, &error)) {
      std::cerr << "bureau-sim: " << error << "\n";
      return 1;
    }
    server = std::make_unique<httplib::SSLServer>(certs.server.c_str(), certs.server_key.c_str());
  }
  // is_valid catches a server that could not be set up, e.g. an HTTPS server whose certificate
  // files did not load.
  if (!server->is_valid()) {
    std::cerr << "bureau-sim: the server could not be set up\n";
    return 1;
  }
  sim::InstallControlRoutes(*server, state);
  sim::InstallUpdateRoutes(*server, state);
  sim::InstallBureauRoutes(*server, state);

  int port = options.port;
  // bind_to_any_port returns the port it picked, bind_to_port only success, so both cases end in a
  // port number or a value of 0 or below.
  if (port == 0) {
    port = server->bind_to_any_port("127.0.0.1");
  } else if (!server->bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "bureau-sim: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  // The base URL is printed and flushed before listening starts, so a parent process reading
  // standard output learns the picked port while the server blocks.
  std::cout << (options.plain_http ? "http" : "https") << "://127.0.0.1:" << port << std::endl;
  // listen_after_bind blocks until the server stops; its result becomes the exit code.
  return server->listen_after_bind() ? 0 : 1;
}
