#include "gui/ledger/ledger_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/base/date_text.h"
#include "core/base/messages.h"
#include "core/base/ui_port.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/stamp_items.h"
#include "core/db/database.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/default_quarter.h"
#include "core/ledger/ledger_export.h"
#include "core/ledger/ledger_import.h"
#include "core/ledger/ledger_sheet.h"
#include "core/platform/paths.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

constexpr char kDateFormat[] = "yyyy-MM-dd";
const QDate kEarliestDate(2022, 7, 1);
constexpr QRgb kOnColor = 0x0080FF;   // RGB(0,128,255)
constexpr QRgb kOffColor = 0xC8C8C8;  // RGB(200,200,200)
constexpr QRgb kPresentColor = 0xFFFF00;

QDate DateOf(const std::string& text) { return QDate::fromString(Q(text), kDateFormat); }
std::string Std(const QString& text) { return text.toStdString(); }

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  return button;
}

QCheckBox* Box(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(name);
  return box;
}

QLabel* Notice(QWidget* parent, const char* name, const char* text, const char* color) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setStyleSheet(QString("color:%1;").arg(color));
  return label;
}

QDateEdit* DatePicker(QWidget* parent, const QString& name) {
  auto* picker = new QDateEdit(QDate::currentDate(), parent);
  picker->setObjectName(name);
  picker->setDisplayFormat(kDateFormat);
  picker->setCalendarPopup(true);
  return picker;
}

std::string Today() { return base::TodayText(); }

}  // namespace

