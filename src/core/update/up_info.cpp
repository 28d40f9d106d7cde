/*
 * Builds the update-check request from the local settings and tvprm.ini, sends it over HTTP, and
 * turns the reply into a result code plus a filled TUpInfo. The [parms] section goes out as URL
 * query pairs, a JSON object or a GBK-encoded XML document under wap/head, depending on the submit
 * and format modes. The request's AnswerKind later picks the reader for the reply. Every reader
 * maps its own member names onto one Fields record and hands it to Decide, which compares versions
 * as numbers. GetUpInfo also copies the settings into RunState for later steps, and CheckFile and
 * ForgetPackage keep the remembered package digest in info.ini for download resume.
 */
#include "core/update/up_info.h"

#include <pugixml.hpp>
#include <sstream>

#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/net/http_transfer.h"
#include "core/update/version_number.h"

namespace mbtq::update {
namespace fs = std::filesystem;
namespace {

// The lines are sent as they stand; only bytes no URL may carry are escaped, so that a
// blank or a Chinese value still reaches the server.
std::string UrlSafe(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  std::string out;
  // The c < 0x80 test keeps a locale-dependent isalnum from letting high bytes through, so every
  // byte of a multi-byte UTF-8 character is escaped one by one.
  for (unsigned char c : line) {
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (kAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      // High nibble first, then low nibble: a blank (0x20) becomes "%20".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

struct Param {
  std::string name;
  std::string value;
};

// Parameters keep the order in which Keys returns them, and that order becomes the order of the
// query pairs and of the XML child nodes.
std::vector<Param> ReadParams(const base::IniFile& tvprm) {
  std::vector<Param> params;
  for (const std::string& key : tvprm.Keys("parms")) {
    params.push_back({key, tvprm.ReadString("parms", key)});
  }
  return params;
}

std::string JsonBody(const std::vector<Param>& params) {
  base::Json body = base::Json::object();
  // Only the JSON body renames "clientlx" to "app_type"; the XML and query forms keep the name as
  // written. If two keys end up with the same member name, the later value overwrites the earlier
  // one.
  for (const Param& p : params) body[p.name == "clientlx" ? "app_type" : p.name] = p.value;
  return body.dump();
}

bool XmlBody(const std::vector<Param>& params, std::string* body, std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node head = doc.append_child("wap").append_child("head");
  for (const Param& p : params) {
    pugi::xml_node node = head.append_child(p.name.c_str());
    // A null node from append_child fails the whole body, and the offending parameter name goes
    // into `error`.
    if (!node) {
      *error = "bad parameter name " + p.name;
      return false;
    }
    node.text().set(p.value.c_str());
  }
  std::ostringstream text;
  // The declaration is written by hand to name gb2312, and format_no_declaration stops pugixml
  // from adding a second one; format_raw writes no indentation or line breaks.
  text << "<?xml version=\"1.0\" encoding=\"gb2312\"?>";
  doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
  // The serialized text is converted to GBK so the bytes match the declared encoding; a failed
  // conversion returns false with `error`.
  return base::EncodeText(text.str(), "GBK", body, error);
}

// Members of the JSON kinds: "null" in any case counts as empty.
std::string JsonText(const base::Json& object, std::string_view name) {
  std::string text = base::MemberText(object, name);
  // " NULL ", "null" and "Null" all read as empty; any other text is returned untrimmed.
  return base::EqualsNoCase(base::Trim(text), "null") ? std::string() : text;
}

struct Fields {
  std::string version, force, describe, url, md5, time;
};

// When the offered version is not newer, the result is kUpNone and `info` is left untouched.
// Otherwise a force value of "Y" (trimmed, any case) gives kUpForced and anything else, blank
// included, gives kUpOptional. Example: version "1.1" against local "1.0" with force " y " returns
// kUpForced.
int Decide(const Fields& f, std::string_view local_version, TUpInfo* info) {
  if (!IsNewerVersion(f.version, local_version)) return kUpNone;
  info->NewVersion = f.version;
  int code = kUpOptional;
  info->Force = f.force;
  if (base::EqualsNoCase(base::Trim(f.force), "Y")) code = kUpForced;
  info->Describe = f.describe;
  info->DownUrl = f.url;
  info->Md5 = f.md5;
  info->UpdateTime = f.time;
  return code;
}

// Parses the text again with exceptions enabled so the parser's own message can go into ErrMsg; it
// is called only after ParseOutsideJson has discarded the answer.
std::string ParseErrorOf(std::string_view text) {
  try {
    base::Json parsed = base::Json::parse(text);
    if (parsed.is_object()) return "not an object";
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nesting too deep";
}

int ReadQueryAnswer(std::string_view answer, std::string_view local, TUpInfo* info) {
  base::Json doc = base::ParseOutsideJson(answer);
  if (doc.is_discarded() || !doc.is_object()) {
    info->ErrMsg = std::string(kQueryJsonLead) +
                   (doc.is_discarded() ? ParseErrorOf(answer) : std::string("not an object"));
    return kUpQueryJsonBad;
  }
  // Members are passed in Fields order: version, force, describe, url, md5, time.
  return Decide({JsonText(doc, "zxbb"), JsonText(doc, "sfqz"), JsonText(doc, "sjms"),
                 JsonText(doc, "xzdz"), JsonText(doc, "md5"), JsonText(doc, "xgsj")},
                local, info);
}

const base::Json* FirstOf(const base::Json& object, std::string_view name) {
  const base::Json* list = base::MemberOf(object, name);
  if (!list || !list->is_array() || list->empty()) return nullptr;
  return &list->front();
}

int ReadJsonAnswer(std::string_view answer, std::string_view local, TUpInfo* info) {
  base::Json doc = base::ParseOutsideJson(answer);
  if (doc.is_discarded() || !doc.is_object()) {
    info->ErrMsg = std::string(kJsonFailedLead) + std::string(answer);
    return kUpJsonBad;
  }
  // The code is trimmed; only "000000" and "00" pass. A missing or different code gives
  // kUpJsonFailed with resultMsg appended.
  const std::string code = base::Trim(base::MemberText(doc, "resultCode"));
  if (code != "000000" && code != "00") {
    info->ErrMsg = std::string(kJsonFailedLead) + base::MemberText(doc, "resultMsg");
    return kUpJsonFailed;
  }
  const base::Json* obj = base::MemberOf(doc, "resultObj");
  // A missing or empty resultObj means no update, not an error.
  if (!obj || !obj->is_object() || obj->empty()) return kUpNone;
  // VERSION_MX wins over VERSION, and only the first element of the chosen array is read.
  const base::Json* item = FirstOf(*obj, "VERSION_MX");
  if (!item) item = FirstOf(*obj, "VERSION");
  if (!item) return kUpNone;
  return Decide({JsonText(*item, "VERSION"), JsonText(*item, "SFQZ"), JsonText(*item, "SJMS"),
                 JsonText(*item, "LJDZ"), JsonText(*item, "MD5"), JsonText(*item, "XGRQ")},
                local, info);
}

int ReadXmlAnswer(std::string_view answer, std::string_view local, TUpInfo* info) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8);
  // An unreadable XML reply is reported with the HTTP failure code, not with a parse code of its
  // own.
  if (!parsed) {
    info->ErrMsg = std::string(kHttpFailedLead) + parsed.description();
    return kUpHttpFailed;
  }
  pugi::xml_node wap = doc.child("wap");
  // A missing node reads as the marker "--ERROR--", which counts as empty.
  auto node = [&](const char* name) {
    std::string text = wap.child(name).text().as_string("--ERROR--");
    return text == "--ERROR--" ? std::string() : text;
  };
  return Decide(
      {node("new_version"), node("sfqz"), node("sjms"), node("xzdz"), node("md5"), node("xgsj")},
      local, info);
}

}  // namespace

bool BuildUpdateRequest(const LocalConf& conf, const fs::path& tvprm, UpdateRequest* request,
                        std::string* error) {
  *request = UpdateRequest();
  // Trimming the server address matters because query pairs are appended straight onto it.
  request->url = base::Trim(conf.FileServer);
  request->timeout_ms = conf.ConnectTimeOut;
  const bool json = base::EqualsNoCase(base::Trim(conf.ContentType), "JSON");
  if (json) request->content_type = "application/json";
  request->kind = json ? AnswerKind::kJson : AnswerKind::kXml;
  // Without tvprm.ini there are no parameters, so the URL stays bare and the body stays empty.
  if (fs::exists(tvprm)) {
    base::IniFile ini(tvprm);
    const std::vector<Param> params = ReadParams(ini);
    const std::string submit = base::Trim(ini.ReadString("mode", "submit", "stream"));
    if (base::EqualsNoCase(submit, "url")) {
      // The query-string kind wins over the JSON flag: its answer is that kind.
      request->kind = AnswerKind::kQueryString;
      for (size_t i = 0; i < params.size(); ++i) {
        // Each "name=value" pair is escaped as a whole, and '=' and '&' are in the allowed set.
        // Example: a=1 and b="x y" give "?a=1&b=x%20y".
        request->url += (i == 0 ? "?" : "&") + UrlSafe(params[i].name + "=" + params[i].value);
      }
    } else if (base::EqualsNoCase(base::Trim(ini.ReadString("mode", "format", "xml")), "json")) {
      request->body = JsonBody(params);
    } else if (!XmlBody(params, &request->body, error)) {
      return false;
    }
  }
  const std::string type = base::Trim(conf.TransferType);
  if (base::EqualsNoCase(type, "post")) {
    request->post = true;
  } else if (base::EqualsNoCase(type, "get")) {
    request->post = false;
  } else {
    // With no explicit post or get, a POST is chosen only when the body holds non-blank text, so
    // the URL mode defaults to GET.
    request->post = !base::Trim(request->body).empty();
  }
  // A GET carries no body.
  if (!request->post) request->body.clear();
  return true;
}

// kXml breaks out to the shared return, so any kind not handled by a case is also read as XML. An
// exception from any reader becomes kUpHttpFailed.
int ReadUpdateAnswer(AnswerKind kind, std::string_view answer, std::string_view local_version,
                     TUpInfo* info) {
  try {
    switch (kind) {
      case AnswerKind::kQueryString:
        return ReadQueryAnswer(answer, local_version, info);
      case AnswerKind::kJson:
        return ReadJsonAnswer(answer, local_version, info);
      case AnswerKind::kXml:
        break;
    }
    return ReadXmlAnswer(answer, local_version, info);
  } catch (const std::exception& e) {
    info->ErrMsg = std::string(kHttpFailedLead) + e.what();
    return kUpHttpFailed;
  }
}

int QueryNewVersion(const UpdateRequest& request, std::string_view local_version, TUpInfo* info) {
  try {
    net::HttpCall call;
    call.url = request.url;
    call.post = request.post;
    // A blank body sends nothing.
    if (request.post && !base::Trim(request.body).empty()) call.body = request.body;
    call.content_type = request.content_type;
    call.ca_file = request.ca_file;
    call.read_timeout_ms = request.timeout_ms;
    net::HttpAnswer answer;
    // Both a transport failure and a status outside 200..299 are reported as kUpHttpFailed, each
    // with its own error text.
    if (!net::Perform(call, &answer)) {
      info->ErrMsg = std::string(kHttpFailedLead) + answer.error;
      return kUpHttpFailed;
    }
    if (answer.status < 200 || answer.status > 299) {
      info->ErrMsg = std::string(kHttpFailedLead) + net::StatusErrorText(answer);
      return kUpHttpFailed;
    }
    const std::string raw = base::Trim(answer.body);
    // A body that is not valid UTF-8 is decoded from the local ANSI code page and trimmed again.
    // The readers therefore always receive UTF-8.
    const std::string text = base::IsValidUtf8(raw) ? raw : base::Trim(base::FromAnsi(raw));
    base::LogInfo("HTTP_Res:" + text);
    return ReadUpdateAnswer(request.kind, text, local_version, info);
  } catch (const std::exception& e) {
    info->ErrMsg = std::string(kHttpFailedLead) + e.what();
    return kUpHttpFailed;
  }
}

int GetUpInfo(const fs::path& conf_file, const fs::path& tvprm, TUpInfo* info, RunState* run,
              const LogLines& lines) {
  *info = TUpInfo();
  // The wrapper lets callers pass an empty LogLines.
  auto line = [&](const std::string& text) {
    if (lines) lines(text);
  };
  if (!fs::exists(conf_file)) {
    base::LogInfo(kNoConfigText);
    info->ErrMsg = kNoConfigText;
    line(kNoConfigText);
    return kUpNoConfig;
  }
  LocalConf conf = ReadLocalConf(conf_file);
  // The installation folder is taken as the parent of the updater folder. RunState is filled
  // before the server check, so it is set even when kUpNoServer is returned.
  const fs::path updater_dir = conf_file.parent_path();
  run->conf = conf;
  run->updater_dir = updater_dir;
  run->exit_time = conf.ExitTime;
  run->app_title = conf.Apptitle;
  run->run_exe = conf.RunExe;
  run->json = base::EqualsNoCase(base::Trim(conf.ContentType), "JSON");
  run->install_dir = updater_dir.parent_path();
  if (base::Trim(conf.FileServer).empty()) {
    info->ErrMsg = kNoServerText;
    line(kNoServerText);
    return kUpNoServer;
  }
  // FTP mode skips the HTTP check altogether and reports no update.
  if (base::EqualsNoCase(base::Trim(conf.TransferMode), "FTP")) return kUpNone;
  UpdateRequest request;
  std::string error;
  try {
    // A request that cannot be built is logged to the window but returns kUpNone rather than an
    // error code.
    if (!BuildUpdateRequest(conf, tvprm, &request, &error)) {
      line(kRequestFailedLead + error);
      return kUpNone;
    }
  } catch (const std::exception& e) {
    line(kRequestFailedLead + std::string(e.what()));
    return kUpNone;
  }
  run->query_string = request.kind == AnswerKind::kQueryString;
  request.ca_file = CaFilePath(conf, updater_dir);
  const int code = QueryNewVersion(request, conf.Version, info);
  // Only negative codes are echoed, because the positive ones carry no error text.
  if (code < 0) line(info->ErrMsg);
  return code;
}

bool CheckFile(const fs::path& info_ini, const TUpInfo& info) {
  try {
    base::IniFile ini(info_ini);
    // The stored digest is compared without regard to case. A match means the earlier download can
    // be resumed.
    if (base::EqualsNoCase(ini.ReadString("INFO", "md5"), info.Md5)) return true;
    ini.WriteString("INFO", "md5", info.Md5);
    ini.WriteString("INFO", "date", info.UpdateTime);
    std::string error;
    // A failed save, like any other exception here, is only logged, and the result is still false.
    if (!ini.SaveAs(info_ini, &error)) throw std::runtime_error(error);
  } catch (const std::exception& e) {
    base::LogError(std::string("CheckFile:") + e.what());
  }
  return false;
}

void ForgetPackage(const fs::path& info_ini) {
  base::IniFile ini(info_ini);
  // Blanking the stored digest makes the next CheckFile comparison miss for any non-empty package
  // digest.
  ini.WriteString("INFO", "md5", "");
  std::string error;
  if (!ini.SaveAs(info_ini, &error)) base::LogError("CheckFile:" + error);
}

}  // namespace mbtq::update
