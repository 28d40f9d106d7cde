// Grid schemas: a JSON text that describes the fields, captions, footers and pick lists of a
// small data-entry table, and the shared record checks (required fields, unique keys) that
// guard every row posted to such a table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ui_port.h"
#include "core/db/mem_table.h"

namespace mbtq::db {

enum class FooterKind { kNone, kSum, kCount, kText };

// How one grid column shows its field.
struct ColumnSchema {
  std::string field;
  std::string caption;
  std::optional<int> width;  // pixels; none keeps the grid's default
  FooterKind footer = FooterKind::kNone;
  std::string footer_value;   // FOOTER_VAL as written
  std::string footer_format;  // number picture of a sum or count footer
  std::vector<std::string> key_list;
  std::vector<std::string> pick_list;
};

struct GridSchema {
  bool has_columns = false;  // COLUMNS was given
  std::vector<FieldDef> fields;
  std::vector<ColumnSchema> columns;
  std::string key_fields;  // KEYFIELDS, ";"-separated

  // A sum or count footer, or a non-empty fixed text, switches the grid's footer row on.
  bool FooterOn() const;
};

// Reads a schema text. `must_default` is the required flag of columns without MUST (the
// generic reader says false; some windows say true). False with the error text when the text
// is not a JSON object, COLUMNS is not an array, or a column has no or a repeated NAME.
bool ParseGridSchema(std::string_view text, GridSchema* schema, std::string* error,
                     bool must_default = false);

// Display format of a field kind's cells: currency "#,##0.00", date "yyyy-mm-dd", date-time
// "yyyy-mm-dd HH:MM:SS", "" for the others.
std::string DisplayFormatOf(FieldKind kind);

// The dataset kinds a schema can be applied to: the in-memory table checks keys itself; the
// client-dataset kind relies on a unique index "PK_main" and its post-error handler.
enum class DatasetKind { kMemTable, kClientDataSet };

// The grid whose column captions name fields in validation messages, and where the focus goes
// after a key conflict. The GUI's grid implements it.
class MessageGridPort {
 public:
  virtual ~MessageGridPort() = default;
  // The caption of the column showing `field`; "" when the grid has no such column.
  virtual std::string ColumnCaption(std::string_view field) const = 0;
  virtual void FocusField(std::string_view field) = 0;
};

// The shared dataset events and where their messages go; the client session holds the one the
// windows' tables use. Both events speak to the clerk through ShowMsg.
class TDBUnifyEvent {
 public:
  MessageGridPort* MessageGrid() const { return message_grid_; }
  void SetMessageGrid(MessageGridPort* grid) { message_grid_ = grid; }

  // The window validation messages are addressed to (the GUI answers its CurrentWindow);
  // without one set, messages have no owner.
  void SetMessageOwner(std::function<base::WindowRef()> owner) { owner_ = std::move(owner); }
  base::WindowRef MessageOwner() const { return owner_ ? owner_() : nullptr; }

  // The key field names of the record last checked (the shared key list).
  const std::vector<std::string>& CurrentKeyFields() const { return key_fields_; }

  // Required fields must hold a value ("请输入 %s"); for in-memory tables the key fields of the
  // master-field list must not repeat another record's values. False aborts the post.
  bool DatasetBeforePost(MemTable& dataset);
  // A key violation names the key captions; any other error is shown as "数据有错误："; the
  // record's changes are cancelled and the action becomes abort.
  void ClientDataSet_PostError(MemTable& dataset, const std::string& error,
                               PostErrorAction& action);

  // "“caption” " for each key field of the dataset, captions from MessageGrid (the field's
  // display name when the grid has no column for it). False with "获取唯一键出错：" + reason
  // when a key field does not exist.
  bool KeyFieldCaptions(const MemTable& dataset, std::string* text) const;

 private:
  std::string CaptionOf(const MemTable& dataset, int field) const;
  void ShowDuplicate(const std::string& captions) const;

  MessageGridPort* message_grid_ = nullptr;
  std::function<base::WindowRef()> owner_;
  std::vector<std::string> key_fields_;
};

// The table half of applying a schema: closes the table, replaces its fields with the
// schema's, stores the key field list in its master fields, opens it and attaches the record
// checks of `events` (and, for a client dataset, the index and the post-error handler), which
// must outlive the table's posts. False with the error text when the key fields name an
// unknown field for the index.
bool ApplySchemaToTable(MemTable& table, const GridSchema& schema, DatasetKind kind,
                        TDBUnifyEvent* events, std::string* error);

}  // namespace mbtq::db
