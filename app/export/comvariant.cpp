#include "comvariant.h"

#include <QDateTime>

#include <oleauto.h>

#include <cmath>
#include <limits>

namespace {
const QDate oleEpoch(1899, 12, 30);
const qint64 msecsPerDay = 86400000;
// VT_DATE's range: 1 January 100 to 31 December 9999.
const double firstOleDay = -657434;
const double lastOleDay = 2958466;

// Days since 30 December 1899, with the time of day as the fraction. Before
// that day the whole days count down while the fraction still counts up the
// time of day: -1.25 is 29 December 1899, 06:00.
std::optional<double> toOleDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return std::nullopt;
    const double days = double(oleEpoch.daysTo(dateTime.date()));
    const double time = dateTime.time().msecsSinceStartOfDay() / double(msecsPerDay);
    const double date = days >= 0 ? days + time : days - time;
    if (date <= firstOleDay - 1 || date >= lastOleDay)
        return std::nullopt;
    return date;
}

QVariant fromOleDate(double date)
{
    if (!std::isfinite(date) || date <= firstOleDay - 1 || date >= lastOleDay)
        return QVariant();
    double days = 0;
    const double fraction = std::modf(date, &days);
    qint64 msecs = qRound64(std::abs(fraction) * msecsPerDay);
    if (msecs >= msecsPerDay) { // rounded up to midnight
        days += 1;
        msecs -= msecsPerDay;
    }
    return QDateTime(oleEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

// Holds a SAFEARRAY's lock for a scope.
class ArrayLock
{
public:
    explicit ArrayLock(SAFEARRAY *array)
        : array(array)
        , locked(SUCCEEDED(SafeArrayLock(array)))
    {
    }
    ~ArrayLock()
    {
        if (locked)
            SafeArrayUnlock(array);
    }
    ArrayLock(const ArrayLock &) = delete;
    ArrayLock &operator=(const ArrayLock &) = delete;

    bool isLocked() const { return locked; }

private:
    SAFEARRAY *array;
    bool locked;
};

bool isRowList(const QVariantList &list)
{
    if (list.isEmpty())
        return false;
    for (const QVariant &item : list) {
        if (item.userType() != QMetaType::QVariantList)
            return false;
    }
    return true;
}

// Converts each cell and moves it into the array at its index (row first,
// as SafeArrayCreate was given the bounds).
std::optional<ComVariant> arrayOf(const QVariantList &list)
{
    const bool rows = isRowList(list);
    SAFEARRAYBOUND bounds[2] = {};
    bounds[0].cElements = ULONG(list.size());
    if (rows) {
        for (const QVariant &row : list)
            bounds[1].cElements = std::max(bounds[1].cElements, ULONG(row.toList().size()));
    }
    ComVariant array;
    SAFEARRAY *cells = SafeArrayCreate(VT_VARIANT, rows ? 2 : 1, bounds);
    if (!cells)
        return std::nullopt;
    array.get()->vt = VT_ARRAY | VT_VARIANT;
    array.get()->parray = cells;

    ArrayLock lock(cells);
    if (!lock.isLocked())
        return std::nullopt;
    const auto place = [cells](LONG *index, const QVariant &value) {
        std::optional<ComVariant> cell = ComVariant::fromQVariant(value);
        void *slot = nullptr;
        if (!cell || FAILED(SafeArrayPtrOfIndex(cells, index, &slot)))
            return false;
        VariantClear(static_cast<VARIANT *>(slot));
        *static_cast<VARIANT *>(slot) = *cell->get();
        VariantInit(cell->get()); // now owned by the array
        return true;
    };
    for (LONG r = 0; r < LONG(list.size()); ++r) {
        if (!rows) {
            LONG index[1] = {r};
            if (!place(index, list.at(r)))
                return std::nullopt;
            continue;
        }
        const QVariantList row = list.at(r).toList();
        for (LONG c = 0; c < LONG(row.size()); ++c) {
            LONG index[2] = {r, c};
            if (!place(index, row.at(c)))
                return std::nullopt;
        }
    }
    return array;
}

QVariant listOf(SAFEARRAY *array)
{
    const UINT dimensions = SafeArrayGetDim(array);
    if (dimensions < 1 || dimensions > 2)
        return QVariant();
    LONG lower[2] = {0, 0};
    LONG upper[2] = {-1, -1};
    for (UINT d = 0; d < dimensions; ++d) {
        if (FAILED(SafeArrayGetLBound(array, d + 1, &lower[d])) || FAILED(SafeArrayGetUBound(array, d + 1, &upper[d])))
            return QVariant();
    }
    const auto element = [array](LONG *index) {
        ComVariant cell;
        return SUCCEEDED(SafeArrayGetElement(array, index, cell.get())) ? cell.toQVariant() : QVariant();
    };
    QVariantList list;
    for (LONG r = lower[0]; r <= upper[0]; ++r) {
        if (dimensions == 1) {
            LONG index[1] = {r};
            list.append(element(index));
            continue;
        }
        QVariantList row;
        for (LONG c = lower[1]; c <= upper[1]; ++c) {
            LONG index[2] = {r, c};
            row.append(element(index));
        }
        list.append(QVariant(row));
    }
    return list;
}

// A number of another type, changed to vt.
std::optional<ComVariant> changed(const VARIANT &value, VARTYPE vt)
{
    ComVariant result;
    // Reads its source only; mingw-w64 declares it without const.
    if (FAILED(VariantChangeType(result.get(), const_cast<VARIANT *>(&value), 0, vt)))
        return std::nullopt;
    return result;
}
} // namespace

ComVariant::ComVariant()
{
    VariantInit(&value);
}

ComVariant::~ComVariant()
{
    VariantClear(&value);
}

ComVariant::ComVariant(ComVariant &&other) noexcept
{
    other.moveTo(&value);
}

ComVariant &ComVariant::operator=(ComVariant &&other) noexcept
{
    if (this != &other) {
        VariantClear(&value);
        other.moveTo(&value);
    }
    return *this;
}

void ComVariant::moveTo(VARIANT *target)
{
    *target = value;
    VariantInit(&value);
}

std::optional<ComVariant> ComVariant::fromQVariant(const QVariant &value)
{
    ComVariant result;
    VARIANT &v = *result.get();
    switch (value.userType()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Bool:
        v.vt = VT_BOOL;
        v.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool fits = false;
        const qlonglong number = value.toLongLong(&fits);
        fits = fits && value.userType() != QMetaType::ULongLong && number >= std::numeric_limits<LONG>::min()
            && number <= std::numeric_limits<LONG>::max();
        if (fits) {
            v.vt = VT_I4;
            v.lVal = LONG(number);
        } else {
            v.vt = VT_R8;
            v.dblVal = value.toDouble();
        }
        break;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        v.vt = VT_R8;
        v.dblVal = value.toDouble();
        break;
    case QMetaType::QString:
    case QMetaType::QChar: {
        const QString text = value.toString();
        BSTR string = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
        if (!string)
            return std::nullopt;
        v.vt = VT_BSTR;
        v.bstrVal = string;
        break;
    }
    case QMetaType::QDateTime: {
        const std::optional<double> date = toOleDate(value.toDateTime());
        if (!date)
            return std::nullopt;
        v.vt = VT_DATE;
        v.date = *date;
        break;
    }
    case QMetaType::QVariantList:
        return arrayOf(value.toList());
    default:
        return std::nullopt;
    }
    return result;
}

QVariant ComVariant::toQVariant() const
{
    if (value.vt & VT_BYREF) {
        ComVariant direct;
        if (FAILED(VariantCopyInd(direct.get(), const_cast<VARIANT *>(&value))))
            return QVariant();
        return direct.toQVariant();
    }
    if (value.vt == (VT_ARRAY | VT_VARIANT))
        return listOf(value.parray);
    switch (value.vt) {
    case VT_BSTR:
        return QString::fromWCharArray(value.bstrVal, int(SysStringLen(value.bstrVal)));
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE;
    case VT_DATE:
        return fromOleDate(value.date);
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_INT:
        if (const std::optional<ComVariant> number = changed(value, VT_I4))
            return int(number->get()->lVal);
        return QVariant();
    case VT_UI4:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
        if (const std::optional<ComVariant> number = changed(value, VT_R8))
            return number->get()->dblVal;
        return QVariant();
    default:
        return QVariant();
    }
}
