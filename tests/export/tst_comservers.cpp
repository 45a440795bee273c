#include <export/comautomationobject.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <objbase.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

namespace {
const wchar_t *const progIds[] = {L"Scripting.Dictionary", L"Scripting.FileSystemObject"};

std::wstring guidText(const GUID &guid)
{
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

bool setString(HKEY root, const std::wstring &key, const wchar_t *name, const std::wstring &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

// The text value, or nothing.
std::optional<std::wstring> stringValue(HKEY root, const std::wstring &key, const wchar_t *name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

// The in-process servers of Wine's scrrun.dll, served out of process: each
// class gets an AppID whose DllSurrogate is empty, so that COM loads the DLL
// into a dllhost.exe of its own when a client asks for a local server, as our
// client asks for Excel. The keys go where the test Excel server puts its
// own (the machine's classes, else the user's) and are removed at the end.
class SurrogateRegistration
{
public:
    bool add(QString *error)
    {
        for (const wchar_t *progId : progIds) {
            CLSID server = {};
            if (FAILED(CLSIDFromProgID(progId, &server))) {
                *error = QStringLiteral("%1 is not registered").arg(QString::fromWCharArray(progId));
                return false;
            }
            const std::wstring id = guidText(server);
            const std::wstring classKey = L"Software\\Classes\\CLSID\\" + id;
            const std::wstring appKey = L"Software\\Classes\\AppID\\" + id;
            bool added = false;
            for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
                // One left by a run that crashed is ours; any other is not.
                const std::optional<std::wstring> appId = stringValue(root, classKey, L"AppID");
                if (appId && *appId != id) {
                    *error = QStringLiteral("%1 has an AppID already").arg(QString::fromStdWString(id));
                    return false;
                }
                if (setString(root, classKey, L"AppID", id) && setString(root, appKey, L"DllSurrogate", L"")) {
                    entries.push_back({root, classKey, appKey});
                    added = true;
                    break;
                }
                remove({root, classKey, appKey});
            }
            if (!added) {
                *error = QStringLiteral("cannot write the AppID keys of %1").arg(QString::fromStdWString(id));
                return false;
            }
        }
        return true;
    }

    ~SurrogateRegistration()
    {
        for (const Entry &entry : entries)
            remove(entry);
    }

private:
    struct Entry
    {
        HKEY root;
        std::wstring classKey;
        std::wstring appKey;
    };

    static void remove(const Entry &entry)
    {
        RegDeleteKeyValueW(entry.root, entry.classKey.c_str(), L"AppID");
        RegDeleteKeyW(entry.root, entry.appKey.c_str());
    }

    std::vector<Entry> entries;
};

QVariant call(IAutomationObject &object, const char *member, const QVariantList &args = {})
{
    bool ok = false;
    const QVariant result = object.dynamicCall(member, args, &ok);
    if (!ok)
        return QStringLiteral("failed: %1").arg(QLatin1String(member));
    return result;
}

// The process's private bytes: what a leak of the client's own allocations
// would grow.
qint64 privateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? qint64(counters.PagefileUsage)
                                                                                   : -1;
}

// Ends the dllhost.exe processes that this process started: Wine's keeps
// running after its last object is gone, and would hold the test's output
// open after it has ended.
void endSurrogates()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId() || _wcsicmp(entry.szExeFile, L"dllhost.exe") != 0)
            continue;
        if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

const std::chrono::milliseconds retryBudget(30000);
} // namespace

// Our COM client against automation servers that nobody on this project
// wrote: Wine's Scripting.Dictionary and Scripting.FileSystemObject, hosted
// out of process by dllhost.exe as Excel is a local server of its own. Every
// call crosses COM's marshalling through the IDispatch proxy.
class TestComServers : public QObject
{
    Q_OBJECT

public:
    ~TestComServers() override { endSurrogates(); }

private:
    SurrogateRegistration registration;
    QTemporaryDir dir;

    std::unique_ptr<ComAutomationObject> server(const QString &progId)
    {
        auto object = std::make_unique<ComAutomationObject>(retryBudget);
        if (!object->setControl(progId))
            return nullptr;
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QString error;
        QVERIFY2(registration.add(&error), qPrintable(error));
    }

    void cleanupTestCase() { endSurrogates(); }

    // The servers are reached out of process: our client asks for a local
    // server only, and the DLL that implements them stays out of this one.
    void outOfProcess()
    {
        const auto dictionary = server(QStringLiteral("Scripting.Dictionary"));
        QVERIFY(dictionary);
        QCOMPARE(call(*dictionary, "Count"), QVariant(0));
        QVERIFY(!GetModuleHandleW(L"scrrun.dll"));
    }

