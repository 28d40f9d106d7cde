// The update-information check: the request built from tvprm.ini, the service's answer in
// its three kinds, the version decision and the resume decision of info.ini.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/update/local_conf.h"

namespace mbtq::update {

struct TUpInfo {
  std::string NewVersion;
  std::string DownUrl;
  std::string Describe;
  std::string Force;
  std::string Md5;  // MD5 (32 hex) or SHA-256 (64 hex) of the package
  std::string UpdateTime;
  std::string ErrMsg;
};

// Result codes of the check.
inline constexpr int kUpForced = 2;
inline constexpr int kUpOptional = 1;
inline constexpr int kUpNone = 0;
inline constexpr int kUpNoConfig = -1;
inline constexpr int kUpNoServer = -2;
inline constexpr int kUpHttpFailed = -101;
inline constexpr int kUpQueryJsonBad = -102;
inline constexpr int kUpJsonBad = -103;
inline constexpr int kUpJsonFailed = -105;

inline constexpr char kNoConfigText[] = "不存在升级配置文件";
inline constexpr char kNoServerText[] = "请检查升级配置！";
inline constexpr char kHttpFailedLead[] = "HTTP交互异常：";
inline constexpr char kQueryJsonLead[] = "json解析异常：";
inline constexpr char kJsonFailedLead[] = "升级检测出错：";
inline constexpr char kRequestFailedLead[] = "请求出错：";

// Lines for the window's log area.
using LogLines = std::function<void(const std::string&)>;

enum class AnswerKind { kQueryString, kJson, kXml };

struct UpdateRequest {
  std::string url;
  bool post = false;
  std::string body;          // bytes as they go out (XML in GBK)
  std::string content_type;  // "application/json" with the JSON flag, else none
  AnswerKind kind = AnswerKind::kXml;
  std::filesystem::path ca_file;
  long timeout_ms = 15000;
};

// Steps of the request from the settings and tvprm.ini (missing: no parameters). False with
// `error` when the body cannot be built.
bool BuildUpdateRequest(const LocalConf& conf, const std::filesystem::path& tvprm,
                        UpdateRequest* request, std::string* error);

// Reads an answer (already decoded to UTF-8) of `kind` against the local version; fills
// `info` and returns the result code.
int ReadUpdateAnswer(AnswerKind kind, std::string_view answer, std::string_view local_version,
                     TUpInfo* info);

// Sends the request and reads the answer.
int QueryNewVersion(const UpdateRequest& request, std::string_view local_version, TUpInfo* info);

// The whole check: reads `conf_file` into `run` (exit wait, title, client program, flags and
// the installation folder), builds the request from `tvprm` and asks the service. `info` is
// cleared first.
int GetUpInfo(const std::filesystem::path& conf_file, const std::filesystem::path& tvprm,
              TUpInfo* info, RunState* run, const LogLines& lines);

// True when the package is the one whose download info.ini remembers (resume); otherwise
// info.ini is set to this package and false returned.
bool CheckFile(const std::filesystem::path& info_ini, const TUpInfo& info);

// Clears the remembered package, so that the next run downloads afresh.
void ForgetPackage(const std::filesystem::path& info_ini);

}  // namespace mbtq::update
