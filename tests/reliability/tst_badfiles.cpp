/*
 * Runs the main window and the image writer against files that are damaged, write-protected or on
 * a full disk, and checks the messages, the bytes left behind and that no extra file remains. A
 * test prepares the target, restricts a folder or fills a small disk, then closes the window or
 * triggers an action while a timer or script answers the modal boxes that block the call. One
 * plugin object, shared by tests and windows, holds the settings and delivers the readings, so
 * tests preset the values they compare. Permissions and files are put back afterwards, since later
 * tests use the same program folder.
 */
#include "chart/dmmchart.h"
#include "chart/imagefile.h"
#include "childlookup.h"
#include "modalanswer.h"
#include "modalscript.h"
#include "settingsfile.h"
#include "widget.h"

#include <dmmdata.h>
#include <ifakemeter.h>
#include <imydmm.h>

#include <buildfiles.h>
#include <unwritableplaces.h>

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPluginLoader>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Bad files: a damaged options.xml of every kind, a settings file or export
// target that cannot be written. No crash, the specified messages, and a
// previous file never damaged.
namespace {

// A failed open gives a marker text instead of an empty array, so an unreadable file cannot pass
// for an empty one.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Tells a replaced file from one rewritten in place: a rename over the path brings another inode,
// while writing into the file keeps it. Gives 0 if stat fails; links are followed.
ino_t inode(const QString &path)
{
    struct stat info;
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Creates the file or truncates an existing one; false if it does not open or takes fewer bytes.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Uses the same first and last lines that the program writes, which damagedSettingsFile looks for
// after closing.
QByteArray settingsXml(const QByteArray &elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n" + elements + "</options>\n";
}

// A window geometry blob of format version 3 asking for a window of the size.
QByteArray geometryOfSize(int width, int height)
{
    // The fields follow the order of Qt's saveGeometry. Qt turns down a geometry saved on a screen
    // of a much different width, so the real width goes in; otherwise the size would not be put to
    // the test.
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << QRect(0, 0, width, height) << QRect(0, 0, width, height)
        << qint32(0) << quint8(0) << quint8(0) << qint32(screenWidth) << QRect(0, 0, width, height);
    return blob.toHex();
}

// Each record is one second and one unit after the one before: reading(0) shows 100 at 05:00:00,
// reading(1999) shows 2099 at 05:33:19.
DmmData *reading(int i)
{
    auto *data = new DmmData;
    data->setSource(1);
    data->setTimestamp(QDateTime(QDate(2026, 12, 31), QTime(5, 0)).addSecs(i));
    data->setValueText(QString::number(100 + i));
    data->setUnitPrefix(QStringLiteral("M"));
    data->setOutputVoltage(500);
    data->setTimingState({false, {0, 0}});
    data->setCompareState({false, {0, 0, 0, 0, 3}});
    return data;
}

} // namespace

class TestBadFiles : public QObject
{
    Q_OBJECT

private:
    // Two interfaces of one plugin object, set in initTestCase. The windows work with the same
    // object, so values restored from options.xml can be read through settings, and readings
    // delivered through meter reach the open window.
    IMyDmm *settings = nullptr;
    IFakeMeter *meter = nullptr;

    static QString appDir() { return QCoreApplication::applicationDirPath(); }
    static QString optionsPath() { return appDir() + QStringLiteral("/options.xml"); }

    // Sets values unlike those in the test files. Called before a window is made, they show which
    // settings the file left alone; called after, they replace what the file restored and mark the
    // next document with 1111.
    void presetSettings()
    {
        settings->setSamplePoints(1111);
        settings->setSampleRate(2222);
        settings->setInfinite(false);
        settings->setSkipRepeat(false);
    }

    // Runs the Export action on a window holding `records` rows, answering
    // the dialogs with `answers`; returns the texts of the message boxes.
    QStringList exportTo(Widget &window, int records, QList<ModalScript::Answer> answers)
    {
        for (int i = 0; i < records; ++i)
            meter->deliver(reading(i));
        // The script must exist before the trigger: the dialogs run inside trigger(), which
        // returns only when the last one is closed.
        ModalScript script(std::move(answers));
        requireChild<QAction>(&window, "actionExport")->trigger();
        QStringList messages;
        // File dialogs are left out, but the question about replacing a file counts as a message.
        // Callers therefore take the last entry as the outcome.
        for (const ModalSeen &seen : script.seen)
            if (seen.kind == QLatin1String("message"))
                messages << seen.text;
        return messages;
    }

