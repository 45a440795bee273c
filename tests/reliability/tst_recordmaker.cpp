#include <hx402rprotocol.h>
#include <recordmaker.h>

#include <dmmdata.h>

#include <QtTest>

#include <memory>

// Records of a long recording share equal indication lists instead of each
// holding its own, and every record still reads back its own reading.
class TestRecordMaker : public QObject
{
    Q_OBJECT

private:
    static hx402r::Measurement reading(int storeLocation, int timerSeconds)
    {
        hx402r::Measurement m;
        m.text = "12.3";
        m.storeActive = true;
        m.storeLocation = storeLocation;
        m.timerActive = true;
        m.timerSeconds = timerSeconds;
        m.currentPrefix = 'n';
        return m;
    }

private Q_SLOTS:
    void equalStatesAreSharedAndChangedOnesAreNot()
    {
        RecordMaker maker;
        const QDateTime now = QDateTime::currentDateTime();
        std::unique_ptr<DmmData> a(maker.make(reading(123, 5), now));
        std::unique_ptr<DmmData> b(maker.make(reading(123, 5), now));
        std::unique_ptr<DmmData> c(maker.make(reading(124, 5), now));

        QVERIFY(a->storeState().values.isSharedWith(b->storeState().values));
        QVERIFY(a->compareState().values.isSharedWith(b->compareState().values));
        QVERIFY(a->currentPrefix().isSharedWith(b->currentPrefix()));
        QVERIFY(!b->storeState().values.isSharedWith(c->storeState().values));
        QVERIFY(b->timingState().values.isSharedWith(c->timingState().values));

        QCOMPARE(a->storeState().values, (QVariantList{1, 2, 3}));
        QCOMPARE(c->storeState().values, (QVariantList{1, 2, 4}));
        QCOMPARE(a->timingState().values, (QVariantList{0, 5}));
        QCOMPARE(a->compareState().values.size(), 5);
        QCOMPARE(a->currentPrefix(), QStringLiteral("n"));

        // The first records keep their values when later ones differ.
        std::unique_ptr<DmmData> d(maker.make(reading(7, 9), now));
        QCOMPARE(a->storeState().values, (QVariantList{1, 2, 3}));
        QCOMPARE(d->storeState().values, (QVariantList{0, 0, 7}));
        QCOMPARE(d->timingState().values, (QVariantList{0, 9}));
    }

    // The instrument's time of the record before is handed out again only
    // while it is the same.
    void eachRecordHasItsOwnMeterTime()
    {
        RecordMaker maker;
        const QDateTime now = QDateTime::currentDateTime();
        const hx402r::DateTime times[] = {{2026, 3, 29, 1, 59, 58}, {2026, 3, 29, 1, 59, 58}, {2026, 3, 29, 1, 59, 59},
                                          {2026, 3, 29, 2, 0, 0},   {2026, 3, 29, 2, 1, 0},   {2026, 3, 29, 3, 1, 0},
                                          {2026, 3, 30, 3, 1, 0},   {2026, 4, 30, 3, 1, 0},   {2027, 4, 30, 3, 1, 0}};
        for (const hx402r::DateTime &t : times) {
            hx402r::Measurement m = reading(1, 2);
            m.meterTime = t;
            std::unique_ptr<DmmData> record(maker.make(m, now));
            QCOMPARE(record->meterDateTime(),
                     QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordMaker)
#include "tst_recordmaker.moc"
