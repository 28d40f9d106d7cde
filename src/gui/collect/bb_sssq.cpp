/*
 * Builds the period dialog for a new report: year and month spin boxes preset from the clock's
 * proposed period, with OK and Cancel buttons. OK reads both boxes, formats the period and posts
 * it to the current window with the period-chosen notice code before accepting. Cancel only
 * rejects.
 */
#include "gui/collect/bb_sssq.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/base/notice_code.h"
#include "core/collect/report_period.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"

namespace mbtq::gui {
namespace {

constexpr char kExplanation[] =
    "请您确认要新增报表的所属区间，格式YYYYMM（年月）。\r\n所属区间概念上类似财务上的会计区间。";

}  // namespace

// Every text is Acceptable, so typing is never blocked; the value is bounded only when read, in
// valueFromText.
QValidator::State BoundedSpinBox::validate(QString&, int&) const { return QValidator::Acceptable; }

// Passes the box's own minimum and maximum, so the value read stays within the range set in the
// constructor.
int BoundedSpinBox::valueFromText(const QString& text) const {
  return collect::BoundedSpinValue(text.toStdString(), minimum(), maximum());
}

TfrmBB_SSSQ::TfrmBB_SSSQ(QWidget* parent, const base::Clock& clock) : QDialog(parent) {
  setObjectName("frmBB_SSSQ");
  setWindowTitle(QString::fromUtf8("新增报表"));
  resize(440, 150);
  auto* root = new QVBoxLayout(this);
  // The explanation is stored with CRLF; the label gets plain LF line breaks.
  Label1 = new QLabel(QString::fromUtf8(kExplanation).replace("\r\n", "\n"), this);
  Label1->setObjectName("Label1");
  root->addWidget(Label1);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QString::fromUtf8("所属区间："), this));
  year_ = new BoundedSpinBox(this);
  year_->setObjectName("edt_year");
  year_->setAccessibleName(QString::fromUtf8("年"));
  year_->setRange(collect::kFirstYear, collect::kLastYear);
  row->addWidget(year_);
  row->addWidget(new QLabel(QString::fromUtf8("年"), this));
  month_ = new BoundedSpinBox(this);
  month_->setObjectName("edt_mon");
  month_->setAccessibleName(QString::fromUtf8("月"));
  month_->setRange(1, 12);
  row->addWidget(month_);
  row->addWidget(new QLabel(QString::fromUtf8("月"), this));
  row->addStretch(1);
  root->addLayout(row);
  // Set after the ranges, so setValue keeps the proposed year and month inside them.
  const collect::YearMonth proposed = collect::ProposedPeriod(clock);
  year_->setValue(proposed.year);
  month_->setValue(proposed.month);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new QPushButton(QString::fromUtf8("确定"), this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button2 = new QPushButton(QString::fromUtf8("取消"), this);
  Button2->setObjectName("Button2");
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  root->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &TfrmBB_SSSQ::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The filter text is ignored; the dialog needs nothing from it.
bool TfrmBB_SSSQ::SetInfo(const QString&) { return true; }

void TfrmBB_SSSQ::Button1Click() {
  // Commits text typed but not yet interpreted, so value() reflects what is shown.
  year_->interpretText();
  month_->interpretText();
  // The notice goes to the current window rather than the parent, before accept closes the dialog.
  NotifyWindow(CurrentWindow(), Q(collect::PeriodText(year_->value(), month_->value())),
               base::NoticeCode::kPeriodChosen);
  accept();
}

}  // namespace mbtq::gui
