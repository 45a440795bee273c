#include "pluginbindings.h"

#include <idmm.h>
#include <imydmm.h>
#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The plug-in folder scan: which files are loaded and which instance wins.
class TestPluginBindings : public QObject
{
    Q_OBJECT

private:
    static QString fake(const char *name)
    {
        return QStringLiteral(MV_FAKE_PLUGIN_DIR "/lib%1.so").arg(QLatin1String(name));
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
        const QString bridge = QStringLiteral(MV_PLUGIN_DIR "/libUartBridge.so");

        QTest::newRow("one library with all four") << true << QStringList{"all.so=" + all} << true << "all";
        QTest::newRow("suffix compared lower-cased")
            << true << QStringList{"Meter.SO=" + a, "bridge.so=" + bridge} << true << "a";
        QTest::newRow("other suffix skipped")
            << true << QStringList{"meter.so.bak=" + a, "bridge.so=" + bridge} << false << "";
        QTest::newRow("folder named like a plug-in skipped")
            << true << QStringList{"dir:x.so", "bridge.so=" + bridge} << false << "";
        QTest::newRow("later file wins, ignoring case")
            << true << QStringList{"A.so=" + a, "b.so=" + b, "bridge.so=" + bridge} << true << "b";
        QTest::newRow("later file wins over the all-in-one")
            << true << QStringList{"a.so=" + all, "B.so=" + b} << true << "b";
        QTest::newRow("not a plug-in skipped")
            << true << QStringList{"junk.so=" + QStringLiteral(MV_FAKE_PLUGIN_DIR "/../../CMakeCache.txt"),
                                   "z.so=" + all} << true << "all";
        QTest::newRow("no Lib folder: program folder scanned")
            << false << QStringList{"all.so=" + all} << true << "all";
        QTest::newRow("no Lib folder and nothing to load") << false << QStringList{} << false << "";
    }

    void scanRules()
    {
        QFETCH(bool, withLib);
        QFETCH(QStringList, entries);
        QFETCH(bool, complete);
        QFETCH(QString, meterName);

        QTemporaryDir program;
        QVERIFY(program.isValid());
        const QString folder = withLib ? program.path() + QStringLiteral("/Lib") : program.path();
        populate(folder, entries);

        const PluginBindings bindings = bindPlugins(program.path());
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