TfrmYhsTz::TfrmYhsTz(QWidget* parent) : QWidget(parent) {
  setObjectName("frmYhsTz");
  setWindowTitle(QString::fromUtf8("印花税台账"));
  resize(1100, kDockedClientHeight);
  auto* root = new QVBoxLayout(this);
  BuildToolbar();
  root->addWidget(findChild<QWidget*>("pnl_top"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pc_main");
  root->addWidget(pages_, 1);
  BuildEntryPage();
  BuildManagementPage();
  BuildSheetPage();
  pages_->addTab(page_new, QString::fromUtf8("新增台账"));
  pages_->addTab(page_mng, QString::fromUtf8("台账管理"));
  pages_->addTab(page_show, QString::fromUtf8("采集表"));
  connect(pages_, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
}

TfrmYhsTz::~TfrmYhsTz() { grid_->SetTable(nullptr); }

bool TfrmYhsTz::SetInfo(const QString&) { return true; }

bool TfrmYhsTz::event(QEvent* event) {
  if (HandleCommonNotice(this, event)) return true;
  return QWidget::event(event);
}

void TfrmYhsTz::BuildToolbar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("pnl_top");
  auto* row = new QHBoxLayout(bar);
  btn_new = Button(bar, "btn_new", "新增台账");
  btn_mng = Button(bar, "btn_mng", "台账管理");
  lbl_info = new QLabel(bar);
  lbl_info->setObjectName("lbl_info");
  QFont font = lbl_info->font();
  font.setPointSize(14);
  font.setBold(true);
  lbl_info->setFont(font);
  // The longer of the two titles fits, so switching pages never clips it.
  lbl_info->setMinimumWidth(
      QFontMetrics(font).horizontalAdvance(QString::fromUtf8("印花税台账数据管理 ")) + 8);
  lbl_info->installEventFilter(this);
  row->addWidget(btn_new);
  row->addWidget(btn_mng);
  row->addStretch(1);
  row->addWidget(lbl_info);
  connect(btn_new, &QPushButton::clicked, this, &TfrmYhsTz::btn_newClick);
  connect(btn_mng, &QPushButton::clicked, this, &TfrmYhsTz::btn_mngClick);
}

void TfrmYhsTz::BuildEntryPage() {
  page_new = new QWidget(this);
  page_new->setObjectName("page_new");
  auto* column = new QVBoxLayout(page_new);
  pnl_Main = new QWidget(page_new);
  pnl_Main->setObjectName("pnl_Main");
  auto* grid = new QGridLayout(pnl_Main);
  const ledger::EntryForm form = ledger::NewEntryForm(Today());
  int at = 0;
  for (const ledger::EntryControl& c : form.controls) {
    const QString name = Q(c.name);
    auto* label = new QLabel(Q(c.caption), pnl_Main);
    label->setObjectName("lbl_" + name);
    const bool required =
        c.name == "yspzmc" || c.name == "zspm_dm" || c.name == "ynspzsllsrq" || c.name == "jsjehjs";
    if (required) label->setStyleSheet("color:red;");
    QWidget* control = nullptr;
    if (c.kind == ledger::ControlKind::kEdit) {
      auto* edit = new QLineEdit(pnl_Main);
      if (c.max_length > 0) edit->setMaxLength(c.max_length);
      if (c.numeric) edit->installEventFilter(this);
      control = edit;
    } else if (c.kind == ledger::ControlKind::kCombo) {
      auto* combo = new QComboBox(pnl_Main);
      combo->setMinimumWidth(260);
      connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { ComboChanged(combo); });
      control = combo;
    } else {
      control = DatePicker(pnl_Main, name);
    }
    control->setObjectName(name);
    label->setBuddy(control);
    control->setAccessibleName(Q(c.caption));
    const int row = at / 2;
    const int col = (at % 2) * 3;
    grid->addWidget(label, row, col, Qt::AlignRight);
    if (c.checkable) {
      sjjsrq_box = new QCheckBox(pnl_Main);
      sjjsrq_box->setObjectName(name + "_box");
      sjjsrq_box->setAccessibleName(Q(c.caption));
      auto* pair = new QHBoxLayout;
      pair->addWidget(sjjsrq_box);
      pair->addWidget(control, 1);
      grid->addLayout(pair, row, col + 1);
      connect(sjjsrq_box, &QCheckBox::clicked, this, &TfrmYhsTz::sjjsrqClick);
    } else {
      grid->addWidget(control, row, col + 1);
    }
    if (!c.visible) {
      label->hide();
      control->hide();
      control->setEnabled(false);
    }
    ++at;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  grid->setColumnMinimumWidth(2, 30);
  column->addWidget(pnl_Main);
  cbb_list = new QComboBox(page_new);
  cbb_list->setObjectName("cbb_list");
  cbb_list->hide();
  column->addWidget(Notice(page_new, "lbl_notice", ledger::kEntryNotice, "blue"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  bt_save = Button(page_new, "bt_save", "确 定");
  bt_close = Button(page_new, "bt_close", "取 消");
  buttons->addWidget(bt_save);
  buttons->addWidget(bt_close);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
  connect(bt_save, &QPushButton::clicked, this, &TfrmYhsTz::bt_saveClick);
  connect(bt_close, &QPushButton::clicked, this, &TfrmYhsTz::bt_closeClick);
  auto* zszm = findChild<QComboBox*>("zszm_dm");
  zszm->installEventFilter(this);
  connect(findChild<QComboBox*>("zspm_dm"), &QComboBox::activated, this,
          [zszm] { zszm->setCurrentIndex(-1); });
  findChild<QLineEdit*>("jsjehjs")->installEventFilter(this);
}

void TfrmYhsTz::BuildManagementPage() {
  page_mng = new QWidget(this);
  page_mng->setObjectName("page_mng");
  auto* column = new QVBoxLayout(page_mng);
  auto* top = new QHBoxLayout;
  dt_mng_1_box = Box(page_mng, "dt_mng_1_box", "日期起：");
  dt_mng_1 = DatePicker(page_mng, "dt_mng_1");
  dt_mng_2_box = Box(page_mng, "dt_mng_2_box", "日期止：");
  dt_mng_2 = DatePicker(page_mng, "dt_mng_2");
  for (QWidget* w : std::initializer_list<QWidget*>{dt_mng_1_box, dt_mng_1, dt_mng_2_box, dt_mng_2})
    top->addWidget(w);
  dt_mng_1->setAccessibleName(QString::fromUtf8("日期起"));
  dt_mng_2->setAccessibleName(QString::fromUtf8("日期止"));
  rcb_wsb = Box(page_mng, "rcb_wsb", "未申报");
  rcb_ysb = Box(page_mng, "rcb_ysb", "已申报");
  rcb_yrd = Box(page_mng, "rcb_yrd", "已认定税目");
  rcb_wrd = Box(page_mng, "rcb_wrd", "未认定税目");
  for (QCheckBox* box : {rcb_wsb, rcb_ysb, rcb_yrd, rcb_wrd}) {
    top->addWidget(box);
    connect(box, &QCheckBox::clicked, this, &TfrmYhsTz::rcb_wsbClick);
  }
  top->addStretch(1);
  column->addLayout(top);
  auto* buttons = new QHBoxLayout;
  bt_search = Button(page_mng, "bt_search", "查 询");
  bt_del = Button(page_mng, "bt_del", "删除已选台账");
  bt_mb = Button(page_mng, "bt_mb", "模板下载");
  bt_out = Button(page_mng, "bt_out", "导 出");
  bt_in = Button(page_mng, "bt_in", "导 入");
  bt_aqsb = Button(page_mng, "bt_aqsb", "按期申报");
  bt_acsb = Button(page_mng, "bt_acsb", "按次申报");
  bt_import = Button(page_mng, "bt_import", "保存导入数据");
  bt_import->hide();
  for (QPushButton* b : {bt_search, bt_del, bt_mb, bt_out, bt_in, bt_aqsb, bt_acsb})
    buttons->addWidget(b);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addWidget(
      Notice(page_mng, "lbl_notice_red",
             "2022年7月1日新印花法实施后，按次申报的纳税人，应该当自纳税义务发生之日"
             "（合同签订日期）起十五日内申报缴纳税款，否则会逾期申报产生滞纳金，请注意！",
             "red"));
  column->addWidget(Notice(page_mng, "lbl_notice_blue",
                           "右键点击下面台账信息，可复制并快速新增台账信息", "blue"));
  lbl_ts = Notice(page_mng, "lbl_ts", "", "red");
  lbl_fsts = Notice(page_mng, "lbl_fsts", "", "red");
  column->addWidget(lbl_ts);
  column->addWidget(lbl_fsts);
  rcb_checkall = Box(page_mng, "rcb_checkall", "全选");
  column->addWidget(rcb_checkall);
  connect(rcb_checkall, &QCheckBox::clicked, this, &TfrmYhsTz::rcb_checkallClick);

  grid_ = new GridView(page_mng);
  grid_->setObjectName("DBGridEh1");
  grid_->setAccessibleName(QString::fromUtf8("印花税台账"));
  grid_->SetTable(&book_.table);
  column->addWidget(grid_, 1);
  pop_grid = new QMenu(this);
  N1 = pop_grid->addAction(QString::fromUtf8("复制当前台账信息以快速新增"));
  N1->setObjectName("N1");
  grid_->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    pop_grid->popup(grid_->View()->viewport()->mapToGlobal(at));
  });
  connect(N1, &QAction::triggered, this, &TfrmYhsTz::CopyRowToEntry);
  connect(grid_, &GridView::TitleBtnClick, this, &TfrmYhsTz::DBGridEh1TitleBtnClick);

  connect(bt_search, &QPushButton::clicked, this, &TfrmYhsTz::bt_searchClick);
  connect(bt_del, &QPushButton::clicked, this, &TfrmYhsTz::bt_delClick);
  connect(bt_mb, &QPushButton::clicked, this, &TfrmYhsTz::bt_mbClick);
  connect(bt_out, &QPushButton::clicked, this, &TfrmYhsTz::bt_outClick);
  connect(bt_in, &QPushButton::clicked, this, &TfrmYhsTz::bt_inClick);
  connect(bt_import, &QPushButton::clicked, this, &TfrmYhsTz::bt_importClick);
}

void TfrmYhsTz::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  auto& state = ledger::Ledger();
  state.RecognizedItems = bureau::BuildStampItems("yhslfsycj");
  if (state.LedgerSchema) {
    LoadCodeTables();
    if (pages_->currentWidget() == page_mng) {
      PageChanged();
    } else {
      pages_->setCurrentWidget(page_mng);
    }
    return;
  }
  FirstShow();
}

void TfrmYhsTz::FirstShow() {
  lbl_ts->hide();
  lbl_fsts->hide();
  grid_->SetReadOnly(false);
  grid_->SetInPlaceEditing(false);
  grid_->SetTitleBold(true);
  grid_->SetNavigator(true);
  grid_->SetRecordNumbers(true, 5);
  grid_->SetRowHeight(30);
  grid_->SetFooterVisible(true);
  grid_->SetFooterColors(palette().color(QPalette::Button), Qt::blue, true);
  grid_->SetRowColorHook([](const db::MemTable& table, int row) -> std::optional<QColor> {
    const int field = table.FieldIndex("bzhave");
    if (field < 0 || row < 0 || row >= table.RecordCount()) return std::nullopt;
    if (db::ValueText(table.RecordAt(row)[field]) != "1") return std::nullopt;
    return QColor(kPresentColor);
  });
  LoadSchemaAndLists();
  pages_->tabBar()->hide();
  const ledger::QuarterRange quarter = ledger::ComputeDefaultQuarter(base::Today());
  ledger::Ledger().QuarterStart = quarter.start;
  ledger::Ledger().QuarterEnd = quarter.end;
  dt_mng_1->setMinimumDate(kEarliestDate);
  dt_mng_2->setMinimumDate(kEarliestDate);
  if (pages_->currentWidget() == page_mng) {
    PageChanged();
  } else {
    pages_->setCurrentWidget(page_mng);
  }
}

void TfrmYhsTz::LoadSchemaAndLists() {
  base::Json document;
  std::string error;
  if (ledger::LoadLedgerSchema(bureau::AppDir() / "DS" / "SchemaManager.json", &document, &error)) {
    ledger::Ledger().LedgerSchema = std::move(document);
  } else {
    ledger::Ledger().LedgerSchema.reset();
    base::ShowMsg(RefOf(this), "模块初始化出错！" + error);
  }
  Control<QDateEdit>("ynspzsllsrq")->setDate(QDate::currentDate());
  Control<QDateEdit>("sjjsrq")->setDate(QDate::currentDate());
  sjjsrq_box->setChecked(false);
  if (!LoadCodeTables()) return;
  const auto& state = ledger::Ledger();
  cbb_list->clear();
  for (const std::string& item : ledger::TransferSubItemList(state.SubItems))
    cbb_list->addItem(Q(item));
  FillCombo(Control<QComboBox>("zspm_dm"), state.StampItems);
  FillCombo(Control<QComboBox>("ssjmxz_dm"), ledger::ReliefOptions(state.Reliefs));
}

std::vector<std::string> TfrmYhsTz::Authorities() const {
  std::vector<std::string> chain = bureau::Session().OrgChain();
  if (chain.empty() && !bureau::Session().Enterprise().swjgdm.empty())
    chain.push_back(bureau::Session().Enterprise().swjgdm);
  return chain;
}

bool TfrmYhsTz::LoadCodeTables() {
  return ledger::LoadCodeTables(
      {bureau::Session().Enterprise().djxh, Authorities(), base::Today().year}, &ledger::Ledger());
}

void TfrmYhsTz::PageChanged() {
  if (pages_->currentWidget() == page_new) {
    lbl_info->setText(QString::fromUtf8("新增印花税台账 "));
    if (clear_on_entry_) bt_closeClick();
    clear_on_entry_ = false;
  } else if (pages_->currentWidget() == page_mng) {
    lbl_info->setText(QString::fromUtf8("印花税台账数据管理 "));
    BuildGrid();
    SetButtonState(bt_import, false);
    SetButtonState(bt_out, false);
    dt_mng_1->setDate(DateOf(ledger::Ledger().QuarterStart));
    dt_mng_2->setDate(DateOf(ledger::Ledger().QuarterEnd));
  }
}

void TfrmYhsTz::BuildGrid() {
  const auto& state = ledger::Ledger();
  const base::Json* entry =
      state.LedgerSchema ? ledger::LedgerSchemaEntry(*state.LedgerSchema) : nullptr;
  std::string error;
  const auto authorities = Authorities();
  grid_->SetTable(nullptr);
  ledger::BuildLedgerGrid(
      entry, state,
      [&](std::vector<ledger::SubItem>* items) {
        return ledger::ReloadSubItems(authorities, items);
      },
      &book_.grid, &error);
  ledger::ApplyLedgerGrid(book_.grid, &book_.table);
  grid_->SetTable(&book_.table);
  std::vector<GridColumn> columns;
  for (const ledger::LedgerColumn& from : book_.grid.columns) {
    GridColumn column;
    column.field = Q(from.schema.field);
    column.caption = Q(from.schema.caption);
    if (from.schema.width) column.width = *from.schema.width;
    column.footer = from.schema.footer;
    column.footer_format = Q(from.schema.footer_format);
    if (from.schema.footer == db::FooterKind::kText)
      column.footer_text = Q(from.schema.footer_value);
    for (const std::string& key : from.schema.key_list) column.key_list << Q(key);
    for (const std::string& pick : from.schema.pick_list) column.pick_list << Q(pick);
    column.display_format = Q(from.display_format);
    column.alignment = Qt::AlignCenter;
    columns.push_back(std::move(column));
  }
  grid_->SetColumns(std::move(columns));
  grid_->SetFrozenColumns(book_.grid.frozen_columns);
}

void TfrmYhsTz::SetButtonState(QPushButton* button, bool on) {
  button->setEnabled(on);
  const QColor color(on ? kOnColor : kOffColor);
  button->setStyleSheet(QString("background-color:%1;").arg(color.name()));
}

void TfrmYhsTz::btn_newClick() {
  clear_on_entry_ = true;
  if (pages_->currentWidget() == page_new) {
    PageChanged();
  } else {
    pages_->setCurrentWidget(page_new);
  }
}

void TfrmYhsTz::btn_mngClick() {
  if (pages_->currentWidget() == page_mng) {
    PageChanged();
  } else {
    pages_->setCurrentWidget(page_mng);
  }
}

void TfrmYhsTz::lbl_infoClick() { grid_->ClearFilters(); }

bool TfrmYhsTz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbl_info && event->type() == QEvent::MouseButtonRelease) {
    lbl_infoClick();
    return true;
  }
  auto* zszm = Control<QComboBox>("zszm_dm");
  if (watched == zszm && event->type() == QEvent::FocusIn) zszm_dmEnter();
  if (watched == Control("jsjehjs") && event->type() == QEvent::FocusOut) jsjehjsExit();
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit != nullptr && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    char32_t code = 0;
    if (key->matches(QKeySequence::Copy)) {
      code = 3;
    } else if (key->matches(QKeySequence::Paste)) {
      code = 22;
    } else if (key->key() == Qt::Key_Backspace) {
      code = 8;
    } else if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
      code = key->text().toUcs4().value(0);
    }
    if (code == 0) return QWidget::eventFilter(watched, event);  // no character: moves, deletes
    const ledger::KeyVerdict verdict =
        ledger::AmountKeyAllowed(Std(edit->text()), edit->cursorPosition(), code);
    if (verdict == ledger::KeyVerdict::kBeep) QApplication::beep();
    if (verdict != ledger::KeyVerdict::kAccept) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmYhsTz::FillCombo(QComboBox* combo, const std::vector<ledger::CodeOption>& options) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const ledger::CodeOption& option : options) combo->addItem(Q(option.text), Q(option.code));
  combo->setCurrentIndex(-1);
}

