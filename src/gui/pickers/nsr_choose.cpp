/*
 * Builds and runs the registration-place dialog. A read-only grid shows one in-memory text record
 * per place, taken from the session's shared tax-place JSON, and the row of the session's current
 * place is coloured. Each time the dialog is shown, the switched state is reset and the table is
 * rebuilt. The switch button asks the bureau to move the session to the chosen place. On success
 * it hides the dialog, sends that place's hidden information text to the caller with
 * kEnterpriseChanged, and accepts.
 */
#include "gui/pickers/nsr_choose.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/taxpayer.h"
#include "core/pickers/place_rows.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

// The place's registration-number field. Both the row colour and the switch compare it with the
// session enterprise's djxh.
constexpr char kDjxhField[] = "登记序号";
// A per-place text kept in the table but removed from the grid's columns. It is the notice text
// sent to the caller after a switch.
constexpr char kInfoField[] = "AINFO";
constexpr QRgb kCurrentPlaceColor = 0x1976D2;  // 13792793 as BGR

}  // namespace

TfrmNsrChoose::TfrmNsrChoose(QWidget* parent) : QDialog(parent) {
  setObjectName("frmNsrChoose");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  resize(1124, 534);
  setStyleSheet("#frmNsrChoose{background:white;border:1px solid #2F6DB5;}");
  auto* root = new QVBoxLayout(this);
  Label2 = new QLabel("注册/税源地信息", this);
  Label2->setObjectName("Label2");
  QFont title = Label2->font();
  title.setPointSize(14);
  title.setBold(true);
  Label2->setFont(title);
  root->addWidget(Label2);

  // Every place column becomes a text field before Open. Fill appends records against these
  // fields, so their order must match pickers::kPlaceColumns.
  for (const auto& name : pickers::kPlaceColumns) table_.AddField({name, db::FieldKind::kText});
  table_.Open();
  grid_ = new GridView(this);
  grid_->setObjectName("DBGridEh1");
  grid_->SetTable(&table_);
  grid_->SetReadOnly(true);
  grid_->SetTitleBold(true);
  grid_->SetFilterRow(true);
  grid_->SetSearchPanel(true);
  grid_->SetRecordNumbers(true);
  grid_->SetNavigator(true);
  grid_->SetRowHeight(30);
  // The hook runs for each painted row and looks the field up each time. A missing field or an
  // out-of-range row gets the default colour.
  grid_->SetRowColorHook([](const db::MemTable& table, int row) -> std::optional<QColor> {
    int field = table.FieldIndex(kDjxhField);
    if (field < 0 || row < 0 || row >= table.RecordCount()) return std::nullopt;
    const std::string djxh =
        db::MemTable::CellText(table.Fields()[field], table.RecordAt(row)[field]);
    // The session is read at paint time, so after a switch the colour follows the new enterprise
    // on the next repaint.
    if (djxh != bureau::Session().Enterprise().djxh) return std::nullopt;
    return QColor(kCurrentPlaceColor);
  });
  root->addWidget(grid_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  bt_save = new QPushButton("切 换", this);
  bt_save->setObjectName("bt_save");
  bt_close = new QPushButton("关 闭", this);
  bt_close->setObjectName("bt_close");
  buttons->addWidget(bt_save);
  buttons->addWidget(bt_close);
  root->addLayout(buttons);
  connect(bt_save, &QPushButton::clicked, this, &TfrmNsrChoose::bt_saveClick);
  // Closing rejects without notifying anyone.
  connect(bt_close, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog takes no filter and always accepts the launch.
bool TfrmNsrChoose::SetInfo(const QString&) { return true; }

void TfrmNsrChoose::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Cleared on every show, so a dialog that was used once can switch again when it is shown next
  // time.
  switched_ = false;
  Fill();
}

void TfrmNsrChoose::Fill() {
  try {
    // Emptied first, so showing the dialog repeatedly never duplicates places.
    table_.EmptyTable();
    const auto* shared = bureau::Session().Shared();
    // Without shared objects an empty array is used. The grid is then empty, current_row stays -1,
    // and the cursor is moved to 0.
    const auto rows = pickers::PlaceRows(shared ? shared->jsTaxPlaces : base::Json::array());
    const std::string current = bureau::Session().Enterprise().djxh;
    int current_row = -1;
    for (const auto& row : rows) {
      table_.Append();
      // Only the part both lengths share is copied. Extra texts in a row are dropped, and fields
      // with no text stay empty.
      for (size_t c = 0; c < row.size() && c < pickers::kPlaceColumns.size(); ++c) {
        table_.SetText(pickers::kPlaceColumns[c], row[c]);
      }
      table_.Post();
      // Only the first matching record is kept. RecNo right after Post is the record just posted.
      if (current_row < 0 && table_.Text(kDjxhField) == current) current_row = table_.RecNo();
    }
    // Every field but the hidden per-place information is a column.
    grid_->BuildDefaultColumns();
    auto columns = grid_->Columns();
    std::erase_if(columns, [](const GridColumn& c) { return c.field == kInfoField; });
    grid_->SetColumns(columns);
    // Each fitted width gets 10 more, so a column fitted to 120 ends at 130.
    grid_->FitColumnsToContent();
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
      grid_->SetColumnWidth(c, grid_->ColumnWidth(c) + 10);
    }
    // The cursor starts on the current place, so pressing switch at once shows the "already this
    // place" message. Otherwise it starts on the first row.
    table_.MoveTo(current_row >= 0 ? current_row : 0);
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    base::ShowMsg(RefOf(this), std::string("加载税源地信息出错：") + e.what());
  }
}

void TfrmNsrChoose::bt_saveClick() {
  // A second click while the switch waits for the bureau, or after it, changes nothing.
  if (switching_ || switched_ || table_.RecNo() < 0) return;
  const std::string djxh = table_.Text(kDjxhField);
  // Choosing the place the session already uses shows a message and leaves the dialog open.
  if (djxh == bureau::Session().Enterprise().djxh) {
    base::ShowMsg(RefOf(this), "已为该税源地信息！");
    return;
  }
  std::string error;
  switching_ = true;
  const bool ok = bureau::SwitchTaxSourcePlace(djxh, &error, RefOf(this));
  // The flag is cleared on both outcomes, so a failed switch can be tried again.
  switching_ = false;
  // On failure the bureau's error text is shown and the dialog stays open with switched_ still
  // false.
  if (!ok) {
    base::ShowMsg(RefOf(this), error);
    return;
  }
  switched_ = true;
  // The information text is read before hide and accept, while the cursor is still on the chosen
  // row.
  const QString info = Q(table_.Text(kInfoField));
  hide();
  NotifyWindow(CallerWindow(), info, base::NoticeCode::kEnterpriseChanged);
  accept();
}

}  // namespace mbtq::gui
