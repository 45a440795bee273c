#include "settingsfile.h"

#include <imydmm.h>

#include <QBuffer>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Acquisition settings that log every call, like the meter plug-in's.
class LoggingSettings : public IMyDmm
{
public:
    bool skipRepeat() override { calls << "skipRepeat"; return skip; }
    void setSkipRepeat(bool value) override { calls << QStringLiteral("setSkipRepeat(%1)").arg(value); }
    int sampleRate() override { calls << "sampleRate"; return rate; }
    void setSampleRate(int value) override { calls << QStringLiteral("setSampleRate(%1)").arg(value); }
    int samplePoints() override { calls << "samplePoints"; return points; }
    void setSamplePoints(int value) override { calls << QStringLiteral("setSamplePoints(%1)").arg(value); }
    bool infinite() override { calls << "infinite"; return endless; }
    void setInfinite(bool value) override { calls << QStringLiteral("setInfinite(%1)").arg(value); }

    QStringList calls;
    bool skip = false;
    int rate = 0;
    int points = 0;
    bool endless = false;
};

} // namespace

// Writing and reading options.xml.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private:
    static QStringList readCalls(const QByteArray &xml, QMainWindow &window)
    {
        LoggingSettings settings;
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        SettingsFile(window, settings).read(buffer);
        return settings.calls;
    }

