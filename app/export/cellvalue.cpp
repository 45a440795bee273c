#include "cellvalue.h"

#include <QDateTime>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace {
const qint64 excelEpochJulianDay = QDate(1899, 12, 30).toJulianDay();
const qint64 firstMarch1900JulianDay = QDate(1900, 3, 1).toJulianDay();

// Excel's serial for a day: days since 1899-12-30, one less before 1900-03-01
// because Excel counts a 29 February 1900. Days before 1900 have no serial.
bool dateSerial(const QDate &date, double &serial)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return false;
    const qint64 day = date.toJulianDay();
    serial = double(day - excelEpochJulianDay - (day < firstMarch1900JulianDay ? 1 : 0));
    return true;
}

double timeFraction(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

// Reads up to maxDigits decimal digits at pos.
bool digits(const QString &text, int &pos, int minDigits, int maxDigits, int &value)
{
    value = 0;
    int count = 0;
    while (pos < text.size() && count < maxDigits && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
        value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
        ++count;
    }
    return count >= minDigits;
}

bool expect(const QString &text, int &pos, char c)
{
    if (pos < text.size() && text.at(pos) == QLatin1Char(c)) {
        ++pos;
        return true;
    }
    return false;
}

// Dates as the program and most users write them: "yyyy-M-d" or "yyyy/M/d",
// optionally followed by " h:mm", " h:mm:ss" or " h:mm:ss.zzz" (or 'T').
bool parseDateTime(const QString &text, double &serial)
{
    int pos = 0;
    int year, month, day;
    if (!digits(text, pos, 4, 4, year))
        return false;
    const char separator = pos < text.size() && text.at(pos) == QLatin1Char('/') ? '/' : '-';
    if (!expect(text, pos, separator) || !digits(text, pos, 1, 2, month) || !expect(text, pos, separator)
        || !digits(text, pos, 1, 2, day))
        return false;
    if (!dateSerial(QDate(year, month, day), serial))
        return false;
    if (pos == text.size())
        return true;
    if (!expect(text, pos, ' ') && !expect(text, pos, 'T'))
        return false;
    int hour, minute, second = 0, msec = 0;
    if (!digits(text, pos, 1, 2, hour) || !expect(text, pos, ':') || !digits(text, pos, 2, 2, minute))
        return false;
    if (expect(text, pos, ':')) {
        if (!digits(text, pos, 2, 2, second))
            return false;
        if (expect(text, pos, '.')) {
            const int from = pos;
            if (!digits(text, pos, 1, 3, msec))
                return false;
            for (int k = pos - from; k < 3; ++k)
                msec *= 10;
        }
    }
    const QTime time(hour, minute, second, msec);
    if (pos != text.size() || !time.isValid())
        return false;
    serial += timeFraction(time);
    return true;
}

bool parseNumber(const QString &text, double &number)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QChar first = trimmed.at(0);
    if (!first.isDigit() && first != QLatin1Char('-') && first != QLatin1Char('+') && first != QLatin1Char('.'))
        return false;
    bool ok = false;
    number = QLocale::c().toDouble(trimmed, &ok);
    return ok && std::isfinite(number);
}
} // namespace

CellValue CellValue::fromAssigned(const QVariant &value, const QString &numberFormat)
{
    CellValue cell;
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return cell;
    case QMetaType::Bool:
        cell.kind = Kind::Boolean;
        cell.number = value.toBool() ? 1.0 : 0.0;
        return cell;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        cell.number = value.toDouble();
        if (!std::isfinite(cell.number))
            break;
        cell.kind = Kind::Number;
        return cell;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateSerial(dateTime.date(), cell.number))
            break;
        cell.number += timeFraction(dateTime.time());
        cell.kind = Kind::Number;
        cell.isDate = true;
        return cell;
    }
    default:
        break;
    }
    cell.text = value.toString();
    cell.kind = Kind::Text;
    if (numberFormat == QLatin1String("@"))
        return cell;
    if (parseDateTime(cell.text, cell.number)) {
        cell.kind = Kind::Number;
        cell.isDate = true;
    } else if (parseNumber(cell.text, cell.number)) {
        cell.kind = Kind::Number;
    }
    if (cell.kind == Kind::Number)
        cell.text.clear();
    return cell;
}

QVariant CellValue::toVariant() const
{
    switch (kind) {
    case Kind::Empty:
        return QVariant();
    case Kind::Boolean:
        return QVariant(number != 0.0);
    case Kind::Text:
        return QVariant(text);
    case Kind::Number:
        break;
    }
    if (!isDate)
        return QVariant(number);
    const double days = std::floor(number);
    const qint64 day = qint64(days) + excelEpochJulianDay + (days < 61 ? 1 : 0);
    const int msecs = int(std::llround((number - days) * 86400000.0));
    return QVariant(QDateTime(QDate::fromJulianDay(day), QTime(0, 0)).addMSecs(msecs));
}
