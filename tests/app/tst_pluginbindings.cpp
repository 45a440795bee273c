#include "pluginbindings.h"

#include <buildfiles.h>
#include <scratchfolder.h>

#include <idmm.h>
#include <imydmm.h>
#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QDir>
#include <QFile>
#include <QtTest>

// The plug-in folder scan: which files are loaded and which instance wins.
class TestPluginBindings : public QObject
{
    Q_OBJECT

private:
    static QString fake(const char *name)
    {
        return QStringLiteral(MV_FAKE_PLUGIN_DIR "/") + pluginFileName(name);
    }

    // A file name with this platform's plug-in suffix, "so" or "dll".
    static QString named(const char *base, const QString &after = QString())
    {
        return QLatin1String(base) + QStringLiteral(MV_MODULE_SUFFIX) + after;
    }

    // Builds a program folder; each entry is "target name=source file" or
    // "dir:name" for a sub-folder.
    static void populate(const QString &folder, const QStringList &entries)
    {
        QDir().mkpath(folder);
        for (const QString &entry : entries) {
            if (entry.startsWith(QLatin1String("dir:"))) {
                QDir(folder).mkpath(entry.mid(4));
                continue;
            }
            const QStringList parts = entry.split(QLatin1Char('='));
            QVERIFY(QFile::copy(parts.at(1), folder + QLatin1Char('/') + parts.at(0)));
        }
    }

private Q_SLOTS:
    void scanRules_data()
    {
        QTest::addColumn<bool>("withLib");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("meterName");

        const QString all = fake("fakeall");
        const QString a = fake("fakemeter_a");
        const QString b = fake("fakemeter_b");
        const QString bridge = QStringLiteral(MV_PLUGIN_DIR "/") + pluginFileName("UartBridge");
        const QString bridgeEntry = named("bridge", "=" + bridge);

        QTest::newRow("one library with all four")
            << true << QStringList{named("all", "=" + all)} << true << "all";
        QTest::newRow("suffix compared lower-cased")
            << true << QStringList{named("Meter").toUpper() + "=" + a, bridgeEntry} << true << "a";
        QTest::newRow("other suffix skipped")
            << true << QStringList{named("meter", ".bak=" + a), bridgeEntry} << false << "";
        QTest::newRow("folder named like a plug-in skipped")
            << true << QStringList{"dir:" + named("x"), bridgeEntry} << false << "";
        QTest::newRow("later file wins, ignoring case")
            << true << QStringList{named("A", "=" + a), named("b", "=" + b), bridgeEntry} << true << "b";
        QTest::newRow("later file wins over the all-in-one")
            << true << QStringList{named("a", "=" + all), named("B", "=" + b)} << true << "b";
        QTest::newRow("not a plug-in skipped")
            << true << QStringList{named("junk", "=" MV_FAKE_PLUGIN_DIR "/../../CMakeCache.txt"),
                                   named("z", "=" + all)} << true << "all";
        QTest::newRow("no Lib folder: program folder scanned")
            << false << QStringList{named("all", "=" + all)} << true << "all";
        QTest::newRow("no Lib folder and nothing to load") << false << QStringList{} << false << "";
    }

    void scanRules()
    {
        QFETCH(bool, withLib);
        QFETCH(QStringList, entries);
        QFETCH(bool, complete);
        QFETCH(QString, meterName);

        const auto program = scratchFolder("tst_pluginbindings");
        QVERIFY(program->isValid());
        const QString folder = withLib ? program->path() + QStringLiteral("/Lib") : program->path();
        populate(folder, entries);

        const PluginBindings bindings = bindPlugins(program->path());
        QCOMPARE(bindings.complete(), complete);
        if (!meterName.isEmpty()) {
            QVERIFY(bindings.dmm);
            QCOMPARE(bindings.dmm->object()->objectName(), meterName);
            QCOMPARE(dynamic_cast<QObject *>(bindings.dmm->object()), bindings.dmm->object());
        }
    }
};

QTEST_GUILESS_MAIN(TestPluginBindings)
#include "tst_pluginbindings.moc"
