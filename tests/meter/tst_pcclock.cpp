#include <pcclock.h>

#include <QTimeZone>
#include <QtTest>

#include <ctime>

// The PC clock gives the local time that Qt's own conversion gives, at every
// instant around daylight-saving changes and in any order of calls, and a
// changed zone from the next second on.
class TestPcClock : public QObject
{
    Q_OBJECT

private:
    static void useZone(const QByteArray &zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

    static void compareWithQt(PcClock &clock, qint64 msecs)
    {
        const QDateTime ours = clock.at(msecs);
        const QDateTime qt = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
        QVERIFY2(ours.date() == qt.date() && ours.time() == qt.time(),
                 qPrintable(QStringLiteral("%1 ms: %2, Qt %3").arg(msecs).arg(ours.toString(format), qt.toString(format))));
        QCOMPARE(ours.toMSecsSinceEpoch(), msecs);
        QCOMPARE(ours.toString(format), qt.toString(format));
        QCOMPARE(ours, qt);
    }

    QByteArray savedZone;
    bool hadZone = false;

private Q_SLOTS:
    void initTestCase()
    {
        hadZone = qEnvironmentVariableIsSet("TZ");
        savedZone = qgetenv("TZ");
    }

    void cleanupTestCase()
    {
        if (hadZone)
            useZone(savedZone);
        else {
            qunsetenv("TZ");
            tzset();
        }
    }

    void equalsQtAroundEveryTransition_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("fromYear");
        QTest::addColumn<int>("toYear");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << 2025 << 2027;
        QTest::newRow("New York") << QByteArray("America/New_York") << 2025 << 2027;
        // Half an hour of daylight saving time.
        QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe") << 2025 << 2027;
        // Southern summer time, ended for good in 2019.
        QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << 2017 << 2020;
        // A whole day left out as the zone crossed the date line.
        QTest::newRow("Apia") << QByteArray("Pacific/Apia") << 2011 << 2012;
    }

    void equalsQtAroundEveryTransition()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, fromYear);
        QFETCH(int, toYear);
        const QTimeZone tz(zone);
        QVERIFY2(tz.isValid(), "the time-zone database (package tzdata) is missing");
        useZone(zone);
        const QTimeZone::OffsetDataList transitions = tz.transitions(
            QDateTime(QDate(fromYear, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(toYear, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(!transitions.isEmpty());
        const QList<qint64> around{-86400000, -3600000, -1001, -1000, -999, -1, 0, 1, 999, 1000, 1001, 3600000};
        for (const QTimeZone::OffsetData &transition : transitions) {
            const qint64 t = transition.atUtc.toMSecsSinceEpoch();
            // The zone is in effect: Qt's local time changes its offset there.
            QVERIFY(QDateTime::fromMSecsSinceEpoch(t - 1, Qt::LocalTime).offsetFromUtc()
                    != QDateTime::fromMSecsSinceEpoch(t, Qt::LocalTime).offsetFromUtc());
            // One clock forward, reusing a second's offset, then set back.
            PcClock clock;
            for (qint64 d : around)
                compareWithQt(clock, t + d);
            for (int i = around.size() - 1; i >= 0; --i)
                compareWithQt(clock, t + around.at(i));
        }
    }

    // Before 1970 and after 2037 Qt converts by rules of its own; London kept
    // summer time all through 1970.
    void equalsQtBeyondTheCLibrarysRange()
    {
        useZone("Europe/London");
        PcClock clock;
        for (qint64 msecs : {qint64(-1500), qint64(-1), qint64(0), qint64(999), qint64(2145916799999),
                             qint64(2145916800500), qint64(2200000000123)})
            compareWithQt(clock, msecs);
    }

    void aChangedZoneShowsFromTheNextSecond()
    {
        useZone("Europe/Berlin");
        PcClock clock;
        const qint64 noon = QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0, 250), Qt::UTC).toMSecsSinceEpoch();
        compareWithQt(clock, noon);
        QCOMPARE(clock.at(noon).time(), QTime(14, 0, 0, 250));
        useZone("America/New_York");
        compareWithQt(clock, noon + 1000);
        QCOMPARE(clock.at(noon + 1000).time(), QTime(8, 0, 1, 250));
    }

    void nowIsThePcsLocalTime()
    {
        useZone("Europe/Berlin");
        PcClock clock;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QDateTime now = clock.now();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(now.toMSecsSinceEpoch() >= before && now.toMSecsSinceEpoch() <= after);
        compareWithQt(clock, now.toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestPcClock)
#include "tst_pcclock.moc"