void TfrmYhsTz::SelectCode(QComboBox* combo, const std::string& code) {
  combo->setCurrentIndex(code.empty() ? -1 : combo->findData(Q(code)));
}

void TfrmYhsTz::ComboChanged(QComboBox* combo) {
  combo->setToolTip(combo->currentIndex() < 0
                        ? QString()
                        : combo->currentData().toString() + " " + combo->currentText());
}

ledger::EntryForm TfrmYhsTz::ReadEntryForm() const {
  ledger::EntryForm form = ledger::NewEntryForm(Today());
  for (ledger::EntryControl& c : form.controls) {
    QWidget* w = Control(Q(c.name));
    c.visible = !w->isHidden();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      c.value = Std(edit->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      c.value = combo->currentIndex() < 0 ? std::string() : Std(combo->currentData().toString());
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
      c.value = Std(date->date().toString(kDateFormat));
    }
    if (c.checkable) c.checked = sjjsrq_box->isChecked();
  }
  return form;
}

void TfrmYhsTz::WriteEntryForm(const ledger::EntryForm& form) {
  for (const ledger::EntryControl& c : form.controls) {
    QWidget* w = Control(Q(c.name));
    if (w->isHidden()) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setText(Q(c.value));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (c.name == "zszm_dm") zszm_dmEnter();
      SelectCode(combo, c.value);
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
      date->setDate(DateOf(c.value));
    }
    if (c.checkable) sjjsrq_box->setChecked(c.checked);
  }
}

