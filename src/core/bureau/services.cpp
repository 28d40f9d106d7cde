/*
 * Wraps the bureau's JSON services around one helper, CallService. Each public function builds a
 * Call and a Texts set and hands them to it. CallService resolves the URL, sends the request with
 * the session cookie, parses the answer and checks resultCode. The function list and the tax types
 * are kept in the session's SharedObjects, and no request is made while they hold entries. The tax
 * sources and entrusted items overwrite jsBureauAnswer. Shared() throws when no shared objects
 * exist, so CreateSharedObjects must run before any of these calls.
 */
#include "core/bureau/services.h"

#include <charconv>
#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/base/ui_port.h"
#include "core/bureau/bureau_answer.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/login.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/transport.h"

namespace mbtq::bureau {
namespace {

// The texts a service gives for each kind of failure.
struct Texts {
  std::string login;      // prefix of the login's text
  std::string transport;  // prefix of the transport text
  std::string not_json;
  std::string raised;  // prefix of an unexpected error's message
};

// `dump` names the file DumpDebugJson gets for each parsed object (null: none). `debug_input`
// names a file whose text replaces the network answer when it can be read.
struct Call {
  std::string path;
  bool post = true;
  std::string body;
  const char* dump = nullptr;
  std::string debug_input;  // a debug run's answer file in the program folder, if any
};

// Throws rather than returning null; each public caller catches the exception and turns its
// message into error text.
SharedObjects& Shared() {
  SharedObjects* shared = Session().Shared();
  if (!shared) throw std::runtime_error("shared objects are not created");
  return *shared;
}

// The steps run in order: debug answer or request, parse, dump, resultCode. The dump comes before
// the resultCode check, so refused answers are written too. A refusal's error is the bureau's
// resultMsg with no prefix.
bool CallService(const Call& call, const Texts& texts, Json* doc, std::string* error) {
  try {
    std::string answer;
    if (call.debug_input.empty() || !ReadDebugInput(call.debug_input, &answer)) {
      TGetUrlReq r;
      r.sReqUrl = BureauBaseUrl() + call.path;
      InitUrlReq(r);
      // On failure, the resolver's sInfo is appended to texts.login.
      if (!ResolveUrl(r)) {
        *error = texts.login + r.sInfo;
        return false;
      }
      net::ThMsg m;
      m.In_url = r.sFinalUrl;
      m.bz_post = call.post;
      m.In_nr = call.body;
      m.Encoding = "UTF-8";
      m.ContentType = "application/json; charset=UTF-8";
      m.bz_setCookie = !r.bReLogin;
      m.bz_getCookie = true;
      if (RunRequest(m, true) != net::kResAnswer) {
        *error = texts.transport + m.out_info;
        return false;
      }
      answer = m.out_info;
    }
    switch (ParseAnswer(answer, doc)) {
      case AnswerShape::kObject:
        break;
      case AnswerShape::kNotJson:
        *error = texts.not_json;
        return false;
      case AnswerShape::kMalformed:
        *error = kMalformedAnswer;
        return false;
    }
    if (call.dump) DumpDebugJson(call.dump, *doc);
    if (MemberText(*doc, "resultCode") != kBureauOk) {
      *error = MemberText(*doc, "resultMsg");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    *error = texts.raised + e.what();
    // Unexpected errors are reported as well as returned; the other failures only fill `error`.
    base::ReportError(*error);
    return false;
  }
}

const Json* ResultMember(const Json& doc, std::string_view key) {
  const Json* obj = MemberOf(doc, "resultObj");
  return obj ? MemberOf(*obj, key) : nullptr;
}

// Only a non-empty object or array counts, so {}, [] and null all mean "fetch again".
bool HasEntries(const Json& doc) { return doc.is_structured() && !doc.empty(); }

// The integer of a number or of a text holding one.
bool IntegerOf(const Json& value, int* out) {
  if (value.is_number_integer()) {
    *out = value.get<int>();
    return true;
  }
  if (!value.is_string()) return false;
  // The text is trimmed and must be a whole number: " 120 " gives 120, while "12a" and "" give
  // false.
  std::string text = base::Trim(value.get<std::string>());
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool FetchFunctionList(std::string* error) {
  base::Ui().ShowWaitMsg("正在获取企业功能列表信息...");
  error->clear();
  bool ok = false;
  try {
    SharedObjects& shared = Shared();
    // A filled list answers without a request. A failed fetch stores an empty object, so the next
    // call asks again. The wait text is cleared on every path because the catch does not return.
    if (HasEntries(shared.jsFunctions)) {
      ok = true;
    } else {
      Call call{endpoints::kFunctionList, true, Json{{"useless", "中文"}}.dump(), "res.txt",
                "gnlb.txt"};
      Texts texts{"", "", "服务器返回报表信息有误1！", "获取企业功能列表出错！"};
      Json answer;
      ok = CallService(call, texts, &answer, error);
      if (ok) {
        const Json* list = ResultMember(answer, "gnlb");
        // A missing gnlb stores an empty array, which HasEntries also treats as empty.
        shared.jsFunctions = list ? *list : Json::array();
        // The limit changes only when YHSMXCJSCSL is present and an integer; otherwise the last
        // limit stays.
        int limit = 0;
        if (const Json* value = ResultMember(answer, "YHSMXCJSCSL");
            value && IntegerOf(*value, &limit)) {
          Session().SetStampDetailLimit(limit);
        }
        // The replace handler substitutes a replacement character for invalid UTF-8 instead of
        // throwing.
        Session().SetFunctionListText(
            shared.jsFunctions.dump(2, ' ', false, Json::error_handler_t::replace));
      } else {
        shared.jsFunctions = Json::object();
      }
    }
  } catch (const std::exception& e) {
    *error = std::string("获取企业功能列表出错！") + e.what();
    base::ReportError(*error);
  }
  base::Ui().ShowWaitMsg({});
  return ok;
}

// The same caching pattern as FetchFunctionList, over the sfzxx member.
bool FetchTaxTypes(std::string* error) {
  base::Ui().ShowWaitMsg("正在获取企业税费种信息...");
  error->clear();
  bool ok = false;
  try {
    SharedObjects& shared = Shared();
    if (HasEntries(shared.jsTaxTypes)) {
      ok = true;
    } else {
      Call call{endpoints::kTaxTypes, true, "{}", "sfzRes.txt", "sfzRes.txt"};
      Texts texts{"", "", "服务器返回信息有误1！", "获取企业税费种信息出错！"};
      Json answer;
      ok = CallService(call, texts, &answer, error);
      if (ok) {
        const Json* list = ResultMember(answer, "sfzxx");
        shared.jsTaxTypes = list ? *list : Json::array();
      } else {
        shared.jsTaxTypes = Json::object();
      }
    }
  } catch (const std::exception& e) {
    *error = std::string("获取企业税费种信息出错！") + e.what();
    base::ReportError(*error);
  }
  base::Ui().ShowWaitMsg({});
  return ok;
}

bool FetchEnvTaxSources(std::string* error) {
  error->clear();
  const std::string prefix = "获取企业环保税源信息出错！";
  try {
    Json body{{"sssq_q", "2021-04-01"}, {"sssq_z", "2021-04-30"}, {"yf", "202104"}};
    Call call{endpoints::kEnvTaxSources, true, body.dump(), "hbsYS.txt", ""};
    // The answer overwrites jsBureauAnswer. Without shared objects, Shared() throws while the
    // arguments are evaluated, before any request, and the catch below reports it.
    return CallService(call, Texts{prefix, prefix, "服务器返回环保税源信息有误1！", prefix},
                       &Shared().jsBureauAnswer, error);
  } catch (const std::exception& e) {
    *error = prefix + e.what();
    base::ReportError(*error);
    return false;
  }
}

bool FetchEntrustedItems(std::string* error) {
  error->clear();
  const std::string prefix = "获取企业可代征信息出错！";
  try {
    // Sent with the post flag off and an empty body.
    Call call{endpoints::kEntrustedItems, false, "", "wtdzYS.txt", ""};
    return CallService(call, Texts{prefix, prefix, "服务器返回可代征信息有误1！", prefix},
                       &Shared().jsBureauAnswer, error);
  } catch (const std::exception& e) {
    *error = prefix + e.what();
    base::ReportError(*error);
    return false;
  }
}

// sbxmdm is compared without regard to case, sbbddm exactly. Any item other than the three named
// goes to kDataImport and is labelled only for ndywwl and yhslfsycj. ccssyxxcj with another form
// code gives an empty path and label. Example: ("FCSSYCJ", anything) gives kHouseImport.
UploadEndpoint UploadEndpointOf(std::string_view sbxmdm, std::string_view sbbddm) {
  if (base::EqualsNoCase(sbxmdm, "cztdsyssycj")) {
    return {endpoints::kLandImport, "城镇土地使用税税源"};
  }
  if (base::EqualsNoCase(sbxmdm, "fcssycj")) {
    return {endpoints::kHouseImport, "房产税税源"};
  }
  if (!base::EqualsNoCase(sbxmdm, "ccssyxxcj")) {
    std::string label;
    if (base::EqualsNoCase(sbxmdm, "ndywwl")) label = "企业年度关联业务往来报告表";
    if (base::EqualsNoCase(sbxmdm, "yhslfsycj")) label = "印花税税源信息采集";
    return {endpoints::kDataImport, label};
  }
  if (sbbddm == "ccssyxxcj_clxxcj") return {endpoints::kVehicleImport, "车辆税源"};
  if (sbbddm == "ccssyxxcj_cbxxcj") {
    return {endpoints::kVesselImport, "船舶税源"};
  }
  return {};
}

bool UploadCollectedData(std::string_view sbxmdm, std::string_view sbbddm, std::string_view body,
                         std::string* error, Json* answer) {
  error->clear();
  const UploadEndpoint endpoint = UploadEndpointOf(sbxmdm, sbbddm);
  // No request is made for an item without an upload service.
  if (endpoint.path.empty()) {
    *error = "未配置" + endpoint.label + "上传服务！";
    return false;
  }
  const std::string prefix = "上传" + endpoint.label + "信息出错！";
  try {
    // The transport and unexpected-error prefixes end in kCrLf, so the detail starts on a new
    // line. The answer goes to a local document when the caller passes none.
    Call call{endpoint.path, true, std::string(body), "upCjRes.txt", ""};
    Texts texts{prefix, prefix + std::string(kCrLf), "服务器返回" + endpoint.label + "信息有误1！",
                prefix + std::string(kCrLf)};
    Json local;
    return CallService(call, texts, answer ? answer : &local, error);
  } catch (const std::exception& e) {
    *error = prefix + std::string(kCrLf) + e.what();
    base::ReportError(*error);
    return false;
  }
}

}  // namespace mbtq::bureau
