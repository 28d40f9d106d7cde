// The ledger window's widgets: the toolbar, the entry page built from the core's entry form,
// and the management page with the ledger grid.
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "core/base/date_text.h"
#include "core/ledger/entry_form.h"
#include "gui/kit/qt_text.h"
#include "gui/ledger/ledger_widgets.h"
#include "gui/ledger/ledger_window.h"

namespace mbtq::gui {

using ledger_ui::Box;
using ledger_ui::Button;
using ledger_ui::DatePicker;
using ledger_ui::Notice;

// The title label gets the event filter so that clicking it reaches lbl_infoClick.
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
  // Widgets are built from the core form's controls. Each control's name becomes its object name,
  // which the form read, the form write and Control look up.
  const ledger::EntryForm form = ledger::NewEntryForm(base::TodayText());
  int at = 0;
  for (const ledger::EntryControl& c : form.controls) {
    const QString name = Q(c.name);
    auto* label = new QLabel(Q(c.caption), pnl_Main);
    label->setObjectName("lbl_" + name);
    const bool required =
        c.name == "yspzmc" || c.name == "zspm_dm" || c.name == "ynspzsllsrq" || c.name == "jsjehjs";
    // These four controls get red captions.
    if (required) label->setStyleSheet("color:red;");
    QWidget* control = nullptr;
    if (c.kind == ledger::ControlKind::kEdit) {
      auto* edit = new QLineEdit(pnl_Main);
      // A zero or negative max_length leaves the edit unlimited.
      if (c.max_length > 0) edit->setMaxLength(c.max_length);
      // Numeric edits get the amount key filter in eventFilter.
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
    // Two controls per row: index 0 puts label and control in columns 0 and 1 of row 0. Index 1
    // puts them in columns 3 and 4. Index 2 starts row 1, and column 2 is left as a gap.
    const int col = (at % 2) * 3;
    grid->addWidget(label, row, col, Qt::AlignRight);
    // A checkable control shares its cell with sjjsrq_box, which sits in front of it and runs
    // sjjsrqClick when clicked.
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
      // A control that is not visible is also disabled; the form read reports it as hidden, and
      // the form write skips it.
      control->setEnabled(false);
    }
    ++at;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  // Column 2 holds no widgets; its 30-pixel minimum keeps the two pairs apart.
  grid->setColumnMinimumWidth(2, 30);
  column->addWidget(pnl_Main);
  // Created hidden here; BuildSheetPage later moves it onto the sheet page.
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
  // These findChild lookups need the form to contain controls named zszm_dm, zspm_dm and jsjehjs.
  auto* zszm = findChild<QComboBox*>("zszm_dm");
  zszm->installEventFilter(this);
  connect(findChild<QComboBox*>("zspm_dm"), &QComboBox::activated, this,
          [zszm] { zszm->setCurrentIndex(-1); });
  // Watched for its focus-out, which copies the amount to the counterparty field.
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
    // All four status boxes run the same handler.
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
  // Hidden and left out of the button row.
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
  // Both notices start empty.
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
  // The grid shows the ledger's own table, bound by address.
  grid_->SetTable(&book_.table);
  column->addWidget(grid_, 1);
  pop_grid = new QMenu(this);
  N1 = pop_grid->addAction(QString::fromUtf8("复制当前台账信息以快速新增"));
  N1->setObjectName("N1");
  grid_->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The request's position is in viewport coordinates, so it is mapped from the viewport, not
    // from the view.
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

}  // namespace mbtq::gui