void TfrmYhsTz::bt_saveClick() {
  const ledger::EntryForm form = ReadEntryForm();
  if (const auto failed = ledger::CheckEntry(form)) {
    if (!failed->focus.empty()) Control(Q(failed->focus))->setFocus();
    base::ShowMsg(RefOf(this), failed->message);
    return;
  }
  const auto& e = bureau::Session().Enterprise();
  const std::string now = base::FormatDate(base::LocalNow(), "yyyy-mm-dd hh:nn:ss");
  if (!ledger::SaveEntry(form, e.djxh, e.shxydm, now, db::qryMain())) return;
  base::ShowMsg(RefOf(this), "保存成功！");
  bt_closeClick();
}

void TfrmYhsTz::bt_closeClick() {
  ledger::EntryForm form = ReadEntryForm();
  ledger::ResetEntryForm(&form, Today());
  WriteEntryForm(form);
}

void TfrmYhsTz::zszm_dmEnter() {
  auto* zspm = Control<QComboBox>("zspm_dm");
  const std::string item =
      zspm->currentIndex() < 0 ? std::string() : Std(zspm->currentData().toString());
  FillCombo(Control<QComboBox>("zszm_dm"), ledger::SubItemChoices(ledger::Ledger(), item));
}

void TfrmYhsTz::jsjehjsExit() {
  ledger::EntryForm form = ReadEntryForm();
  ledger::CopyAmountToCounterparty(&form);
  Control<QLineEdit>("dfslrsjje")->setText(Q(form.Value("dfslrsjje")));
}

