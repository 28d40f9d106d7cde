// The pieces every request builder shares: the data rows of a sheet by its check entry and one
// row's fields read through the configuration rows.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/json_fwd.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/filing_context.h"

namespace mbtq::workbook {

// "生成请求信息出错，无法定位行，请联系客服热线…！"
std::string NoRowsLocatedMessage();
// "生成请求信息异常，请联系客服热线…！" + why
std::string RowErrorMessage(std::string_view why);

// The 0-based data rows of a sheet by its check entry (rowb, checkcol: any cell filled); false
// when the template has no check member or the sheet no entry or no checkcol.
bool RequestDataRows(const FilingContext& context, const sheet::Sheet& sheet,
                     std::vector<int>* rows);

// The configuration row's cell value (LC of the 0-based row) before the value rules; "" for an
// empty or invalid LC.
std::string ConfiguredValue(const sheet::Sheet& sheet, int row, const ConfigRow& config);

// The 0-based column of LC, -1 when it is not letters.
int ConfigColumn(const ConfigRow& config);

// Reads request objects of a sheet's data rows through a fixed list of configuration rows.
// Members are appended in order; only the names that can repeat are searched for.
class RowReader {
 public:
  RowReader(const FilingContext& context, const sheet::Sheet& sheet,
            std::vector<const ConfigRow*> rows);
  base::Json Read(int row) const;
  // Sets a member of an object Read made: a configured one in place, another appended.
  void Put(base::Json& object, const std::string& name, base::Json value) const;
  // A log line for each DYZB that more than one configuration row fills.
  void NoteRepeated() const;

 private:
  // Appends a configured member; a repeated one is set in place.
  void Add(base::Json& object, const std::string& name, base::Json value) const;

  struct Field {
    const ConfigRow* row;
    int col;
    const char* name_field;  // stamp main sheet: the member that gets the whole text
    bool whole;              // stamp main sheet: keep the whole text when QZGZ is empty
  };
  const sheet::Sheet& sheet_;
  std::vector<Field> fields_;
  std::unordered_set<std::string> names_;
  std::unordered_set<std::string> repeated_;
};

// Writes a log line for each DYZB that more than one of the rows fills.
void NoteRepeatedFields(const std::vector<const ConfigRow*>& rows);

// One request object of a data row: a member per configuration row (a repeated DYZB keeps one
// member, the later value winning). On the stamp-duty main sheet the names of coded fields are
// added and only the coded fields are cut to their code.
base::Json RowObject(const FilingContext& context, const sheet::Sheet& sheet, int row,
                     const std::vector<const ConfigRow*>& rows);

}  // namespace mbtq::workbook
