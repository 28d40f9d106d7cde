/*
 * Serves the bureau endpoints on an httplib server from the shared State: login, ticket redemption
 * and place queries, place switching, per-place data services, and storage of JSON imports and
 * file uploads. Route wraps every handler: it takes the fault State holds for the path and lets a
 * before-fault answer or delay. Otherwise it runs the handler and lets an after-fault edit the
 * answer, then appends a journal entry. Login checks the RSA-encrypted, GBK-encoded password,
 * creates a session and hands out a ticket; the place query redeems the ticket and marks the
 * session authenticated, and later calls find the session by cookie. State.mu guards sessions,
 * tickets, the journal and uploads.
 */
#include "sim_routes.h"

#include "sim_validate.h"

#include <iconv.h>

#include <fstream>
#include <thread>

#include "core/base/json_text.h"
#include "core/bureau/endpoints.h"
#include "sim_ledger_check.h"

namespace fs = std::filesystem;

namespace sim {

namespace endpoints = mbtq::bureau::endpoints;
namespace {

constexpr char kOk[] = "000000";
constexpr char kJsonType[] = "application/json;charset=UTF-8";

// Per request: what the journal records besides the request and the answer.
struct Ctx {
  std::string session;
  bool closed = false;
  std::string fault;
};

using BureauHandler = std::function<void(const httplib::Request&, httplib::Response&, Ctx&)>;

Json Result(const std::string& code, const std::string& msg) {
  return Json{{"resultCode", code}, {"resultMsg", msg}};
}

Json Success(Json obj) {
  return Json{{"resultCode", kOk}, {"resultMsg", ""}, {"resultObj", std::move(obj)}};
}

// Converts with iconv in one call into a buffer three times the input size plus four. If the
// converter cannot be opened or the conversion stops, the input bytes come back unchanged. A
// two-byte GBK character becomes three UTF-8 bytes, which that buffer size covers.
std::string Convert(const std::string& bytes, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in_ptr = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return bytes;
  out.resize(out.size() - out_left);
  return out;
}

std::string GbkToUtf8(const std::string& bytes) { return Convert(bytes, "UTF-8", "GBK"); }

// Writes upper-case hex, two characters per byte: bytes 0x0A 0xFF give "0AFF".
std::string HexOf(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Collects every Cookie header line, since a request may carry several.
std::vector<std::string> CookieLines(const httplib::Request& req) {
  std::vector<std::string> lines;
  auto range = req.headers.equal_range("Cookie");
  for (auto it = range.first; it != range.second; ++it) lines.push_back(it->second);
  return lines;
}

std::string QueryOf(const httplib::Request& req) {
  size_t q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// nlohmann's dump throws on invalid UTF-8 in a string, so a successful dump means the body can be
// stored as JSON text.
bool ValidUtf8(const std::string& text) {
  Json probe = text;
  try {
    (void)probe.dump();
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

// Follows a dotted path such as "resultObj.nsrInfo.DJXH". With create, missing intermediate
// members become objects and a missing last member becomes null; without create, a missing member
// gives nullptr. Stepping into a non-object always gives nullptr.
Json* Member(Json& root, const std::string& dotted, bool create) {
  Json* node = &root;
  size_t start = 0;
  while (true) {
    size_t dot = dotted.find('.', start);
    std::string key =
        dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!node->is_object()) return nullptr;
    if (!node->contains(key)) {
      if (!create) return nullptr;
      (*node)[key] = dot == std::string::npos ? Json() : Json::object();
    }
    node = &(*node)[key];
    if (dot == std::string::npos) return node;
    start = dot + 1;
  }
}

// Finds the parent without creating anything and erases the last key, so "a.b.c" erases c from
// a.b. A name without dots is erased from the root, and an absent parent does nothing.
void RemoveMember(Json& root, const std::string& dotted) {
  size_t dot = dotted.rfind('.');
  Json* parent = dot == std::string::npos ? &root : Member(root, dotted.substr(0, dot), false);
  if (parent && parent->is_object()) {
    parent->erase(dot == std::string::npos ? dotted : dotted.substr(dot + 1));
  }
}

// Builds one journal entry per request, skipping the peer and local address headers that httplib
// adds.
void Journal(State& state, const httplib::Request& req, const httplib::Response& res,
             const Ctx& ctx) {
  Json headers = Json::array();
  for (const auto& [name, value] : req.headers) {
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
        name == "LOCAL_PORT") {
      continue;
    }
    headers.push_back(Json::array({name, value}));
  }
  Json entry{{"time", static_cast<long>(std::time(nullptr))},
             {"method", req.method},
             {"path", req.path},
             {"query", QueryOf(req)},
             {"headers", headers}};
  // Multipart bodies are summarised by size. Other bodies are kept as text when they are valid
  // UTF-8, and otherwise as a size note plus hex.
  if (req.is_multipart_form_data()) {
    entry["body"] = "(multipart, " + std::to_string(req.body.size()) + " bytes)";
  } else {
    if (ValidUtf8(req.body)) {
      entry["body"] = req.body;
    } else {
      entry["body"] = "(" + std::to_string(req.body.size()) + " bytes)";
      entry["bodyHex"] = HexOf(req.body);
    }
  }
  entry["session"] = ctx.session;
  entry["fault"] = ctx.fault;
  // A closed connection records status 0 and "(closed)". A status still at httplib's initial -1
  // means nothing set it, and httplib sends such answers as 200.
  entry["status"] = ctx.closed ? 0 : (res.status == -1 ? 200 : res.status);
  entry["answer"] = ctx.closed ? std::string("(closed)") : res.body;
  // seq is read and advanced under the lock, so entries get increasing numbers in the order they
  // are appended.
  std::lock_guard lock(state.mu);
  entry["seq"] = state.next_seq++;
  state.journal.push_back(std::move(entry));
}

// The mode is read under the lock, and the lock is released before answering.
void AnswerUnauthenticated(State& state, const httplib::Request& req, httplib::Response& res) {
  std::string mode;
  {
    std::lock_guard lock(state.mu);
    mode = state.behaviour.unauthenticated;
  }
  // Redirect mode sends a 302 to the login page on this host; any other mode answers the JSON
  // session-expired result 900001.
  if (mode == "redirect") {
    res.set_redirect(BaseOf(req, state) + "/zjgfdzswj/login.html", 302);
    res.set_content("<html><body>login</body></html>", "text/html;charset=UTF-8");
    return;
  }
  AnswerJson(res, Result("900001", "会话已失效，请重新登录电子税务局！"));
}

// Faults that replace the answer; true when the request is answered.
bool ApplyBefore(State& state, const Json& rule, const httplib::Request& req,
                 httplib::Response& res, Ctx& ctx) {
  const std::string kind = rule.value("kind", "");
  // A delay returns false, so after sleeping the normal handler still answers.
  if (kind == "delay") {
    std::this_thread::sleep_for(std::chrono::milliseconds(rule.value("ms", 1000)));
    return false;
  }
  if (kind == "status") {
    res.status = rule.value("status", 500);
    res.set_content("<html><body><h1>" + std::to_string(res.status) + "</h1></body></html>",
                    "text/html;charset=UTF-8");
    return true;
  }
  if (kind == "close") {
    // The status line goes out, then the connection drops before the promised body.
    ctx.closed = true;
    // The provider promises 64 bytes and fails on its first call, so httplib ends the connection
    // after the headers.
    res.set_content_provider(64, "application/json;charset=UTF-8",
                             [](size_t, size_t, httplib::DataSink&) { return false; });
    return true;
  }
  if (kind == "body") {
    res.status = rule.value("status", 200);
    std::string body = rule.value("body", "");
    // The rule's text is UTF-8. A named charset re-encodes it with iconv, and the text stays
    // unchanged if that conversion fails.
    if (const std::string charset = rule.value("charset", ""); !charset.empty()) {
      body = Convert(body, charset.c_str(), "UTF-8");
    }
    res.set_content(body, rule.value("contentType", kJsonType));
    return true;
  }
  if (kind == "dribble") {
    // The status line at once, then one byte of the body now and then.
    const size_t bytes = rule.value("bytes", 40u);
    const int interval_ms = rule.value("intervalMs", 200);
    // Declares `bytes` of content and writes one '.' per interval until that length is sent or the
    // client can no longer be written to. With the defaults of 40 bytes at 200 ms each, this takes
    // about 8 seconds.
    res.set_content_provider(bytes, "text/plain",
                             [interval_ms](size_t, size_t, httplib::DataSink& sink) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
                               return sink.is_writable() && sink.write(".", 1);
                             });
    return true;
  }
  // resultCode defaults to 999999, and resultObj is added only when the rule has one.
  if (kind == "result") {
    Json body = Result(rule.value("resultCode", "999999"), rule.value("resultMsg", ""));
    if (rule.contains("resultObj")) body["resultObj"] = rule["resultObj"];
    AnswerJson(res, body);
    return true;
  }
  if (kind == "redirect") {
    std::string location = rule.value("location", "");
    // Without a location, redirects to the same target: an absolute URL on this host, or the bare
    // target when relative is set.
    if (location.empty()) {
      location = rule.value("relative", false) ? req.target : BaseOf(req, state) + req.target;
    }
    res.status = rule.value("status", 302);
    res.set_header("Location", location);
    if (rule.contains("setCookie")) res.set_header("Set-Cookie", rule.value("setCookie", ""));
    res.set_content("<html><body>moved</body></html>", "text/html;charset=UTF-8");
    return true;
  }
  if (kind == "unauthenticated") {
    AnswerUnauthenticated(state, req, res);
    return true;
  }
  // Unknown kinds answer nothing here, so the handler runs and ApplyAfter sees the same kind.
  return false;
}

// Faults that change the normal answer.
void ApplyAfter(const Json& rule, httplib::Response& res) {
  const std::string kind = rule.value("kind", "");
  // Applies the ops in order, and within each op removes before it sets. An answer that is not
  // JSON is left as it is; a patched answer is re-sent in compact form.
  if (kind == "patch") {
    Json body = Json::parse(res.body, nullptr, false);
    if (body.is_discarded()) return;
    for (const Json& op : rule.value("ops", Json::array())) {
      if (op.contains("remove")) RemoveMember(body, op.value("remove", ""));
      if (op.contains("set")) {
        if (Json* node = Member(body, op.value("set", ""), true)) *node = op.value("value", Json());
      }
    }
    AnswerJson(res, body);
  } else if (kind == "nocookie") {
    // Erases every Set-Cookie header the handler set.
    res.headers.erase("Set-Cookie");
  } else if (kind == "cookies") {
    for (const Json& line : rule.value("setCookies", Json::array())) {
      // Adds the lines as extra Set-Cookie headers beside any the handler set; each entry is read
      // as a string.
      res.headers.emplace("Set-Cookie", line.get<std::string>());
    }
  } else if (kind == "nocharset") {
    // The body is copied first because set_content assigns into res.body; only the content type
    // changes, to one without a charset.
    std::string body = res.body;
    res.set_content(body, "application/json");
  }
}

// Registers a bureau path: faults, the handler, then the journal.
void Route(httplib::Server& server, State& state, const std::string& method,
           const std::string& pattern, BureauHandler handler) {
  // State is captured by reference, so it must outlive the server.
  auto wrapped = [&state, handler](const httplib::Request& req, httplib::Response& res) {
    Ctx ctx;
    // The fault State gives for this path, if any; its kind is journaled even when ApplyBefore and
    // ApplyAfter do not know it.
    std::optional<Fault> fault = state.TakeFault(req.path);
    bool answered = false;
    if (fault) {
      ctx.fault = fault->rule.value("kind", "");
      answered = ApplyBefore(state, fault->rule, req, res, ctx);
    }
    // A before-fault that answers replaces both the handler and the after-fault.
    if (!answered) {
      handler(req, res, ctx);
      if (fault) ApplyAfter(fault->rule, res);
    }
    // Every request through Route is journaled, whichever branch answered it.
    Journal(state, req, res, ctx);
  };
  if (method == "GET") {
    server.Get(pattern, wrapped);
  } else {
    server.Post(pattern, wrapped);
  }
}

// The session of the request when it is logged in; answers for it otherwise.
bool RequireSession(State& state, const httplib::Request& req, httplib::Response& res, Ctx& ctx,
                    Session* copy) {
  {
    // Finds the session from the Cookie lines and copies it, so the caller can use it after the
    // lock is released. The lock scope ends before AnswerUnauthenticated, which locks state.mu
    // itself.
    std::lock_guard lock(state.mu);
    Session* s = state.FindSession(CookieLines(req));
    if (s && s->authenticated) {
      ctx.session = s->id;
      *copy = *s;
      return true;
    }
  }
  AnswerUnauthenticated(state, req, res);
  return false;
}

// Copies the place under the lock; at() throws if the session's account or place index is out of
// range.
Json CurrentPlace(State& state, const Session& s) {
  std::lock_guard lock(state.mu);
  const Account& account = state.fixture.accounts.at(static_cast<size_t>(s.account));
  return account.places.at(static_cast<size_t>(s.place));
}

// The session's place and function list, for the validation mode; `on` tells whether it runs.
Sender SenderOf(State& state, const Session& s, bool* on) {
  {
    std::lock_guard lock(state.mu);
    *on = state.behaviour.validate;
  }
  Json place = CurrentPlace(state, s);
  // Takes the place's function list after date expansion and keeps only gnlb, or an empty array
  // when gnlb is absent.
  Json functions = state.fixture.FunctionList(place).value("gnlb", Json::array());
  return Sender{std::move(place), std::move(functions)};
}

void SetSessionCookie(httplib::Response& res, const std::string& id) {
  res.set_header("Set-Cookie", "JSESSIONID=" + id + "; Path=/; HttpOnly");
}

// Holds state.mu for the whole login, including the decryption.
void Login(State& state, const httplib::Request& req, httplib::Response& res, Ctx& ctx) {
  const std::string user = req.get_param_value("userName");
  const std::string password = req.get_param_value("password");
  const std::string service = req.get_param_value("service");
  std::lock_guard lock(state.mu);
  int account = state.fixture.FindAccount(user);
  // An unknown user gets 010001, the same code as a wrong password.
  if (account < 0) {
    AnswerJson(res, Result("010001", "用户名或密码错误，请重新输入！"));
    return;
  }
  // Unless any_password is set, the password must be Base64 RSA ciphertext. Its plain bytes are
  // decoded from GBK and compared with the demo password, which is UTF-8.
  if (!state.behaviour.any_password) {
    std::string plain;
    if (!state.opener.Open(password, &plain)) {
      AnswerJson(res, Result("010002", "密码信息无法解密，请检查客户端版本！"));
      return;
    }
    if (GbkToUtf8(plain) != state.fixture.accounts[static_cast<size_t>(account)].password) {
      AnswerJson(res, Result("010001", "用户名或密码错误，请重新输入！"));
      return;
    }
  }
  // The session id is sent as the cookie and also stands behind a one-use ticket made of "ST-" and
  // 24 hex characters.
  Session& s = state.NewSession(account);
  ctx.session = s.id;
  std::string ticket = "ST-" + RandomHex(12);
  state.tickets[ticket] = s.id;
  SetSessionCookie(res, s.id);
  std::string next =
      service + (service.find('?') == std::string::npos ? "?" : "&") + "ticket=" + ticket;
  AnswerJson(res, Success(next));
}

// The caller holds state.mu; the list has one DsRecord per place, in the account's order.
Json PlaceList(State& state, const Session& s) {
  Json list = Json::array();
  for (const Json& place : state.fixture.accounts.at(static_cast<size_t>(s.account)).places) {
    list.push_back(state.fixture.DsRecord(place));
  }
  return list;
}

void QueryPlaces(State& state, const httplib::Request& req, httplib::Response& res, Ctx& ctx) {
  // A ticket is redeemed once. An unknown ticket, or one whose session is gone, gets 010003;
  // otherwise the ticket is erased and the session is marked authenticated with its last use
  // refreshed.
  if (req.has_param("ticket")) {
    std::lock_guard lock(state.mu);
    auto t = state.tickets.find(req.get_param_value("ticket"));
    auto s = t == state.tickets.end() ? state.sessions.end() : state.sessions.find(t->second);
    if (s == state.sessions.end()) {
      AnswerJson(res, Result("010003", "票据无效或已使用，请重新登录！"));
      return;
    }
    state.tickets.erase(t);
    Session session = s->second;
    session.authenticated = true;
    session.last_use = Clock::now();
    // With ticket_cookie, the session is re-keyed under a new 32-character hex id, and that id is
    // sent as a fresh cookie, so the login cookie no longer matches.
    if (state.behaviour.ticket_cookie) {
      state.sessions.erase(s);
      session.id = RandomHex(16);
      SetSessionCookie(res, session.id);
    }
    // Stores the session back under its current id.
    state.sessions[session.id] = session;
    ctx.session = session.id;
    AnswerJson(res, Success(Json{{"dsList", PlaceList(state, session)}}));
    return;
  }
  // Without a ticket, the request needs an authenticated cookie session.
  Session s;
  if (!RequireSession(state, req, res, ctx, &s)) return;
  std::lock_guard lock(state.mu);
  AnswerJson(res, Success(Json{{"dsList", PlaceList(state, s)}}));
}

void ChangePlace(State& state, const httplib::Request& req, httplib::Response& res, Ctx& ctx) {
  Session s;
  if (!RequireSession(state, req, res, ctx, &s)) return;
  // The registration number is the regex group captured from the path between the switch head and
  // tail.
  const std::string djxh = req.matches[1];
  std::lock_guard lock(state.mu);
  const Account& account = state.fixture.accounts.at(static_cast<size_t>(s.account));
  int place = Fixture::FindPlace(account, djxh);
  if (place < 0) {
    AnswerJson(res, Result("020001", "未查询到该登记序号的税源地信息！"));
    return;
  }
  // Writes to the stored session, since s is only a copy.
  state.sessions[s.id].place = place;
  AnswerJson(res, Success(Json{{"DJXH", djxh}}));
}

// A service that answers from the session's current place.
BureauHandler PlaceService(State& state, std::function<Json(const Json& place)> build) {
  return [&state, build](const httplib::Request& req, httplib::Response& res, Ctx& ctx) {
    Session s;
    if (!RequireSession(state, req, res, ctx, &s)) return;
    AnswerJson(res, Success(build(CurrentPlace(state, s))));
  };
}

void StoreImport(State& state, const httplib::Request& req, httplib::Response& res, Ctx& ctx) {
  Session s;
  if (!RequireSession(state, req, res, ctx, &s)) return;
  // An unparseable body is answered with 030001 and is not stored.
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    AnswerJson(res, Result("030001", "上传的数据格式有误！"));
    return;
  }
  Json parts = Json::array();
  if (body.is_object() && body.contains("sjdata") && body["sjdata"].is_array()) {
    // Each sjdata part's data string is parsed for the record; a part without one gives null, and
    // an unparseable one gives "(not JSON)".
    for (const Json& part : body["sjdata"]) {
      Json data = part.is_object() && part.contains("data") && part["data"].is_string()
                      ? Json::parse(part["data"].get<std::string>(), nullptr, false)
                      : Json();
      parts.push_back(data.is_discarded() ? Json("(not JSON)") : data);
    }
  }
  Json params = Json::object();
  for (const auto& [k, v] : req.params) params[k] = v;
  // Validation runs before the lock is taken; SenderOf and CurrentPlace lock state.mu on their
  // own.
  bool validate = false;
  const Sender sender = SenderOf(state, s, &validate);
  const Verdict verdict = validate ? CheckImport(state.appdir, req.path, body, sender) : Verdict{};
  std::lock_guard lock(state.mu);
  const std::optional<std::string> ledger =
      LedgerVerdict(state.behaviour.validate_ledger, req.path, body, req.body);
  // The record uses next_seq without advancing it; Journal advances it when this request is
  // recorded. Rejected uploads are stored as well.
  state.uploads.push_back(Json{{"seq", state.next_seq},
                               {"kind", "json"},
                               {"path", req.path},
                               {"query", params},
                               {"session", s.id},
                               {"body", body},
                               {"parts", parts},
                               {"validation", validate ? verdict.ToJson() : Json("off")}});
  if (ledger) state.uploads.back()["ledgerValidation"] = *ledger;
  // The general verdict is answered first, so a failed ledger verdict answers 400199 only after it
  // passes. Success reports the body's top-level member count, or 0 for a non-object.
  if (!verdict.ok) return AnswerJson(res, Result(verdict.code, verdict.msg));
  if (ledger && *ledger != "ok") return AnswerJson(res, Result("400199", *ledger));
  AnswerJson(res, Success(Json{{"count", body.is_object() ? body.size() : 0}}));
}

void StoreFile(State& state, const httplib::Request& req, httplib::Response& res, Ctx& ctx) {
  Session s;
  if (!RequireSession(state, req, res, ctx, &s)) return;
  // Without a part named file, answers code 1 and stores nothing.
  if (!req.has_file("file")) {
    res.set_content(R"({"code":"1","msg":"未收到上传文件！"})", kJsonType);
    return;
  }
  httplib::MultipartFormData file = req.get_file_value("file");
  Json params = Json::object();
  for (const auto& [k, v] : req.params) params[k] = v;
  std::vector<std::string> part_names;
  for (const auto& [name, part] : req.files) part_names.push_back(name);
  bool validate = false;
  const Sender sender = SenderOf(state, s, &validate);
  std::lock_guard lock(state.mu);
  long seq = state.next_seq;
  fs::path dir = state.data_dir / "uploads";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string safe_name;
  // Slashes, backslashes and NUL become '_', so "../a/b.xls" is stored as the seq, a dash and
  // ".._a_b.xls" inside uploads; an empty name becomes "upload".
  for (char c : file.filename) safe_name += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  fs::path stored = dir / (std::to_string(seq) + "-" + (safe_name.empty() ? "upload" : safe_name));
  std::ofstream(stored, std::ios::binary)
      .write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
  state.uploads.push_back(Json{{"seq", seq},
                               {"kind", "file"},
                               {"path", req.path},
                               {"query", params},
                               {"session", s.id},
                               {"field", file.name},
                               {"filename", file.filename},
                               {"contentType", file.content_type},
                               {"size", file.content.size()},
                               {"file", stored.string()}});
  // Validation runs after the write because CheckUpload is given the stored file's path.
  const Verdict verdict =
      validate ? CheckUpload(req.path, params, part_names, stored, sender) : Verdict{};
  state.uploads.back()["validation"] = validate ? verdict.ToJson() : Json("off");
  // File answers use code and msg rather than resultCode and resultMsg.
  if (!verdict.ok) return AnswerJson(res, Json{{"code", verdict.code}, {"msg", verdict.msg}});
  Json answer{{"code", "0"}, {"msg", "上传成功！"}};
  // For the entrusted upload, EntrustedAnswer builds the answer when validation is on or
  // wtdz_answer names a mode; otherwise the answer is a fixed success with empty message lists.
  if (req.path == endpoints::kEntrustedUpload) {
    const std::string& mode = state.behaviour.wtdz_answer;
    answer = validate || !mode.empty() ? EntrustedAnswer(mode, stored)
                                       : Json{{"code", "0"},
                                              {"msg", "上传成功！"},
                                              {"msgList", Json::array()},
                                              {"tsmsgList", Json::array()}};
  }
  AnswerJson(res, answer);
}

}  // namespace

// Sends compact JSON text with the UTF-8 JSON content type.
void AnswerJson(httplib::Response& res, const Json& body) {
  res.set_content(mbtq::base::CompactText(body), kJsonType);
}

// Journals a request that was answered outside Route, with the given fault kind and closed flag.
void RecordRequest(State& state, const httplib::Request& req, const httplib::Response& res,
                   const std::string& fault, bool closed) {
  Ctx ctx;
  ctx.fault = fault;
  ctx.closed = closed;
  Journal(state, req, res, ctx);
}

// Returns the input unchanged when iconv cannot convert it.
std::string EncodeAs(const std::string& utf8, const std::string& encoding) {
  return Convert(utf8, encoding.c_str(), "UTF-8");
}

// Takes the scheme from state.https and the host and port from the Host header the client sent.
std::string BaseOf(const httplib::Request& req, const State& state) {
  return std::string(state.https ? "https://" : "http://") + req.get_header_value("Host");
}

void InstallBureauRoutes(httplib::Server& server, State& state) {
  using namespace std::placeholders;
  // Adapts a plain handler function into a BureauHandler bound to state.
  auto bind = [&state](void (*fn)(State&, const httplib::Request&, httplib::Response&, Ctx&)) {
    return [&state, fn](const httplib::Request& q, httplib::Response& r, Ctx& c) {
      fn(state, q, r, c);
    };
  };
  Route(server, state, "GET", endpoints::kLogin, bind(Login));
  Route(server, state, "GET", endpoints::kPlaceQuery, bind(QueryPlaces));
  // The ([^/]*) group captures one path segment, which ChangePlace reads as matches[1].
  Route(server, state, "GET",
        std::string(endpoints::kPlaceSwitchHead) + "([^/]*)" + endpoints::kPlaceSwitchTail,
        bind(ChangePlace));
  Route(server, state, "GET", endpoints::Profile(), PlaceService(state, [&state](const Json& p) {
          return Json{{"nsrInfo", state.fixture.NsrInfo(p)}};
        }));
  Route(server, state, "POST", endpoints::kFunctionList,
        PlaceService(state, [&state](const Json& p) { return state.fixture.FunctionList(p); }));
  Route(server, state, "POST", endpoints::kTaxTypes,
        PlaceService(state, [&state](const Json& p) { return state.fixture.TaxTypes(p); }));
  Route(server, state, "POST", endpoints::kEnvTaxSources,
        PlaceService(state, [&state](const Json& p) { return state.fixture.EnvSources(p); }));
  Route(server, state, "GET", endpoints::kEntrustedItems,
        PlaceService(state, [&state](const Json& p) { return state.fixture.Entrusted(p); }));
  // All five import paths share StoreImport; LedgerVerdict acts only on the data import path.
  for (const char* path : {endpoints::kLandImport, endpoints::kHouseImport, endpoints::kDataImport,
                           endpoints::kVehicleImport, endpoints::kVesselImport}) {
    Route(server, state, "POST", path, bind(StoreImport));
  }
  for (const char* path : {endpoints::kFileUpload, endpoints::kEntrustedUpload}) {
    Route(server, state, "POST", path, bind(StoreFile));
  }
  // Pages the client opens in the browser, and the login page of the redirect mode.
  Route(server, state, "GET", R"(/(?!__sim/).*)",
        [](const httplib::Request& req, httplib::Response& res, Ctx&) {
          // This route is registered last because httplib tries GET routes in registration order.
          // Its lookahead leaves paths under /__sim/ unmatched, and the page simply echoes the
          // requested path.
          res.set_content(
              "<html><head><meta charset=\"utf-8\"><title>电子税务局</title></head>"
              "<body><p>bureau-sim page " +
                  req.path + "</p></body></html>",
              "text/html;charset=UTF-8");
        });
}

}  // namespace sim
