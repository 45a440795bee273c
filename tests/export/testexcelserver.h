#pragma once

#include "recordingautomation.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <objbase.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

// A stand-in for Excel's automation server, for tests through the real COM
// path: a class object registered as the local server of the ProgID
// "Excel.Application" (its keys under HKLM\Software\Classes, the only place
// Wine reads them from, else under the user's) by a thread of this process in an apartment of its
// own, serving the part of Excel's object model that the export uses:
// Application, Workbooks, Workbook, Sheets, Worksheet, Range.
//
// Every object records each call it gets into calls: "create" for a new
// application, "invoke" for a method call or property read, "put" for a
// property write, with the member as the client spelled it and the arguments
// decoded here from their VARIANTs (by this file's own reading, not the
// client's). A sub-object is named after the call that made it, as the
// recording fake names them: "Range(B2:B4)". By default SaveAs writes a small
// file at its path and returns no value, as Excel's does. The server's thread
// records and reads the switches only while a client's call waits for it.
class TestExcelServer
{
public:
    TestExcelServer();
    ~TestExcelServer();
    TestExcelServer(const TestExcelServer &) = delete;
    TestExcelServer &operator=(const TestExcelServer &) = delete;

    // Registers the server. False, with the reason, when it cannot, or when
    // some other "Excel.Application" is registered, which it never replaces.
    bool start(QString *error);
    void stop();

    // Server objects that a client still holds.
    int aliveObjects() const { return alive; }

    QVector<AutomationCall> calls;
    // A busy server, as Excel is just after it started or while it works:
    // the next rejectCalls calls (every call when negative) are answered with
    // rejection, run nothing and are counted in rejected, not recorded in
    // calls. Invoke rejects; GetIDsOfNames too when rejectLookups; only calls
    // of the member rejectMember when it is set.
    HRESULT rejection = RPC_E_CALL_REJECTED;
    int rejectCalls = 0;
    bool rejectLookups = false;
    QString rejectMember;
    int rejected = 0;
    // How long the server takes to answer a call with rejection.
    std::chrono::milliseconds rejectionTakes{0};
    // Busy in bursts as well: the first call of each of these members starts
    // a burst of that length, in which every call of the member is rejected;
    // with EachObject, the first call on each object starts that object's
    // burst. No members, no bursts.
    enum class Bursts { Server, EachObject };
    void rejectInBursts(const QStringList &members, std::chrono::milliseconds length, Bursts per = Bursts::Server);
    QVariant saveAsResult;     // a bool or an int; no value when invalid
    bool saveAsRaises = false; // raises an error after it wrote the file
    QByteArray saveAsWrites = "test workbook"; // written at the path unless null

private:
    class Factory;
    class Object;
    friend class Object;

    void serve(std::promise<QString> &registration);
    // Registers the server in the calling thread's apartment; the reason
    // when it cannot, else nothing.
    QString registerClass(DWORD *cookie);

    std::unique_ptr<Factory> factory;
    std::thread thread;
    HANDLE stopRequest = nullptr;
    void removeKeys();
    // Whether the server is busy for the call of member on the object of
    // that name that has just come in.
    bool rejects(const QString &object, const QString &member);
    bool rejectsByCount(const QString &member);
    bool inBurst(const QString &object, const QString &member);

    QStringList burstMembers;
    std::chrono::milliseconds burstLength{0};
    Bursts burstsPer = Bursts::Server;
    // by member in lower case, after the object's name and a slash for EachObject
    QHash<QString, std::chrono::steady_clock::time_point> burstStarts;

    HKEY keysRoot = nullptr; // where this server wrote its keys, the only ones it removes
    std::atomic<int> alive{0};
};
