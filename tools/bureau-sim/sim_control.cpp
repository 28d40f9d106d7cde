// The inspection and control paths under /__sim/.
#include <fstream>
#include <sstream>

#include "sim_routes.h"

namespace sim {
namespace {

// Parsed without exceptions: an empty, malformed or non-object body becomes an empty object, so
// every handler falls back to its defaults instead of failing.
Json Body(const httplib::Request& req) {
  Json body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
  return body.is_object() ? body : Json::object();
}

// Error answers are JSON with one "error" member and the given status.
void Fail(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  AnswerJson(res, Json{{"error", text}});
}

}  // namespace

// The text shown by --help and after an argument error.
std::string HelpText() {
  return R"(bureau-sim: a local stand-in for the provincial e-tax bureau.

Usage: bureau-sim --port PORT --data DIR [--plain-http] [--demo DIR] [--key FILE]
                  [--any-password] [--validate-ledger]
       bureau-sim --list-accounts [--demo DIR]

  --port PORT      port on 127.0.0.1; 0 picks a free one
  --data DIR       working folder: ca.pem (the CA to trust), server certificate, uploads/
  --plain-http     serve plain HTTP instead of HTTPS
  --demo DIR       demo data (enterprises.json, functions.json, tax_types.json,
                   env_sources.json, entrusted.json); default: the repository's data/demo
  --key FILE       private key of the demo password key pair (RSA-OAEP SHA-256, Base64)
  --any-password   accept every password
  --validate-ledger
                   check stamp-duty collection uploads from the ledger (dosjsc.do with
                   sbxmdm "yhslfsycj"): member order sbxmdm, sssq_q, sssq_z, sjdata; dates;
                   one part "yhslfsymxb" whose data starts with clientVersion; every
                   sbxxList row complete, codes without "|", sl_1 set, ynse within a cent of
                   jsjehjs x sl_1; each sbxxmxList syuuid a row uuid; hzsbxxList sums equal
                   to sbxxList's. A violation answers resultCode "400199" with a Chinese
                   resultMsg naming it; stored uploads carry "ledgerValidation" ("ok" or
                   the violation). Also /__sim/config "validateLedger"; off after a reset.
  --appdir DIR     program folder whose tax_sb.db gives the configuration rows the
                   validation checks imports against; default: the build's program folder
                   when it holds tax_sb.db
  --list-accounts  print "credit code<TAB>password<TAB>name" per demo enterprise and exit

The first line printed is the base URL, e.g. https://127.0.0.1:43521.

Bureau paths: the login (/zjgfdzswj/LoginController/loginClientPwd.do), the ticket and place
query (/zjgfdzswj/nsrxx/queryDsxx.do), the place switch (/zjgfdzswj/UserController/
changeDsxx/<djxh>.do), the profile (getUser.do), getgnlb.do, getsfzxx.do, getDcSylb.do,
GetXjSbb_jk.do, the five JSON import paths, FileUploadCwbb and fileUploadWtdz, and an HTML
page for every other GET.

Control paths (JSON bodies sent as application/json; any size):
  GET  /__sim/journal[?since=SEQ]  every bureau request: seq, time, method, path, query,
                                   headers, body (bodyHex when it is not UTF-8),
                                   session, fault, status, answer
  POST /__sim/update               the update offer: kind xml|json|query, version, force,
                                   describe, package PATH or url/md5/xgsj, resultCode, raw
  GET  /__sim/uploads              stored imports (parsed body, parsed sjdata[].data) and files,
                                   each with its validation: "ok", "off" or {code, msg}

Validation (on unless /__sim/config says "validate":false): imports must have the bureau's
fixed members (strings, xh 1..n numbers, the place's djxh/swjgdm, the function's pzxh, every
DYZB of the configuration rows, data strings with the version first, detail syuuid among the
main uuid); a violation answers a non-"000000" resultCode whose resultMsg names row and
member. Uploads must carry type, the codes of a function of the place, one part "file" and a
workbook with the function's data sheet, else {"code":"1","msg":...}. fileUploadWtdz answers
"000999" with msgList/tsmsgList from the workbook's rows, or as wtdzAnswer forces.
  GET  /__sim/uploads/SEQ/file     the bytes of a stored file upload
  GET  /__sim/sessions             the sessions
  POST /__sim/sessions/expire      ends every session
  POST /__sim/reset                reloads the demo data, forgets sessions, journal, uploads,
                                   faults and behaviour switches
  POST /__sim/config               {"anyPassword":bool, "unauthenticated":"json"|"redirect",
                                    "ticketCookie":bool, "sessionMinutes":N,
                                    "validateLedger":bool, "validate":bool (default true),
                                    "wtdzAnswer": ""|"ok"|"checks"|"empty"}
  POST /__sim/account              {"user":ID, "place":INDEX, "set":{member:value...}}
                                   changes a place of the account (e.g. nsrmc, djxh, gnlb,
                                   YHSMXCJSCSL, sfzxx) or, with "password", its password
  POST /__sim/fault                {"path":P, "kind":K, "times":N, ...}; P ending in "*" is a
                                   prefix; times 0 = until cleared (default 1)
  POST /__sim/fault/clear          {"path":P} or {} for all

Fault kinds:
  status    {"status":500}                  an HTML error page with that status
  delay     {"ms":35000}                    waits, then answers normally
  close     the status line, then the connection drops before the body
  body      {"body":TEXT, "contentType":T, "status":N, "charset":C}   any answer text,
                                            in charset C (iconv name) when given
  dribble   {"bytes":N, "intervalMs":MS}    the status line, then one body byte per MS
  result    {"resultCode":C, "resultMsg":M, "resultObj":O}
  redirect  {"location":URL | "relative":true, "setCookie":LINE, "status":N}
                                            a 302 or N (default: same URL); a location
                                            is sent as given, relative or not
  patch     {"ops":[{"remove":"resultObj.a.b"}, {"set":"resultObj.x","value":V}]}
  nocookie  the normal answer without Set-Cookie
  cookies   {"setCookies":[LINE...]}        extra Set-Cookie lines
  nocharset the normal JSON answer as "application/json" without a charset
  unauthenticated   the answer for a missing session
  (packages, path /packages/NAME) cut {"bytes":N}, norange, nolength, slow {"intervalMs":MS}
)";
}

