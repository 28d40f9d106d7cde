// DATE, YEAR, MONTH, DAY, TODAY on the serial days of the 1900 date system.
#include <cmath>

#include "core/sheet/format/number_format.h"
#include "core/sheet/formula/formula_function_families.h"

namespace mbtq::sheet {
namespace {

constexpr double kLastSerial = 2958465;  // 9999-12-31

// Months and days beyond their range carry over, as in Excel: DATE(2024,13,1) is 2025-01-01
// and DATE(2024,3,0) the last day of February. Years 0..1899 count from 1900.
Operand Date(CallArgs& args) {
  double y = 0;
  double m = 0;
  double d = 0;
  Operand error;
  if (!NumberArg(args, 0, &y, &error) || !NumberArg(args, 1, &m, &error) ||
      !NumberArg(args, 2, &d, &error)) {
    return error;
  }
  // Fractions are dropped toward zero, so DATE(2024.9,1.5,1) is 2024-01-01.
  y = std::trunc(y);
  m = std::trunc(m);
  d = std::trunc(d);
  // This bounds the inputs before any arithmetic or int cast; the finer limits follow once months
  // have carried into years.
  if (y < 0 || y >= 10000 || std::fabs(m) > 1e6 || std::fabs(d) > 1e8) {
    return ErrorValue(kErrorNum);
  }
  if (y < 1900) y += 1900;
  const double month0 = m - 1;
  // A negative month borrows years: DATE(2024,-1,1) has month0 -2 and floor(-2/12) -1, giving year
  // 2023 and month -2+12+1 = 11.
  const double year = y + std::floor(month0 / 12);
  const double month = month0 - std::floor(month0 / 12) * 12 + 1;
  // A carry can leave the range: DATE(1900,0,1) carries into 1899 and is #NUM!.
  if (year < 1900 || year > 9999) return ErrorValue(kErrorNum);
  base::CivilDate first{static_cast<int>(year), static_cast<int>(month), 1};
  const double serial = DateToSerial(first) + d - 1;
  // Days are added after the month is fixed, so a large or negative day can still push the serial
  // out of range.
  if (serial < 0 || serial > kLastSerial) return ErrorValue(kErrorNum);
  return CellValue::Number(serial);
}

enum class Part { kYear, kMonth, kDay };

template <Part kPart>
Operand DatePart(CallArgs& args) {
  double serial = 0;
  Operand error;
  if (!NumberArg(args, 0, &serial, &error)) return error;
  base::CivilDate date;
  // A serial that SerialToDate rejects gives #NUM!.
  if (!SerialToDate(serial, &date)) return ErrorValue(kErrorNum);
  const int part = kPart == Part::kYear ? date.year : kPart == Part::kMonth ? date.month : date.day;
  return CellValue::Number(part);
}

Operand Today(CallArgs& args) {
  base::CivilDate today = args.evaluator().Today();
  return CellValue::Number(DateToSerial(base::CivilDate{today.year, today.month, today.day}));
}

const FunctionInfo kFunctions[] = {
    {"DATE", 3, 3, Date},
    {"YEAR", 1, 1, DatePart<Part::kYear>},
    {"MONTH", 1, 1, DatePart<Part::kMonth>},
    {"DAY", 1, 1, DatePart<Part::kDay>},
    {"TODAY", 0, 0, Today, true},
};

}  // namespace

std::span<const FunctionInfo> DateFunctions() { return kFunctions; }

}  // namespace mbtq::sheet
