#include <export/comvariant.h>

#include <QDateTime>
#include <QSize>
#include <QtTest>

#include <oleauto.h>

#include <cmath>

namespace {
VARIANT element(const ComVariant &array, LONG row, LONG column)
{
    VARIANT cell;
    VariantInit(&cell);
    LONG index[2] = {row, column};
    if (FAILED(SafeArrayGetElement(array.get()->parray, index, &cell)))
        cell.vt = VT_ERROR;
    return cell;
}

LONG extent(const ComVariant &array, UINT dimension)
{
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array.get()->parray, dimension, &lower);
    SafeArrayGetUBound(array.get()->parray, dimension, &upper);
    return upper - lower + 1;
}
} // namespace

// QVariant to VARIANT and back for what the export hands to Excel and what
// Excel hands back.
class TestComVariant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scalars_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("back");
        const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
        QTest::newRow("text") << QVariant(QStringLiteral("0012.50 MΩ")) << int(VT_BSTR)
                              << QVariant(QStringLiteral("0012.50 MΩ"));
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << int(VT_BSTR) << QVariant(QStringLiteral(""));
        QTest::newRow("int") << QVariant(-4143) << int(VT_I4) << QVariant(-4143);
        QTest::newRow("64-bit beyond VT_I4") << QVariant(qlonglong(1) << 40) << int(VT_R8)
                                             << QVariant(double(qlonglong(1) << 40));
        QTest::newRow("double") << QVariant(12.5) << int(VT_R8) << QVariant(12.5);
        QTest::newRow("true") << QVariant(true) << int(VT_BOOL) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << int(VT_BOOL) << QVariant(false);
        QTest::newRow("date-time") << QVariant(time) << int(VT_DATE) << QVariant(time);
        QTest::newRow("nothing") << QVariant() << int(VT_EMPTY) << QVariant();
    }

    void scalars()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(QVariant, back);
        const std::optional<ComVariant> converted = ComVariant::fromQVariant(value);
        QVERIFY(converted);
        QCOMPARE(int(converted->get()->vt), type);
        if (type == VT_BOOL) // Automation's true is all bits set
            QCOMPARE(converted->get()->boolVal, value.toBool() ? VARIANT_TRUE : VARIANT_FALSE);
        const QVariant result = converted->toQVariant();
        QCOMPARE(result.userType(), back.userType());
        QCOMPARE(result, back);
    }

    // Days since 30 December 1899 with the time of day as the fraction, which
    // counts up even before that day; the system's own conversion agrees.
    void dates_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<double>("date");
        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("noon of day zero") << QDateTime(QDate(1899, 12, 30), QTime(12, 0)) << 0.5;
        QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
        QTest::newRow("1900") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0;
        QTest::newRow("2024") << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)) << 45293 + 11045 / 86400.0;
        QTest::newRow("last second of 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))
                                             << 2958465 + 86399 / 86400.0;
    }

    void dates()
    {
        QFETCH(QDateTime, time);
        QFETCH(double, date);
        const std::optional<ComVariant> converted = ComVariant::fromQVariant(time);
        QVERIFY(converted);
        QCOMPARE(int(converted->get()->vt), int(VT_DATE));
        QVERIFY2(std::abs(converted->get()->date - date) < 1e-9, qPrintable(QString::number(converted->get()->date, 'f', 12)));
        SYSTEMTIME system = {};
        system.wYear = WORD(time.date().year());
        system.wMonth = WORD(time.date().month());
        system.wDay = WORD(time.date().day());
        system.wHour = WORD(time.time().hour());
        system.wMinute = WORD(time.time().minute());
        system.wSecond = WORD(time.time().second());
        double systemDate = 0;
        QVERIFY(SystemTimeToVariantTime(&system, &systemDate));
        QVERIFY2(std::abs(systemDate - date) < 1e-9, qPrintable(QString::number(systemDate, 'f', 12)));
        QCOMPARE(converted->toQVariant(), QVariant(time));
    }

    // A list of rows is a 2-D array, rows first as Excel's Range.Value has it;
    // short rows are padded with empty cells.
    void rowListIsTwoDimensional()
    {
        const QVariantList rows{QVariant(QVariantList{1, QStringLiteral("a"), true}),
                                QVariant(QVariantList{2, QStringLiteral("b")}),
                                QVariant(QVariantList{3, QStringLiteral("c"), 2.5}),
                                QVariant(QVariantList{4, QStringLiteral("d"), false})};
        const std::optional<ComVariant> array = ComVariant::fromQVariant(rows);
        QVERIFY(array);
        QCOMPARE(int(array->get()->vt), int(VT_ARRAY | VT_VARIANT));
        QCOMPARE(SafeArrayGetDim(array->get()->parray), 2u);
        QCOMPARE(extent(*array, 1), 4);
        QCOMPARE(extent(*array, 2), 3);
        VARIANT cell = element(*array, 3, 0);
        QCOMPARE(int(cell.vt), int(VT_I4));
        QCOMPARE(cell.lVal, 4);
        cell = element(*array, 2, 2);
        QCOMPARE(int(cell.vt), int(VT_R8));
        QCOMPARE(cell.dblVal, 2.5);
        QCOMPARE(int(element(*array, 1, 2).vt), int(VT_EMPTY));
        cell = element(*array, 0, 1);
        QCOMPARE(int(cell.vt), int(VT_BSTR));
        QCOMPARE(QString::fromWCharArray(cell.bstrVal), QStringLiteral("a"));
        VariantClear(&cell);

        QVariantList padded = rows;
        padded[1] = QVariant(QVariantList{2, QStringLiteral("b"), QVariant()});
        QCOMPARE(array->toQVariant(), QVariant(padded));
    }

    void flatListsAreOneDimensional_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::newRow("values") << QVariantList{1, QStringLiteral("x"), false};
        QTest::newRow("empty") << QVariantList();
    }

    void flatListsAreOneDimensional()
    {
        QFETCH(QVariantList, list);
        const std::optional<ComVariant> array = ComVariant::fromQVariant(list);
        QVERIFY(array);
        QCOMPARE(int(array->get()->vt), int(VT_ARRAY | VT_VARIANT));
        QCOMPARE(SafeArrayGetDim(array->get()->parray), 1u);
        QCOMPARE(extent(*array, 1), LONG(list.size()));
        QCOMPARE(array->toQVariant(), QVariant(list));
    }

    void unconvertible_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("size") << QVariant(QSize(1, 2));
        QTest::newRow("invalid date-time") << QVariant(QDateTime());
        QTest::newRow("year 10000") << QVariant(QDateTime(QDate(10000, 1, 1), QTime(0, 0)));
        QTest::newRow("row with a size") << QVariant(QVariantList{QVariant(QVariantList{1, QSize(1, 2)})});
    }

    void unconvertible()
    {
        QFETCH(QVariant, value);
        QVERIFY(!ComVariant::fromQVariant(value));
    }

    // What a server may hand back beyond what the export passes.
    void serverResults()
    {
        ComVariant value;
        value.get()->vt = VT_I2;
        value.get()->iVal = -7;
        QCOMPARE(value.toQVariant(), QVariant(-7));

        value = ComVariant();
        value.get()->vt = VT_CY;
        value.get()->cyVal.int64 = 123450; // 12.345
        QCOMPARE(value.toQVariant(), QVariant(12.345));

        value = ComVariant();
        value.get()->vt = VT_NULL;
        QVERIFY(!value.toQVariant().isValid());

        LONG number = 99;
        ComVariant reference;
        reference.get()->vt = VT_BYREF | VT_I4;
        reference.get()->plVal = &number;
        QCOMPARE(reference.toQVariant(), QVariant(99));
        reference.get()->vt = VT_EMPTY; // points at a local, not owned
    }
};

QTEST_GUILESS_MAIN(TestComVariant)
#include "tst_comvariant.moc"