private Q_SLOTS:
    void writesSixElementsInOrder()
    {
        QMainWindow window;
        window.resize(321, 123);
        LoggingSettings settings;
        settings.points = -5;
        settings.endless = true;
        settings.rate = 250;
        settings.skip = false;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        SettingsFile(window, settings).write(buffer);

        QCOMPARE(settings.calls, (QStringList{"samplePoints", "infinite", "sampleRate", "skipRepeat"}));
        const QString text = QString::fromUtf8(buffer.data());
        QVERIFY(text.endsWith(QLatin1String("</options>\n")));
        const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QCOMPARE(lines.at(1), QStringLiteral("<options>"));
        const QString geometry = QString::fromLatin1(window.saveGeometry().toHex());
        const QString state = QString::fromLatin1(window.saveState(0).toHex());
        QCOMPARE(lines.at(2), "    <Geometry>" + geometry + "</Geometry>");
        QCOMPARE(lines.at(3), "    <State>" + state + "</State>");
        QCOMPARE(lines.at(4), QStringLiteral("    <SamplePoints>-5</SamplePoints>"));
        QCOMPARE(lines.at(5), QStringLiteral("    <Infinite>1</Infinite>"));
        QCOMPARE(lines.at(6), QStringLiteral("    <SampleRate>250</SampleRate>"));
        QCOMPARE(lines.at(7), QStringLiteral("    <SkipRepeat>0</SkipRepeat>"));
        QCOMPARE(lines.at(8), QStringLiteral("</options>"));
        QCOMPARE(geometry, geometry.toLower());
        QVERIFY(geometry.contains(QRegularExpression(QStringLiteral("[a-f]"))));
    }

    void readingRule_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("all four")
            << QByteArray("<?xml version=\"1.0\"?><options><SamplePoints>7</SamplePoints><Infinite>1</Infinite>"
                          "<SampleRate>250</SampleRate><SkipRepeat>0</SkipRepeat></options>")
            << QStringList{"setSamplePoints(7)", "setInfinite(1)", "setSampleRate(250)", "setSkipRepeat(0)"};
        QTest::newRow("Infinite 2 is true")
            << QByteArray("<options><Infinite>2</Infinite></options>") << QStringList{"setInfinite(1)"};
        QTest::newRow("abc gives 0 and false")
            << QByteArray("<options><SkipRepeat>abc</SkipRepeat><SamplePoints>abc</SamplePoints></options>")
            << QStringList{"setSkipRepeat(0)", "setSamplePoints(0)"};
        QTest::newRow("other order")
            << QByteArray("<options><SkipRepeat>1</SkipRepeat><SampleRate>9</SampleRate><SamplePoints>3</SamplePoints></options>")
            << QStringList{"setSkipRepeat(1)", "setSampleRate(9)", "setSamplePoints(3)"};
        QTest::newRow("other root")
            << QByteArray("<settings><SampleRate>5</SampleRate></settings>") << QStringList{"setSampleRate(5)"};
        QTest::newRow("nested deeper")
            << QByteArray("<options><group><SampleRate>5</SampleRate></group></options>")
            << QStringList{"setSampleRate(5)"};
        QTest::newRow("blank text is skipped")
            << QByteArray("<options><SamplePoints>   </SamplePoints><SampleRate>5</SampleRate></options>")
            << QStringList{"setSampleRate(5)"};
        QTest::newRow("next start tag replaces the pending name")
            << QByteArray("<options><SamplePoints> <SampleRate>5</SampleRate>8</SamplePoints></options>")
            << QStringList{"setSampleRate(5)"};
        QTest::newRow("later duplicate wins")
            << QByteArray("<options><SampleRate>5</SampleRate><SampleRate>9</SampleRate></options>")
            << QStringList{"setSampleRate(5)", "setSampleRate(9)"};
        QTest::newRow("names are case-sensitive")
            << QByteArray("<options><samplerate>5</samplerate><SAMPLERATE>6</SAMPLERATE></options>")
            << QStringList{};
        QTest::newRow("unknown element and root text ignored")
            << QByteArray("<options>7<Foo>5</Foo><Infinite>0</Infinite></options>")
            << QStringList{"setInfinite(0)"};
        QTest::newRow("malformed keeps what came before")
            << QByteArray("<options><SamplePoints>3</SamplePoints><Infinite>1</Wrong><SampleRate>5</SampleRate></options>")
            << QStringList{"setSamplePoints(3)", "setInfinite(1)"};
        QTest::newRow("truncated file") << QByteArray("<options><SampleRate>4</SampleRate><SkipRe")
                                        << QStringList{"setSampleRate(4)"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe<<>>&&", 9) << QStringList{};
    }

    void readingRule()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, calls);
        QMainWindow window;
        QCOMPARE(readCalls(xml, window), calls);
    }

    void geometryAndStateRoundTripInEitherCase_data()
    {
        QTest::addColumn<bool>("upperCase");
        QTest::newRow("lower case") << false;
        QTest::newRow("upper case") << true;
    }

    void geometryAndStateRoundTripInEitherCase()
    {
        QFETCH(bool, upperCase);
        QMainWindow source;
        auto *dock = new QDockWidget(&source);
        dock->setObjectName(QStringLiteral("dock"));
        source.addDockWidget(Qt::LeftDockWidgetArea, dock);
        source.setGeometry(40, 50, 640, 380);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        source.addDockWidget(Qt::RightDockWidgetArea, dock);

        QString geometry = QString::fromLatin1(source.saveGeometry().toHex());
        QString state = QString::fromLatin1(source.saveState(0).toHex());
        if (upperCase) {
            geometry = geometry.toUpper();
            state = state.toUpper();
        }
        QMainWindow target;
        auto *targetDock = new QDockWidget(&target);
        targetDock->setObjectName(QStringLiteral("dock"));
        target.addDockWidget(Qt::LeftDockWidgetArea, targetDock);
        readCalls(("<options><Geometry>" + geometry + "</Geometry><State>" + state
                   + "</State></options>").toLatin1(), target);
        QCOMPARE(target.size(), QSize(640, 380));
        QCOMPARE(target.dockWidgetArea(targetDock), Qt::RightDockWidgetArea);
    }

    // The window lays its contents out at the size restored, before it is
    // fitted onto its screen; a damaged size must not reach them.
    void restoredSizeIsHeldToTheLargestScreen()
    {
        QMainWindow source;
        source.setGeometry(0, 0, 100000, 100000);
        QMainWindow target;
        readCalls("<options><Geometry>" + source.saveGeometry().toHex() + "</Geometry></options>", target);
        const QSize screen = target.screen()->availableGeometry().size();
        QVERIFY2(target.width() <= screen.width() && target.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(target.width()).arg(target.height())));
        QCOMPARE(target.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    void badHexIsRejectedQuietly()
    {
        QMainWindow window;
        window.resize(300, 200);
        readCalls("<options><Geometry>zz12</Geometry><State>0102</State></options>", window);
        QCOMPARE(window.size(), QSize(300, 200));
    }

    void saveReplacesTheFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("options.xml"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10000, 'x')); // longer than what replaces it
        }
        QMainWindow window;
        LoggingSettings settings;
        settings.points = 12;
        QVERIFY(SettingsFile(window, settings).save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("<?xml"));
        QVERIFY(!text.contains('x' + QByteArray(20, 'x')));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"options.xml"});

        LoggingSettings restored;
        SettingsFile(window, restored).restore(path);
        QVERIFY(restored.calls.contains(QStringLiteral("setSamplePoints(12)")));
    }

    void failedSaveKeepsWhatWasThere()
    {
        QTemporaryDir dir;
        QMainWindow window;
        LoggingSettings settings;
        // No folder to write into.
        QVERIFY(!SettingsFile(window, settings).save(dir.filePath(QStringLiteral("missing/options.xml"))));
        // A folder in the file's place stays a folder.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("options.xml")));
        QVERIFY(!SettingsFile(window, settings).save(dir.filePath(QStringLiteral("options.xml"))));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("options.xml"))).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    }

    void missingFileRestoresNothing()
    {
        QTemporaryDir dir;
        QMainWindow window;
        window.resize(300, 200);
        LoggingSettings settings;
        SettingsFile(window, settings).restore(dir.filePath(QStringLiteral("options.xml")));
        QVERIFY(settings.calls.isEmpty());
        QCOMPARE(window.size(), QSize(300, 200));
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