void TfrmYhsTz::sjjsrqClick() {
  ledger::EntryForm form = ReadEntryForm();
  ledger::SettlementClicked(&form);
  Control<QDateEdit>("sjjsrq")->setDate(DateOf(form.Value("sjjsrq")));
  Control<QLineEdit>("sjjsje")->setText(Q(form.Value("sjjsje")));
}

void TfrmYhsTz::CopyRowToEntry() {
  if (book_.table.RecNo() < 0) return;
  clear_on_entry_ = false;
  if (pages_->currentWidget() == page_new) {
    PageChanged();
  } else {
    pages_->setCurrentWidget(page_new);
  }
  ledger::EntryForm form = ReadEntryForm();
  ledger::CopyRowToEntry(book_.table, ledger::Ledger(), &form);
  // The 税目 goes first so that the 子目 list is refilled for it.
  SelectCode(Control<QComboBox>("zspm_dm"), form.Value("zspm_dm"));
  WriteEntryForm(form);
}

ledger::LedgerCriteria TfrmYhsTz::Criteria() const {
  ledger::LedgerCriteria c;
  c.wsb = rcb_wsb->isChecked();
  c.ysb = rcb_ysb->isChecked();
  c.yrd = rcb_yrd->isChecked();
  c.wrd = rcb_wrd->isChecked();
  if (dt_mng_1_box->isChecked()) c.date_from = Std(dt_mng_1->date().toString(kDateFormat));
  if (dt_mng_2_box->isChecked()) c.date_to = Std(dt_mng_2->date().toString(kDateFormat));
  return c;
}