void InstallControlRoutes(httplib::Server& server, State& state) {
  server.Get("/__sim/journal", [&state](const httplib::Request& req, httplib::Response& res) {
    // Only entries with a seq above since are returned, so passing the last seq seen gives just
    // the newer ones; without since every entry with a positive seq comes back.
    long since = req.has_param("since") ? std::stol(req.get_param_value("since")) : 0;
    std::lock_guard lock(state.mu);
    Json out = Json::array();
    for (const Json& e : state.journal) {
      if (e.value("seq", 0L) > since) out.push_back(e);
    }
    AnswerJson(res, out);
  });
  server.Get("/__sim/uploads", [&state](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(state.mu);
    AnswerJson(res, state.uploads);
  });
  // The pattern admits digits only, and matches[1] holds them as the upload's seq.
  server.Get(R"(/__sim/uploads/(\d+)/file)",
             [&state](const httplib::Request& req, httplib::Response& res) {
               long seq = std::stol(req.matches[1]);
               std::string file;
               {
                 std::lock_guard lock(state.mu);
                 // The loop does not stop at a match, so of several uploads with the same seq the
                 // last one's file is used; an upload without a file gives an empty path.
                 for (const Json& u : state.uploads) {
                   if (u.value("seq", 0L) == seq) file = u.value("file", "");
                 }
               }
               std::ifstream in(file, std::ios::binary);
               // One 404 covers an unknown seq, an upload without a file and a file that cannot be
               // opened.
               if (file.empty() || !in) return Fail(res, 404, "no such upload");
               std::ostringstream bytes;
               bytes << in.rdbuf();
               res.set_content(bytes.str(), "application/octet-stream");
             });
  server.Get("/__sim/sessions", [&state](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(state.mu);
    Json out = Json::array();
    for (const auto& [id, s] : state.sessions) {
      out.push_back(Json{{"id", id},
                         {"account", s.account},
                         {"place", s.place},
                         {"authenticated", s.authenticated}});
    }
    AnswerJson(res, out);
  });
  server.Post("/__sim/sessions/expire", [&state](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(state.mu);
    // Tickets are dropped together with the sessions.
    state.sessions.clear();
    state.tickets.clear();
    AnswerJson(res, Json{{"ok", true}});
  });
  server.Post("/__sim/reset", [&state](const httplib::Request&, httplib::Response& res) {
    std::string error;
    // A failed reset answers 500 with Reset's error text.
    if (!state.Reset(&error)) return Fail(res, 500, error);
    AnswerJson(res, Json{{"ok", true}});
  });
  server.Post("/__sim/config", [&state](const httplib::Request& req, httplib::Response& res) {
    Json body = Body(req);
    std::lock_guard lock(state.mu);
    Behaviour& b = state.behaviour;
    // Each member is optional; an absent one keeps the switch's current value, so a body can
    // change a single switch.
    b.any_password = body.value("anyPassword", b.any_password);
    b.unauthenticated = body.value("unauthenticated", b.unauthenticated);
    b.ticket_cookie = body.value("ticketCookie", b.ticket_cookie);
    b.session_minutes = body.value("sessionMinutes", b.session_minutes);
    b.validate_ledger = body.value("validateLedger", b.validate_ledger);
    b.validate = body.value("validate", b.validate);
    b.wtdz_answer = body.value("wtdzAnswer", b.wtdz_answer);
    AnswerJson(res, Json{{"ok", true}});
  });
  server.Post("/__sim/account", [&state](const httplib::Request& req, httplib::Response& res) {
    Json body = Body(req);
    std::lock_guard lock(state.mu);
    // A negative index means no account matches the user.
    int index = state.fixture.FindAccount(body.value("user", ""));
    if (index < 0) return Fail(res, 404, "no such account");
    Account& account = state.fixture.accounts[static_cast<size_t>(index)];
    // Place 0, the account's first place, is used when none is given.
    size_t place = body.value("place", 0u);
    if (place >= account.places.size()) return Fail(res, 400, "no such place");
    const Json changes = body.value("set", Json::object());
    for (const auto& [key, value] : changes.items()) {
      // "password" changes the account itself; every other key is written into the place, adding
      // the member when it was not there.
      if (key == "password") {
        account.password = value.get<std::string>();
      } else {
        account.places[place][key] = value;
      }
    }
    AnswerJson(res, Json{{"ok", true}});
  });
  server.Post("/__sim/fault", [&state](const httplib::Request& req, httplib::Response& res) {
    Json body = Body(req);
    Fault fault;
    fault.path = body.value("path", "");
    // One hit by default; per the help text, 0 keeps the fault until it is cleared.
    fault.remaining = body.value("times", 1);
    // The whole body is kept as the rule, so the members each kind reads travel with it.
    fault.rule = body;
    if (fault.path.empty() || body.value("kind", "").empty()) {
      return Fail(res, 400, "path and kind are needed");
    }
    std::lock_guard lock(state.mu);
    // One fault per path text: a new rule replaces an old one with the same string, while "x*" and
    // "x" stay separate rules.
    std::erase_if(state.faults, [&](const Fault& f) { return f.path == fault.path; });
    state.faults.push_back(fault);
    AnswerJson(res, Json{{"ok", true}});
  });
  server.Post("/__sim/fault/clear", [&state](const httplib::Request& req, httplib::Response& res) {
    std::string path = Body(req).value("path", "");
    std::lock_guard lock(state.mu);
    // An empty or missing path clears every fault.
    std::erase_if(state.faults, [&](const Fault& f) { return path.empty() || f.path == path; });
    AnswerJson(res, Json{{"ok", true}});
  });
}

}  // namespace sim
