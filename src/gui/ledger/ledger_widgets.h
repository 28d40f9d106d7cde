// Small widget makers and date conversions shared by the ledger window's files.
#pragma once

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "gui/kit/qt_text.h"

namespace mbtq::gui::ledger_ui {

// The one pattern every date here is parsed and shown with, e.g. "2024-03-31"; changing it changes
// picker display, parsing and DateText output together.
inline constexpr char kDateFormat[] = "yyyy-MM-dd";

// QDate::fromString matches the exact pattern, so text in any other layout gives an invalid QDate
// rather than a nearby date.
inline QDate DateOf(const std::string& text) { return QDate::fromString(Q(text), kDateFormat); }
inline std::string DateText(const QDate& date) { return date.toString(kDateFormat).toStdString(); }
inline std::string Std(const QString& text) { return text.toStdString(); }

// The parent owns the new button through Qt's parent-child ownership; the object name lets later
// findChild lookups reach it by name.
inline QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  return button;
}

inline QCheckBox* Box(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(name);
  return box;
}

// Word-wrapped label whose colour string is placed into a style sheet, e.g. "red" gives
// "color:red;".
inline QLabel* Notice(QWidget* parent, const char* name, const char* text, const char* color) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setStyleSheet(QString("color:%1;").arg(color));
  return label;
}

// Starts at today's date, shows it in kDateFormat and lets the date be picked from a calendar
// popup.
inline QDateEdit* DatePicker(QWidget* parent, const QString& name) {
  auto* picker = new QDateEdit(QDate::currentDate(), parent);
  picker->setObjectName(name);
  picker->setDisplayFormat(kDateFormat);
  picker->setCalendarPopup(true);
  return picker;
}

}  // namespace mbtq::gui::ledger_ui