void TfrmYhsTz::Post(std::function<void()> job) {
  QPointer<TfrmYhsTz> self(this);
  base::Ui().PostToMain([self, job = std::move(job)] {
    if (self) job();
  });
}

void TfrmYhsTz::bt_searchClick() {
  Post([this] {
    rcb_checkall->setChecked(false);
    ledger::SelectAll(false, &ledger::Ledger(), &book_.table);
    SetButtonState(bt_import, false);
    ledger::QueryLedger(Criteria(), bureau::Session().Enterprise().djxh, ledger::Ledger(),
                        db::qryMain(), &book_.table);
    SetButtonState(bt_out, true);
  });
}

void TfrmYhsTz::rcb_wsbClick() {
  ledger::ApplySelectionRules(Criteria(), ledger::Ledger(), &book_.table);
}

void TfrmYhsTz::rcb_checkallClick() {
  ledger::SelectAll(rcb_checkall->isChecked(), &ledger::Ledger(), &book_.table);
}

void TfrmYhsTz::DBGridEh1TitleBtnClick(int column) {
  if (column < 0 || column >= grid_->ColumnCount() ||
      grid_->Columns()[column].field.compare("bz", Qt::CaseInsensitive) != 0)
    return;
  rcb_checkall->setChecked(ledger::ToggleSelectAll(&ledger::Ledger(), &book_.table));
}

