// The update-information service (/update/check.do) and the package server (/packages/).
#include <openssl/evp.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "sim_routes.h"

namespace fs = std::filesystem;

namespace sim {
namespace {

// Reads the file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes lowercase hex, two characters per byte with the high nibble first, so byte 0xAB becomes
// "ab". MD5 gives 32 characters and SHA-256 gives 64.
std::string Digest(const std::string& bytes, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, md, nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += kHex[out[i] >> 4];
    text += kHex[out[i] & 15];
  }
  return text;
}

// Only <, > and & are escaped, which is enough for element text; quotes pass through unchanged.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

fs::path PackageDir(const State& state) { return state.data_dir / "packages"; }

// The offer's fields as the three answer kinds name them.
struct Offer {
  std::string version, force, describe, url, md5, time;
};

// Explicit md5 and xgsj win over the packageDigest and packageTime that POST /__sim/update derives
// from a copied package. Without a url, the url becomes this server's /packages/ path for
// packageName.
Offer OfferOf(const Json& o, const httplib::Request& req, const State& state) {
  Offer offer;
  offer.version = o.value("version", "1.1");
  offer.force = o.value("force", "N");
  offer.describe = o.value("describe", "");
  offer.md5 = o.value("md5", o.value("packageDigest", ""));
  offer.time = o.value("xgsj", o.value("packageTime", ""));
  offer.url = o.value("url", "");
  if (offer.url.empty() && o.contains("packageName")) {
    offer.url = BaseOf(req, state) + "/packages/" + o.value("packageName", "");
  }
  return offer;
}

// The offer is copied under the lock and answered from the copy, so a concurrent POST
// /__sim/update cannot change it mid-answer.
void AnswerCheck(State& state, const httplib::Request& req, httplib::Response& res) {
  Json o;
  {
    std::lock_guard lock(state.mu);
    o = state.update_offer;
  }
  // status applies to every answer kind, raw included.
  if (o.contains("status")) res.status = o.value("status", 200);
  // raw bypasses the offer fields: the body is sent as given, re-encoded only when a charset is
  // named.
  if (o.contains("raw")) {
    std::string body = o.value("raw", "");
    const std::string charset = o.value("charset", "");
    if (!charset.empty()) body = EncodeAs(body, charset);
    res.set_content(body, o.value("contentType", "text/plain"));
    return;
  }
  const Offer f = OfferOf(o, req, state);
  const std::string kind = o.value("kind", "xml");
  if (kind == "json") {
    Json item{{"VERSION", f.version}, {"SFQZ", f.force}, {"SJMS", f.describe},
              {"LJDZ", f.url},        {"MD5", f.md5},    {"XGRQ", f.time}};
    Json obj{{"VERSION_MX", Json::array({item})}, {"VERSION", Json::array()}};
    // Both lists are always present; listName VERSION moves the single item from VERSION_MX to
    // VERSION.
    if (o.value("listName", "") == "VERSION") {
      obj = Json{{"VERSION_MX", Json::array()}, {"VERSION", Json::array({item})}};
    }
    Json body{{"resultCode", o.value("resultCode", "000000")},
              {"resultMsg", o.value("resultMsg", "")},
              {"resultObj", obj}};
    AnswerJson(res, body);
  } else if (kind == "query") {
    AnswerJson(res, Json{{"zxbb", f.version},
                         {"sfqz", f.force},
                         {"sjms", f.describe},
                         {"xzdz", f.url},
                         {"md5", f.md5},
                         {"xgsj", f.time}});
  } else {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?><wap><new_version>" +
                      XmlEscape(f.version) + "</new_version><sfqz>" + XmlEscape(f.force) +
                      "</sfqz><sjms>" + XmlEscape(f.describe) + "</sjms><xzdz>" + XmlEscape(f.url) +
                      "</xzdz><md5>" + XmlEscape(f.md5) + "</md5><xgsj>" + XmlEscape(f.time) +
                      "</xgsj></wap>";
    // The assembled UTF-8 text is converted to GBK before sending; if the conversion fails,
    // EncodeAs leaves it as UTF-8.
    res.set_content(EncodeAs(xml, "GBK"), "text/xml;charset=GBK");
  }
}

// The requested range, clamped to the package; false when it starts beyond the end.
bool RangeOf(const std::string& header, size_t size, size_t* first, size_t* last) {
  // Accepts only the single form bytes=FIRST-[LAST]; bytes=-500 has its dash at 0 and is refused.
  // For a 1000-byte package, bytes=200- gives 200..999 and bytes=200-5000 clamps to 200..999.
  // bytes=1000- fails because first is not below size.
  const std::string prefix = "bytes=";
  if (header.rfind(prefix, 0) != 0) return false;
  const std::string bounds = header.substr(prefix.size());
  const size_t dash = bounds.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  // stoul throws on a non-numeric bound, which yields false. It stops at the first non-digit, so
  // bytes=0-1,5-6 serves only 0..1.
  try {
    *first = std::stoul(bounds.substr(0, dash));
    const std::string end = bounds.substr(dash + 1);
    *last = end.empty() ? size - 1 : std::min<size_t>(std::stoul(end), size - 1);
  } catch (const std::exception&) {
    return false;
  }
  return *first < size && *first <= *last;
}

void ServePackage(State& state, const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1];
  // The fault is consumed even when the answer turns out to be 404, and its kind is recorded with
  // that answer.
  std::optional<Fault> fault = state.TakeFault(req.path);
  const Json rule = fault ? fault->rule : Json::object();
  const std::string kind = rule.value("kind", "");
  httplib::Response summary;
  bool closed = false;
  const fs::path file = PackageDir(state) / name;
  // A name holding ".." is refused, so the captured name cannot lead outside the package folder.
  if (name.find("..") != std::string::npos || !fs::is_regular_file(file)) {
    res.status = 404;
    res.set_content("<html><body><h1>404</h1></body></html>", "text/html");
    summary = res;
    RecordRequest(state, req, summary, kind, false);
    return;
  }
  // The bytes are shared so the content-provider lambdas below keep them alive after this handler
  // returns.
  auto bytes = std::make_shared<std::string>(ReadAll(file));
  // The route answers ranges itself: the library's own handling sends a wrong Content-Range.
  const_cast<httplib::Request&>(req).ranges.clear();
  size_t first = 0;
  size_t last = bytes->empty() ? 0 : bytes->size() - 1;
  const std::string range = req.get_header_value("Range");
  // The norange fault ignores the Range header and serves the whole package with status 200.
  if (!range.empty() && kind != "norange") {
    if (!RangeOf(range, bytes->size(), &first, &last)) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(bytes->size()));
      res.set_content("", "text/plain");
      summary = res;
      RecordRequest(state, req, summary, kind, false);
      return;
    }
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                        "/" + std::to_string(bytes->size()));
  }
  const size_t offset = first;
  // For an empty package, first and last are both 0, so length is forced to 0 instead of 1.
  const size_t length = bytes->empty() ? 0 : last - first + 1;
  // cut announces the full length but stops after cut bytes (default half). With length 1000 it
  // writes 500 bytes, and the next call, at 500, returns false; this is why closed is recorded.
  // slow sends the whole range in chunk-byte pieces (default 1), sleeping intervalMs before each
  // piece.
  if (kind == "cut" || kind == "slow") {
    const size_t cut = kind == "cut" ? rule.value("bytes", length / 2) : length;
    const int interval_ms = rule.value("intervalMs", 100);
    const size_t chunk = kind == "slow" ? rule.value("chunk", 1u) : 65536u;
    closed = kind == "cut";
    res.set_content_provider(
        length, "application/octet-stream",
        [bytes, offset, cut, chunk, interval_ms, slow = kind == "slow"](size_t at, size_t,
                                                                        httplib::DataSink& sink) {
          if (at >= cut) return false;
          if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
          const size_t n = std::min(chunk, cut - at);
          return sink.write(bytes->data() + offset + at, n);
        });
  } else if (kind == "nolength") {
    // nolength sends the same bytes with chunked transfer, so the client gets no Content-Length;
    // sink.done() ends the stream after length bytes.
    res.set_chunked_content_provider("application/octet-stream",
                                     [bytes, offset, length](size_t at, httplib::DataSink& sink) {
                                       if (at >= length) {
                                         sink.done();
                                         return true;
                                       }
                                       const size_t n = std::min<size_t>(65536, length - at);
                                       return sink.write(bytes->data() + offset + at, n);
                                     });
  } else {
    res.set_content(bytes->substr(offset, length), "application/octet-stream");
  }
  // The journal gets the status and headers plus a short description instead of the package, such
  // as "(800 bytes from 200)". A status of -1 means none was set, which the library answers as
  // 200.
  summary.status = res.status == -1 ? 200 : res.status;
  summary.headers = res.headers;
  summary.body = "(" + std::to_string(length) + " bytes from " + std::to_string(offset) + ")";
  RecordRequest(state, req, summary, kind, closed);
}