    // Keys and items of each argument type go in by a method, come back by
    // the parameterised property Item(key) and as the 1-D arrays of Keys and
    // Items, in order.
    void dictionaryValues()
    {
        const QDateTime time(QDate(2024, 2, 29), QTime(12, 34, 56));
        const QVariantList keys{QStringLiteral("text"), 42, 2.5, time, QStringLiteral("")};
        const QVariantList items{QStringLiteral("0012.50 MΩ"), -4143, 1e-300, true, QString::fromUtf16(u"x\0y\0", 4)};
        const auto dictionary = server(QStringLiteral("Scripting.Dictionary"));
        QVERIFY(dictionary);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(call(*dictionary, "Add(QVariant,QVariant)", {keys.at(i), items.at(i)}), QVariant());
        QCOMPARE(call(*dictionary, "Count"), QVariant(keys.size()));
        for (int i = 0; i < keys.size(); ++i) {
            const QVariant item = call(*dictionary, "Item(QVariant)", {keys.at(i)});
            QCOMPARE(item.userType(), items.at(i).userType());
            QCOMPARE(item, items.at(i));
            QCOMPARE(call(*dictionary, "Exists(QVariant)", {keys.at(i)}), QVariant(true));
        }
        QCOMPARE(call(*dictionary, "Exists(QVariant)", {QStringLiteral("tex")}), QVariant(false));
        QCOMPARE(call(*dictionary, "Exists(QVariant)", {false}), QVariant(false));
        QCOMPARE(call(*dictionary, "Keys()"), QVariant(keys));
        QCOMPARE(call(*dictionary, "Items()"), QVariant(items));
        QCOMPARE(call(*dictionary, "Remove(QVariant)", {42}), QVariant());
        QCOMPARE(call(*dictionary, "Count"), QVariant(keys.size() - 1));
        QCOMPARE(call(*dictionary, "RemoveAll()"), QVariant());
        QCOMPARE(call(*dictionary, "Keys()"), QVariant(QVariantList()));
    }

    // A property written (by name and by a setter) and read back, and that
    // the write took effect: text comparison finds a key in another case.
    void dictionaryProperty()
    {
        const auto dictionary = server(QStringLiteral("Scripting.Dictionary"));
        QVERIFY(dictionary);
        QCOMPARE(call(*dictionary, "CompareMode"), QVariant(0));
        QVERIFY(dictionary->setProperty("CompareMode", 1));
        QCOMPARE(call(*dictionary, "CompareMode"), QVariant(1));
        QCOMPARE(call(*dictionary, "Add(QVariant,QVariant)", {QStringLiteral("Key"), 1}), QVariant());
        QCOMPARE(call(*dictionary, "Exists(QVariant)", {QStringLiteral("KEY")}), QVariant(true));

        const auto other = server(QStringLiteral("Scripting.Dictionary"));
        QVERIFY(other);
        QCOMPARE(call(*other, "SetCompareMode(int)", {1}), QVariant());
        QCOMPARE(call(*other, "CompareMode"), QVariant(1));
    }

    // A text file written through FileSystemObject, read back through it and
    // from disk; the objects on the way are results of calls (TextStream,
    // File, Folder, Files).
    void textFileRoundTrip()
    {
        const auto files = server(QStringLiteral("Scripting.FileSystemObject"));
        QVERIFY(files);
        const QString folder = QDir::toNativeSeparators(dir.path());
        const QString path = call(*files, "BuildPath(QString,QString)", {folder, QStringLiteral("note.txt")}).toString();
        QCOMPARE(path, folder + QStringLiteral("\\note.txt"));
        const QString first = QStringLiteral("0012.50 MΩ, 500V");
        {
            const auto stream = files->querySubObject("CreateTextFile(QString,bool,bool)", {path, true, true});
            QVERIFY(stream);
            QCOMPARE(call(*stream, "WriteLine(QString)", {first}), QVariant());
            QCOMPARE(call(*stream, "Write(QString)", {QStringLiteral("Live")}), QVariant());
            QCOMPARE(call(*stream, "Close()"), QVariant());
        }
        QCOMPARE(call(*files, "FileExists(QString)", {path}), QVariant(true));
        const QString text = first + QStringLiteral("\r\nLive");
        {
            // For reading (1), not created, Unicode (-1).
            const auto stream = files->querySubObject("OpenTextFile(QString,int,bool,int)", {path, 1, false, -1});
            QVERIFY(stream);
            QCOMPARE(call(*stream, "ReadAll()"), QVariant(text));
            QCOMPARE(call(*stream, "AtEndOfStream"), QVariant(true));
            QCOMPARE(call(*stream, "Close()"), QVariant());
        }
        QFile written(dir.filePath(QStringLiteral("note.txt")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        written.close(); // Qt's handle does not share deletion
        QCOMPARE(bytes.left(2), QByteArray("\xff\xfe")); // UTF-16LE
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2),
                 text);

        const auto file = files->querySubObject("GetFile(QString)", {path});
        QVERIFY(file);
        QCOMPARE(call(*file, "Name"), QVariant(QStringLiteral("note.txt")));
        QCOMPARE(call(*file, "Size").toLongLong(), qint64(bytes.size()));
        const auto parent = files->querySubObject("GetFolder(QString)", {folder});
        QVERIFY(parent);
        QCOMPARE(call(*parent, "Path").toString().compare(folder, Qt::CaseInsensitive), 0);
        const auto contents = parent->querySubObject("Files");
        QVERIFY(contents);
        QCOMPARE(call(*contents, "Count"), QVariant(1));
        QCOMPARE(call(*files, "DeleteFile(QString)", {path}), QVariant());
        QCOMPARE(call(*files, "FileExists(QString)", {path}), QVariant(false));
    }

