// The collection window's logic: report types and registry, the report loaded into the invoice
// table, adding, deleting, saving and exporting reports, and the toolbar these decide. The
// window shows what this object holds and forwards its clicks here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/ui_port.h"
#include "core/collect/report_files.h"
#include "core/collect/report_registry.h"
#include "core/db/grid_schema.h"
#include "core/db/mem_table.h"

namespace mbtq::collect {

// Images of the tree nodes.
inline constexpr int kTypeWithoutReports = 0;
inline constexpr int kTypeWithReports = 1;
inline constexpr int kReportChanged = 2;
inline constexpr int kReportExported = 3;

int ReportImage(std::string_view status);

// The print heading; the grid printer substitutes the "%[...]" names.
inline constexpr std::string_view kPrintTitle = "%[sjlb]";
inline constexpr std::string_view kPrintSubtitle =
    "税款所属期：%[sssq]    纳税人识别号：%[nsrsbh]      纳税人名称：%[nsrmc]";
inline constexpr std::string_view kPrintUnit = "金额单位：元至分角";

struct CollectionButtons {
  bool btn_new = false;
  bool btn_del = false;
  bool btn_out = false;
  bool btn_print = false;
  bool btn_addrow = false;
  bool btn_delrow = false;
  bool btn_save = false;
};

struct LoadedReport {
  std::string code;
  std::string period;
  std::string type_name;
  bool Loaded() const { return !code.empty(); }
};

class Collection {
 public:
  // `grid` (may be null) names fields and takes the focus after a refused row.
  Collection(std::filesystem::path app_dir, std::filesystem::path saved_dir, base::WindowRef owner,
             db::MessageGridPort* grid = nullptr, base::Clock clock = {});
  ~Collection();
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  void SetGrid(db::MessageGridPort* grid) { grid_ = grid; }

  // Loads the schema document and the registry the first time; after a failure
  // ("模块初始化出错！") the next call tries again. True when they are loaded.
  bool EnsureLoaded();
  bool Loaded() const { return loaded_; }
  const std::vector<ReportType>& Types() const { return types_; }
  std::vector<ReportRecord> Reports(std::string_view code) const;
  std::string TypeName(std::string_view code) const;
  int TypeImage(std::string_view code) const;
  const ReportRegistry& Registry() const { return registry_; }

  // A tree node was clicked: only a report node loads. Asks before unsaved changes are
  // dropped; false when nothing was (re)loaded.
  void NodeClicked();
  bool LoadReport(std::string_view code, std::string_view period);
  // The period dialog's answer for a type; false (with a message) for a repeated period.
  bool AddReport(std::string_view code, std::string_view period);
  // Asks first; the data file goes before the record. The invoice table is emptied.
  bool DeleteReport(std::string_view code, std::string_view period);
  bool SaveReport();
  // "请先保存数据！" while a row is being edited.
  bool ExportAllowed();
  bool ExportReport(const std::filesystem::path& folder);
  // True when the window may close; asks about unsaved changes.
  bool CloseQuery();
  // The last write at program end.
  void SaveRegistry();

  db::MemTable& Table() { return table_; }
  const db::GridSchema& Schema() const { return schema_; }
  bool HasSchema() const { return has_schema_; }
  const LoadedReport& Current() const { return current_; }
  std::string InfoText() const;
  const CollectionButtons& Buttons() const { return buttons_; }
  // An unposted edit, or posted rows that differ from the data file.
  bool HasChanges() const;
  // The heading substitutions of the printed grid.
  std::vector<std::pair<std::string, std::string>> PrintSubstitutions() const;

 private:
  bool CheckRow(db::MemTable& table);
  bool AskDropChanges();
  bool BuildTable(std::string_view code);
  bool LoadRows(std::string* error);
  void Unload();
  std::string Snapshot() const;
  bool WriteRegistry(std::string* error);

  std::filesystem::path app_dir_;
  std::filesystem::path saved_dir_;
  base::WindowRef owner_;
  db::MessageGridPort* grid_;
  base::Clock clock_;
  bool loaded_ = false;
  base::Json schema_document_;
  std::vector<ReportType> types_;
  ReportRegistry registry_;
  db::MemTable table_;
  db::GridSchema schema_;
  bool has_schema_ = false;
  bool load_failed_ = false;
  LoadedReport current_;
  CollectionButtons buttons_;
  std::string saved_snapshot_;
};

// The export dialog's folder: "D:\税务数据采集" on Windows, the home folder's "税务数据采集"
// here.
std::string DefaultExportFolder();
// The typed folder without a trailing separator exists or is made; otherwise the message
// "无法创建目录 “%s”，请重新设置！" is shown and the result is false.
bool PrepareExportFolder(std::string_view typed, base::WindowRef owner);

}  // namespace mbtq::collect