void TfrmYhsTz::bt_delClick() { ledger::DeleteTicked(db::qryMain(), &book_.table); }

void TfrmYhsTz::bt_mbClick() {
  const std::filesystem::path folder = base::Ui().BrowseForFolder(RefOf(this), "请选择路径", {});
  if (folder.empty()) return;
  ledger::DownloadTemplate(bureau::AppDir() / "template" / std::string(ledger::kLedgerTemplateName),
                           folder);
}

void TfrmYhsTz::bt_outClick() {
  Post([this] {
    const std::filesystem::path folder = base::Ui().BrowseForFolder(RefOf(this), "请选择路径", {});
    if (folder.empty()) return;
    ledger::ExportLedger(book_,
                         bureau::AppDir() / "template" / std::string(ledger::kLedgerTemplateName),
                         platform::PerUserDir(), folder, bureau::Session().Enterprise().shxydm);
  });
}

void TfrmYhsTz::bt_inClick() {
  Post([this] {
    base::FileDialogRequest request;
    request.filter = "印花税台账|*.xlsx";
    const std::filesystem::path file = base::Ui().ChooseOpenFile(RefOf(this), request);
    if (file.empty()) return;
    ledger::ImportOutcome outcome;
    const bool read = ledger::ImportLedger(PathOf(QPath(file).trimmed()),
                                           {bureau::Session().Enterprise().shxydm, Authorities()},
                                           &book_, &outcome);
    SetButtonState(bt_import, true);
    SetButtonState(bt_out, false);
    if (read) bt_import->click();
  });
}

void TfrmYhsTz::bt_importClick() {
  Post([this] {
    const auto& e = bureau::Session().Enterprise();
    ledger::SaveImportedRows(&book_, e.djxh, e.shxydm,
                             base::FormatDate(base::LocalNow(), "yyyy-mm-dd hh:nn:ss"));
    SetButtonState(bt_import, false);
  });
}

}  // namespace mbtq::gui