    // Calls the server cannot carry out fail cleanly: no result, ok false,
    // and the object goes on working.
    void cleanFailures_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QVariantList>("args");
        const QString dictionary = QStringLiteral("Scripting.Dictionary");
        const QString files = QStringLiteral("Scripting.FileSystemObject");
        const QString missing = QDir::toNativeSeparators(dir.filePath(QStringLiteral("missing.txt")));
        QTest::newRow("unknown method") << dictionary << QByteArray("Append(QVariant,QVariant)")
                                        << QVariantList{1, 2};
        QTest::newRow("unknown property") << dictionary << QByteArray("Length") << QVariantList();
        QTest::newRow("too few arguments") << dictionary << QByteArray("Add(QVariant)") << QVariantList{1};
        QTest::newRow("too many arguments") << dictionary << QByteArray("Exists(QVariant,QVariant)")
                                            << QVariantList{1, 2};
        QTest::newRow("text for a number") << dictionary << QByteArray("CompareMode")
                                           << QVariantList{QStringLiteral("binary")};
        QTest::newRow("array for a flag") << files << QByteArray("CreateTextFile(QString,bool)")
                                          << QVariantList{missing, QVariant(QVariantList{1, 2})};
        QTest::newRow("error raised") << files << QByteArray("OpenTextFile(QString,int)") << QVariantList{missing, 1};
    }

    void cleanFailures()
    {
        QFETCH(QString, progId);
        QFETCH(QByteArray, member);
        QFETCH(QVariantList, args);
        const auto object = server(progId);
        QVERIFY(object);
        bool ok = true;
        const QVariant result = object->dynamicCall(member.constData(), args, &ok);
        QVERIFY(!ok);
        QVERIFY(!result.isValid());
        QVERIFY(!object->querySubObject(member.constData(), args));
        if (progId == QLatin1String("Scripting.Dictionary"))
            QCOMPARE(call(*object, "Count"), QVariant(0));
        else
            QCOMPARE(call(*object, "FileExists(QString)", {args.at(0)}), QVariant(false));
    }

    // A result that is not an object gives no sub-object.
    void noSubObjectFromValue()
    {
        const auto files = server(QStringLiteral("Scripting.FileSystemObject"));
        QVERIFY(files);
        QVERIFY(!files->querySubObject("BuildPath(QString,QString)", {QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Thousands of calls that carry 64 KB texts and arrays both ways, and
    // make and drop sub-objects, leave the process no larger: a BSTR,
    // SAFEARRAY or interface proxy kept a round would show.
    void flatProcessSize()
    {
        const auto dictionary = server(QStringLiteral("Scripting.Dictionary"));
        const auto files = server(QStringLiteral("Scripting.FileSystemObject"));
        QVERIFY(dictionary && files);
        const QString big(32 * 1024, QLatin1Char('x'));
        const QString folder = QDir::toNativeSeparators(dir.path());
        const auto round = [&](int i) {
            const QString key = QString::number(i);
            call(*dictionary, "Add(QVariant,QVariant)", {key, big});
            const bool same = call(*dictionary, "Item(QVariant)", {key}) == QVariant(big)
                && call(*dictionary, "Items()").toList().size() == 1;
            call(*dictionary, "Remove(QVariant)", {key});
            const auto parent = files->querySubObject("GetFolder(QString)", {folder});
            return same && parent;
        };
        for (int i = 0; i < 100; ++i)
            QVERIFY(round(i));
        // Under Wine 1000 rounds grow it by a few pages; a proxy kept a round
        // is 600 KB, in any 1000 rounds. Wine may start one more thread in
        // this process at a moment of its own (seen on a busy machine), 1000 KB
        // in one step: so of up to three runs of 1000 rounds in a row, one
        // that grows it by less than 256 KB passes.
        const qint64 limit = 256 * 1024;
        qint64 grown = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const qint64 before = privateBytes();
            QVERIFY(before > 0);
            for (int i = 0; i < 1000; ++i)
                QVERIFY(round(i));
            grown = privateBytes() - before;
            qInfo("private bytes grown by %lld over 1000 rounds", grown);
            if (grown < limit)
                break;
        }
        QVERIFY2(grown < limit, qPrintable(QStringLiteral("grown by %1 bytes").arg(grown)));
    }
};

QTEST_MAIN(TestComServers)
#include "tst_comservers.moc"