void Fail(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  AnswerJson(res, Json{{"error", text}});
}

}  // namespace

void InstallUpdateRoutes(httplib::Server& server, State& state) {
  // GET and POST both answer the current offer, and the journal records it with an empty fault
  // kind.
  auto check = [&state](const httplib::Request& req, httplib::Response& res) {
    AnswerCheck(state, req, res);
    RecordRequest(state, req, res, "", false);
  };
  server.Get("/update/check.do", check);
  server.Post("/update/check.do", check);
  server.Get(R"(/packages/([^/]+))", [&state](const httplib::Request& req, httplib::Response& res) {
    ServePackage(state, req, res);
  });
  // {"kind":"xml"|"json"|"query", "version", "force", "describe", "package":PATH (copied and
  // offered with its digest and time) or "url"/"md5"/"xgsj", "digest":"md5"|"sha256",
  // "resultCode", "resultMsg", "listName":"VERSION", "raw", "charset", "contentType",
  // "status"}
  server.Post("/__sim/update", [&state](const httplib::Request& req, httplib::Response& res) {
    // The body is parsed without exceptions: malformed JSON gives a discarded value that is not an
    // object, and an empty body counts as {}.
    Json body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (!body.is_object()) return Fail(res, 400, "a JSON object is needed");
    if (body.contains("package")) {
      const fs::path source = body.value("package", "");
      std::error_code ec;
      fs::create_directories(PackageDir(state), ec);
      const fs::path target = PackageDir(state) / source.filename();
      // A source already at the target path is not copied onto itself. The comparison uses
      // absolute paths as written, not resolved files.
      if (!fs::is_regular_file(source) ||
          (fs::absolute(source) != fs::absolute(target) &&
           !fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec))) {
        return Fail(res, 400, "cannot offer " + source.string());
      }
      const std::string bytes = ReadAll(target);
      // The digest defaults to SHA-256 and is stored as packageDigest. OfferOf reports it in the
      // md5 field unless md5 is given.
      const bool md5 = body.value("digest", "sha256") == "md5";
      body["packageName"] = source.filename().string();
      body["packageDigest"] = Digest(bytes, md5 ? EVP_md5() : EVP_sha256());
      struct stat info {};
      // The package's modification time, formatted in local time as YYYY-MM-DD HH:MM:SS, becomes
      // packageTime.
      stat(target.c_str(), &info);
      char stamp[32] = {};
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&info.st_mtime));
      body["packageTime"] = stamp;
      body["packageSize"] = bytes.size();
    }
    // The lock is taken only to store the offer; the whole enriched body becomes the offer and is
    // echoed back.
    std::lock_guard lock(state.mu);
    state.update_offer = body;
    AnswerJson(res, body);
  });
}

}  // namespace sim