    // Closes the window, answering the box it shows; returns the box's text.
    static QString closeAnsweringBox(Widget &window, bool asUser)
    {
        // Stays empty if no box appears, which callers read as a save without a warning.
        QString shown;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                shown = box ? box->text() : QStringLiteral("not a message box");
                modal->close();
            }
        });
        // With an interval of 0 the timer fires whenever an event loop is idle, also in the box's
        // own loop, which holds up window.close() until the box is answered.
        answerer.start(0);
        if (asUser) {
            // The block ends the reduced rights before the caller inspects the files.
            Unprivileged user;
            window.close();
        } else {
            window.close();
        }
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The loader is a temporary, but the plugin stays loaded after it is gone, so both
        // pointers remain valid for the whole run.
        QObject *root = QPluginLoader(appDir() + QStringLiteral("/Lib/") + pluginFileName("fakemeter")).instance();
        settings = qobject_cast<IMyDmm *>(root);
        meter = qobject_cast<IFakeMeter *>(root);
        QVERIFY(settings && meter);
    }

    // Also a folder that a failed row left in the file's place.
    void cleanup()
    {
        // The first call deals with a folder at this path, the second with a file or link. For a
        // link only the link itself is removed, not the file it points to.
        QDir(optionsPath()).removeRecursively();
        QFile::remove(optionsPath());
    }

    void damagedSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("samplePoints"); // after the restore
        QTest::addColumn<int>("sampleRate");

        QTest::newRow("truncated in a start tag")
            << settingsXml("    <SamplePoints>77</SamplePoints>\n    <SampleRa").left(90) << 77 << 2222;
        // The fixed seed gives the same garbage on each run. No setting is found in it, so both
        // presets stay.
        QByteArray garbage(4096, '\0');
        QRandomGenerator random(8);
        for (char &c : garbage)
            c = char(random.bounded(256));
        QTest::newRow("binary garbage") << garbage << 1111 << 2222;
        // 100 << 20 is 104857600 digits in one element, and the rate after it must still be read.
        QTest::newRow("huge: a 100 MB element")
            << settingsXml("<SamplePoints>55</SamplePoints><Geometry>" + QByteArray(100 << 20, '0')
                           + "</Geometry><SampleRate>9</SampleRate>")
            << 55 << 9;
        // Neither blob is usable, yet the element after them counts: a bad blob must not end the
        // reading.
        QTest::newRow("wrong hex")
            << settingsXml("<Geometry>not hex at all</Geometry><State>0g1h2i</State><SamplePoints>5</SamplePoints>")
            << 5 << 2222;
        // A dock area far past the four there are (it crashed Qt's restore).
        QTest::newRow("window state with a dock area out of range")
            << settingsXml("<State>000000ff00000000fd00000001" "0f000001" "000001ae00000206fc0200000000"
                           "000001660000020600000004000000040000000800000008</State><SamplePoints>6</SamplePoints>")
            << 6 << 2222;
        // A reader that called itself for each level would need 200000 nested calls here. The
        // points lie at the deepest level and the rate behind the last closing tag, so both ways
        // through the nesting are covered.
        QTest::newRow("deeply nested")
            << settingsXml(QByteArray("<a>").repeated(200000) + "<SamplePoints>66</SamplePoints>"
                           + QByteArray("</a>").repeated(200000) + "<SampleRate>4</SampleRate>")
            << 66 << 4;
        QTest::newRow("geometry far larger than the desktop")
            << settingsXml("<Geometry>" + geometryOfSize(60000, 60000) + "</Geometry><SamplePoints>8</SamplePoints>")
            << 8 << 2222;
    }

    void damagedSettingsFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, samplePoints);
        QFETCH(int, sampleRate);
        // Comes before the window is made, so that a setting missing from the damaged file shows
        // its preset.
        presetSettings();
        QVERIFY(writeFile(optionsPath(), contents));
        contents.clear();

        Widget window;
        window.show();
        QCOMPARE(settings->samplePoints(), samplePoints);
        QCOMPARE(settings->sampleRate(), sampleRate);
        const QSize desktop = window.screen()->virtualGeometry().size();
        QVERIFY(window.width() <= 2 * desktop.width() && window.height() <= 2 * desktop.height());

        // Closing replaces the damaged file with a sound one.
        window.close();
        const QByteArray written = fileContents(optionsPath());
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n"));
        QVERIFY(written.contains("<SamplePoints>" + QByteArray::number(samplePoints) + "</SamplePoints>"));
        QVERIFY(written.endsWith("</options>\n"));
    }

    // How options.xml is written, by what the user may write: atomically (a
    // new file renamed over the old one) where the folder allows it, in place
    // where only the file does, and not at all, with the warning, otherwise.
    void settingsFileWrite_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("pathIsFolder");
        QTest::addColumn<QString>("outcome"); // replaced, in place, refused
        // The file is read-only here because a rename over it needs write access to the folder,
        // not to the file.
        QTest::newRow("writable folder: replaced atomically") << true << false << false << "replaced";
        QTest::newRow("read-only folder, writable options.xml: in place") << false << true << false << "in place";
        QTest::newRow("read-only folder and options.xml") << false << false << false << "refused";
        QTest::newRow("options.xml is a folder") << true << true << true << "refused";
    }

    void settingsFileWrite()
    {
        QFETCH(bool, folderWritable);
        QFETCH(bool, fileWritable);
        QFETCH(bool, pathIsFolder);
        QFETCH(QString, outcome);
        const QByteArray previous = settingsXml("<SamplePoints>42</SamplePoints>");
        if (pathIsFolder)
            QVERIFY(QDir().mkdir(optionsPath()));
        else
            QVERIFY(writeFile(optionsPath(), previous));
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // Set outright, so that the umask has no say in who may write the file.
        if (!pathIsFolder)
            QVERIFY(QFile::setPermissions(optionsPath(), readable | (fileWritable ? writable : QFile::Permissions())));
        const ino_t before = QFileInfo(optionsPath()).isFile() ? inode(optionsPath()) : 0;

        Widget window;
        window.show();
        // By now the window has read the file's 42, so the 1111 set here tells a new document from
        // the old one.
        presetSettings();
        // Answers a warning while the window closes, and only then.
        QString warning;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&warning] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                warning = box ? box->text() : QStringLiteral("not a message box");
                modal->close();
            }
        });
        answerer.start(0);
        const QFile::Permissions permissions = QFile::permissions(appDir());
        QVERIFY(QFile::setPermissions(appDir(), readable | enterable | (folderWritable ? writable : QFile::Permissions())));
        {
            // Root is not held back by permission bits, so the close must run with fewer rights
            // for the modes set above to matter.
            Unprivileged asUser;
            window.close();
        }
        answerer.stop();
        // Put back before the checks: a failed check returns at once and would leave the folder's
        // changed permissions to the tests that follow.
        QFile::setPermissions(appDir(), permissions);
        QVERIFY(!window.isVisible());
        QCOMPARE(warning, outcome == QLatin1String("refused") ? QStringLiteral("Can not open file.") : QString());
        if (pathIsFolder) {
            QVERIFY(QFileInfo(optionsPath()).isDir());
            // rmdir removes only an empty folder, so this also shows that nothing was written into
            // it.
            QVERIFY(QDir().rmdir(optionsPath()));
        } else if (outcome == QLatin1String("refused")) {
            QCOMPARE(fileContents(optionsPath()), previous);
        } else {
            QVERIFY(fileContents(optionsPath()).contains("<SamplePoints>1111</SamplePoints>"));
            // The old and the new file exist side by side until the rename, so a replacement
            // cannot happen to get the old inode number.
            QCOMPARE(inode(optionsPath()) != before, outcome == QLatin1String("replaced"));
        }
        // The pattern also catches a temporary file named after options.xml. In the folder row the
        // folder is gone by now and nothing may match.
        QCOMPARE(QDir(appDir()).entryList({QStringLiteral("options.xml*")}, QDir::Files).size(), pathIsFolder ? 0 : 1);
    }

    // options.xml on a full disk, reached through a link from the program
    // folder into a small filled-up tmpfs: written atomically where its
    // folder is writable, in place where only the file is. A document that
    // does not fit leaves the old file byte for byte, with the warning.
    void settingsFileOnAFullDisk_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<QByteArray>("previous"); // empty: no earlier file
        QTest::addColumn<int>("toolBarName");     // an added toolbar's name length: a longer document
        QTest::addColumn<bool>("saved");
        // A sound earlier file of the size, padded with a comment. The
        // tmpfs gives a file whole pages of 4096 bytes: the room it has.
        const auto earlier = [](int size) {
            // The bare document has 109 bytes and the inserted run makes up the difference, so
            // earlier(200) adds 91. Swapping the run's first dash for a space keeps the length.
            QByteArray file = settingsXml("    <!-- -->\n    <SamplePoints>42</SamplePoints>\n");
            file.insert(file.indexOf("-->"), QByteArray(size - file.size(), '-').replace(0, 1, " "));
            return file;
        };
        QTest::newRow("atomic: no room for the new file") << true << earlier(200) << 0 << false;
        QTest::newRow("atomic: no room, no earlier file") << true << QByteArray() << 0 << false;
        // The old file fills its one page exactly, and a document no longer than 4096 bytes can go
        // into it without a new page.
        QTest::newRow("in place: fits in the old file's page") << false << earlier(4096) << 0 << true;
        // The first 96 bytes past the old end still fit its page.
        QTest::newRow("in place: longer than the old file's page") << false << earlier(4000) << 3000 << false;
    }

    void settingsFileOnAFullDisk()
    {
        QFETCH(bool, folderWritable);
        QFETCH(QByteArray, previous);
        QFETCH(int, toolBarName);
        QFETCH(bool, saved);
        SmallDisk disk("64k");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString target = disk.filePath(QStringLiteral("options.xml"));
        if (!previous.isEmpty()) {
            QVERIFY(writeFile(target, previous));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                      | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        }
        // The program opens options.xml in its own folder and reaches the small disk through this
        // link, which is made even if its target does not exist yet.
        QVERIFY(QFile::link(target, optionsPath()));
        // Comes after the earlier file is written, which needs room, and before the folder is made
        // read-only, as the filler is a file in it.
        QVERIFY(disk.fill());
        if (!folderWritable) {
            QVERIFY(QFile::setPermissions(disk.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        }

        Widget window;
        window.show();
        presetSettings();
        // The name becomes part of the window state, where Qt stores it as UTF-16, and the state
        // is written in hex. 3000 letters thus add 12000 characters, far more than the 96 bytes
        // left in the page.
        if (toolBarName > 0)
            window.addToolBar(QStringLiteral("long"))->setObjectName(QString(toolBarName, QLatin1Char('t')));
        // The same writer, aimed at memory, gives the document that closing the window should
        // produce. It must run after the presets and the toolbar are set.
        QByteArray document;
        QBuffer buffer(&document);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && SettingsFile(window, *settings).write(buffer));
        if (!previous.isEmpty() && !folderWritable)
            QCOMPARE(document.size() > previous.size(), toolBarName > 0); // the row's premise
        // Only the rows with a read-only folder give up rights; in the others the lack of room
        // alone must stop the save.
        const QString warning = closeAnsweringBox(window, !folderWritable);
        const QByteArray after = QFile::exists(target) ? fileContents(target) : QByteArray("(none)");
        const QStringList files = disk.files();

        QVERIFY(!window.isVisible());
        QCOMPARE(warning, saved ? QString() : QStringLiteral("Can not open file."));
        if (saved)
            QCOMPARE(after, document);
        else
            QCOMPARE(after, previous.isEmpty() ? QByteArray("(none)") : previous);
        // A temporary file left by a failed save would appear here as an extra name.
        QCOMPARE(files, previous.isEmpty() ? QStringList{QStringLiteral("filler")}
                                           : (QStringList{QStringLiteral("filler"), QStringLiteral("options.xml")}));
    }

    // Save Image onto a full disk: the warning, no cut-short JPEG, and an
    // earlier image of that name stays whole; with room, the image replaces
    // it complete.
    void saveImageOnAFullDisk_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("room: replaces the earlier image") << false << true;
        QTest::newRow("full: the earlier image stays whole") << true << true;
        QTest::newRow("full: no partial image") << true << false;
    }

    void saveImageOnAFullDisk()
    {
        QFETCH(bool, full);
        QFETCH(bool, earlier);
        SmallDisk disk("1m");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString target = disk.filePath(QStringLiteral("chart.jpg"));
        QByteArray before;
        if (earlier) {
            // A real JPEG, but of 16 x 16 pixels, so that the size check below can tell it from
            // the chart.
            QImage small(16, 16, QImage::Format_RGB32);
            small.fill(Qt::red);
            QBuffer buffer(&before);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "JPEG"));
            QVERIFY(writeFile(target, before));
        }
        if (full)
            QVERIFY(disk.fill());

        Widget window;
        window.show();
        // The chart's size is taken below and compared with the saved image, so the window must be
        // laid out and on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 20; ++i)
            meter->deliver(reading(i));
        auto *chart = requireChild<DMMChart>(&window, "chart");
        const QSize chartSize = chart->grab().size();
        // The answers stand in the order in which the dialogs come: the file name, the question
        // about an existing file, then the final message.
        QList<ModalScript::Answer> answers{ModalScript::chooseFile(target)};
        if (earlier)
            answers << ModalScript::press(QMessageBox::Yes); // replace it?
        answers << ModalScript::press();
        QStringList messages;
        {
            ModalScript script(answers);
            requireChild<QAction>(&window, "actionSaveImage")->trigger();
            for (const ModalSeen &seen : script.seen)
                if (seen.kind == QLatin1String("message"))
                    messages << seen.text;
        }
        const QByteArray after = QFile::exists(target) ? fileContents(target) : QByteArray("(none)");
        const QStringList files = disk.files();

        // One final message, preceded by the question if the file exists. A second warning would
        // fail here.
        QCOMPARE(messages.size(), (earlier ? 1 : 0) + 1);
        QCOMPARE(messages.last(), full ? QStringLiteral("Can not open file.")
                                       : QStringLiteral("The chart is exported successfully."));
        if (full) {
            QCOMPARE(after, earlier ? before : QByteArray("(none)"));
        } else {
            // A JPEG begins with FF D8 and ends with FF D9, so a file cut short fails the second
            // half.
            QVERIFY(after.startsWith("\xff\xd8") && after.endsWith("\xff\xd9"));
            QCOMPARE(QImage::fromData(after, "JPEG").size(), chartSize);
        }
        QStringList expected;
        if (earlier || !full)
            expected << QStringLiteral("chart.jpg");
        if (full)
            expected << QStringLiteral("filler");
        QCOMPARE(files, expected);
    }

    // An image small enough to stay in the file's write buffer meets the
    // full disk only as the file is closed; that failure counts too.
    void smallImageOnAFullDisk()
    {
        SmallDisk disk("64k");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        QVERIFY(disk.fill());
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(!writeImageFile(small, disk.filePath(QStringLiteral("small.jpg"))));
        // Not even an empty small.jpg may stay behind.
        QCOMPARE(disk.files(), QStringList{QStringLiteral("filler")});
    }

    // A shared folder (writable by all, with the sticky bit) lets the user
    // make the new file but not rename it over one that another user owns,
    // even one the user may write: the last step of the atomic write fails,
    // and that is a failed save like any other. The old file stays, no
    // temporary file is left, and options.xml gets its warning.
    void fileTheFolderCannotReplace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("options.xml") << QStringLiteral("options.xml");
        QTest::newRow("Save Image") << QStringLiteral("chart.jpg");
    }

    void fileTheFolderCannotReplace()
    {
        QFETCH(QString, name);
        if (geteuid() != 0)
            QSKIP("The old file must be another user's: root's, saved over by nobody.");
        const bool settingsFile = name == QLatin1String("options.xml");
        const QString path = appDir() + QLatin1Char('/') + name;
        const QByteArray previous = settingsFile ? settingsXml("<SamplePoints>42</SamplePoints>") : QByteArray("an earlier image");
        QVERIFY(writeFile(path, previous));
        const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
        // The file itself is writable by all, so only the folder's sticky bit stands in the way of
        // the rename.
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0666), 0);
        const QByteArray folder = QFile::encodeName(appDir());
        struct stat before;
        QCOMPARE(stat(folder.constData(), &before), 0);
        QCOMPARE(chmod(folder.constData(), 01777), 0);
        // The guards also run when a check fails and returns early. 07777 keeps the permission and
        // sticky bits and drops the file type that st_mode holds as well.
        const auto restoreFolder = qScopeGuard([&] { chmod(folder.constData(), before.st_mode & 07777); });

        // The settings are saved by closing a window, which must show the warning; the image goes
        // straight to writeImageFile, whose result reports the failure.
        if (settingsFile) {
            Widget window;
            window.show();
            presetSettings();
            QCOMPARE(closeAnsweringBox(window, true), QStringLiteral("Can not open file."));
        } else {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::green);
            Unprivileged user;
            QVERIFY(!writeImageFile(image, path));
        }
        // Although the user may write to the old file, a failed rename must not turn into a write
        // in place.
        QCOMPARE(fileContents(path), previous);
        QCOMPARE(QDir(appDir()).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden), QStringList{name});
    }

    void exportToAReadOnlyFolder()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("old.xls"));
        QVERIFY(writeFile(target, "previous workbook"));
        // All may still list and enter the folder, so the old file is found and only making or
        // replacing a file is refused.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        Widget window;
        QStringList messages;
        {
            Unprivileged asUser;
            messages = exportTo(window, 3,
                                {ModalScript::chooseFile(target), ModalScript::press(QMessageBox::Yes),
                                 ModalScript::press()});
        }
        // Write access returns before the checks, so that QTemporaryDir can delete the folder
        // however they end.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // value() gives an empty text if no message came, so the check fails instead of reading
        // outside the list.
        QCOMPARE(messages.value(messages.size() - 1), QStringLiteral("The datas is exported failed."));
        QCOMPARE(fileContents(target), QByteArray("previous workbook"));
        // Hidden files are listed too, to catch a temporary file whose name begins with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.xls")});
    }

    void exportToAFullDisk()
    {
        SmallDisk disk("256k");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString target = disk.filePath(QStringLiteral("old.xls"));
        QVERIFY(writeFile(target, "previous workbook"));
        // The old workbook already has its room; none is left for a new one beside it.
        QVERIFY(disk.fill());

        QStringList messages;
        {
            Widget window;
            messages = exportTo(window, 2000,
                                {ModalScript::chooseFile(target), ModalScript::press(QMessageBox::Yes),
                                 ModalScript::press()});
        }
        QCOMPARE(messages.value(messages.size() - 1), QStringLiteral("The datas is exported failed."));
        QCOMPARE(fileContents(target), QByteArray("previous workbook"));
        QCOMPARE(disk.files(), (QStringList{QStringLiteral("filler"), QStringLiteral("old.xls")}));
    }

    // The file dialog does not accept a folder as the file: it opens it, and
    // nothing is written; the folder is left as it was.
    void exportToAFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("book.xls"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/inside"), "kept"));
        Widget window;
        for (int i = 0; i < 3; ++i)
            meter->deliver(reading(i));
        QStringList seen;
        // Enters the folder's path as the file name and confirms. The dialog arrives as a plain
        // QWidget pointer, so its accept slot is called by name.
        answerNextModal([&seen, folder](QWidget *modal) {
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(folder);
            QMetaObject::invokeMethod(modal, "accept");
            // Still up, now showing the folder's contents: the user cancels.
            answerNextModal([&seen](QWidget *stillOpen) {
                seen << QString::fromLatin1(stillOpen->metaObject()->className());
                stillOpen->close();
            });
        });
        requireChild<QAction>(&window, "actionExport")->trigger();
        // The same dialog is seen twice, as confirming a folder only opens it. Had the export gone
        // on, the second entry would be a message box.
        QCOMPARE(seen, (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QFileDialog")}));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("inside")});
        // book.xls is a folder, which the filter leaves out, so the list is empty unless something
        // was written beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Sets up a full QApplication, which the windows and dialogs need.
QTEST_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
