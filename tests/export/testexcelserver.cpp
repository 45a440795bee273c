#include "testexcelserver.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <oleauto.h>

#include <string>

namespace {
// {6C1B3E52-8A47-4F0E-9D3B-2A5E7C41B9D0}, this test server's own class.
const CLSID serverClass = {0x6c1b3e52, 0x8a47, 0x4f0e, {0x9d, 0x3b, 0x2a, 0x5e, 0x7c, 0x41, 0xb9, 0xd0}};
const wchar_t progId[] = L"Excel.Application";
const wchar_t progIdKey[] = L"Software\\Classes\\Excel.Application";
const wchar_t progIdClassKey[] = L"Software\\Classes\\Excel.Application\\CLSID";

std::wstring classText()
{
    wchar_t text[64] = {};
    StringFromGUID2(serverClass, text, 64);
    return text;
}

std::wstring classKey()
{
    return L"Software\\Classes\\CLSID\\" + classText();
}

QString failure(const char *call, HRESULT result)
{
    return QStringLiteral("%1: 0x%2").arg(QLatin1String(call)).arg(ulong(result), 8, 16, QLatin1Char('0'));
}

bool setDefaultValue(HKEY root, const std::wstring &key, const std::wstring &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

enum class Kind { Application, Workbooks, Workbook, Sheets, Worksheet, Range };
enum class Use { Property, Method, Child };

struct Member
{
    const char *name;
    Use use;
    Kind child; // what a Child member gives
};

// The members each object serves, by DISPID (index + 1).
QVector<Member> membersOf(Kind kind)
{
    switch (kind) {
    case Kind::Application:
        return {{"Visible", Use::Property, kind},
                {"DisplayAlerts", Use::Property, kind},
                {"Workbooks", Use::Child, Kind::Workbooks},
                {"ActiveWorkbook", Use::Child, Kind::Workbook},
                {"Quit", Use::Method, kind}};
    case Kind::Workbooks:
        return {{"Add", Use::Method, kind}};
    case Kind::Workbook:
        return {{"Sheets", Use::Child, Kind::Sheets}, {"SaveAs", Use::Method, kind}, {"Close", Use::Method, kind}};
    case Kind::Sheets:
        return {{"Item", Use::Child, Kind::Worksheet}};
    case Kind::Worksheet:
        return {{"Cells", Use::Child, Kind::Range}, {"Range", Use::Child, Kind::Range}};
    case Kind::Range:
        return {{"Value", Use::Property, kind}, {"NumberFormat", Use::Property, kind}};
    }
    return {};
}

QVariant decoded(const VARIANT &value);

// Rows first, as Excel reads a 2-D array.
QVariant decodedArray(SAFEARRAY *array)
{
    const UINT dimensions = SafeArrayGetDim(array);
    LONG lower[2] = {0, 0};
    LONG upper[2] = {-1, -1};
    for (UINT d = 0; d < dimensions && d < 2; ++d) {
        SafeArrayGetLBound(array, d + 1, &lower[d]);
        SafeArrayGetUBound(array, d + 1, &upper[d]);
    }
    const auto cell = [array](LONG *index) {
        VARIANT item;
        VariantInit(&item);
        const QVariant value = SUCCEEDED(SafeArrayGetElement(array, index, &item)) ? decoded(item)
                                                                                   : QVariant(QStringLiteral("bad index"));
        VariantClear(&item);
        return value;
    };
    QVariantList list;
    for (LONG r = lower[0]; r <= upper[0]; ++r) {
        if (dimensions == 1) {
            LONG index[1] = {r};
            list.append(cell(index));
            continue;
        }
        QVariantList row;
        for (LONG c = lower[1]; c <= upper[1]; ++c) {
            LONG index[2] = {r, c};
            row.append(cell(index));
        }
        list.append(QVariant(row));
    }
    return dimensions == 1 || dimensions == 2 ? QVariant(list) : QVariant(QStringLiteral("%1-D array").arg(dimensions));
}

// What the client sent, in the types the export's expectations use; anything
// else is recorded as a text naming it, so that a comparison shows it.
QVariant decoded(const VARIANT &value)
{
    switch (value.vt) {
    case VT_EMPTY:
        return QVariant();
    case VT_BSTR:
        return QString::fromWCharArray(value.bstrVal, int(SysStringLen(value.bstrVal)));
    case VT_I4:
        return int(value.lVal);
    case VT_R8:
        return value.dblVal;
    case VT_BOOL:
        if (value.boolVal == VARIANT_TRUE || value.boolVal == VARIANT_FALSE)
            return value.boolVal == VARIANT_TRUE;
        return QStringLiteral("VT_BOOL %1").arg(value.boolVal);
    case VT_ARRAY | VT_VARIANT:
        return decodedArray(value.parray);
    default:
        return QStringLiteral("VARTYPE %1").arg(value.vt);
    }
}
} // namespace

class TestExcelServer::Object : public IDispatch
{
public:
    Object(TestExcelServer &server, Kind kind, const QString &name)
        : server(server)
        , name(name)
        , members(membersOf(kind))
    {
        ++server.alive;
    }
    virtual ~Object() { --server.alive; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *object = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        *info = nullptr;
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override
    {
        if (server.rejectLookups && server.rejects(name, QString::fromWCharArray(names[0])))
            return server.rejection;
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        const QString wanted = QString::fromWCharArray(names[0]);
        for (int i = 0; i < members.size(); ++i) {
            if (wanted.compare(QLatin1String(members.at(i).name), Qt::CaseInsensitive) == 0) {
                ids[0] = i + 1;
                spellings[ids[0]] = wanted;
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                     EXCEPINFO *exception, UINT *) override
    {
        if (id < 1 || id > members.size())
            return DISP_E_MEMBERNOTFOUND;
        if (server.rejects(name, QLatin1String(members.at(id - 1).name)))
            return server.rejection;
        const Member &member = members.at(id - 1);
        const QString spelling = spellings.value(id, QLatin1String(member.name));
        QVariantList args;
        for (UINT i = params->cArgs; i > 0; --i)
            args.append(decoded(params->rgvarg[i - 1]));
        if (result)
            VariantInit(result);

        if (flags & DISPATCH_PROPERTYPUT) {
            const bool namedValue = params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
            if (member.use != Use::Property || !namedValue || params->cArgs != 1)
                return DISP_E_MEMBERNOTFOUND;
            server.calls.append({name, QStringLiteral("put"), spelling, args});
            return S_OK;
        }
        if (params->cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        server.calls.append({name, QStringLiteral("invoke"), spelling, args});
        if (member.use == Use::Child) {
            if (!result)
                return E_INVALIDARG;
            QStringList texts;
            for (const QVariant &arg : args)
                texts.append(arg.toString());
            result->vt = VT_DISPATCH;
            result->pdispVal = new Object(server, member.child,
                                          QStringLiteral("%1(%2)").arg(spelling, texts.join(QLatin1Char(','))));
            return S_OK;
        }
        if (qstrcmp(member.name, "SaveAs") == 0)
            return saveAs(args.value(0).toString(), result, exception);
        return S_OK;
    }

private:
    HRESULT saveAs(const QString &path, VARIANT *result, EXCEPINFO *exception)
    {
        if (!server.saveAsWrites.isNull()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(server.saveAsWrites) != server.saveAsWrites.size())
                return raise(exception, L"The file could not be written.");
        }
        if (server.saveAsRaises)
            return raise(exception, L"SaveAs failed.");
        if (result && server.saveAsResult.userType() == QMetaType::Bool) {
            result->vt = VT_BOOL;
            result->boolVal = server.saveAsResult.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (result && server.saveAsResult.isValid()) {
            result->vt = VT_I4;
            result->lVal = server.saveAsResult.toInt();
        }
        return S_OK;
    }

    static HRESULT raise(EXCEPINFO *exception, const wchar_t *description)
    {
        if (exception) {
            *exception = EXCEPINFO();
            exception->scode = E_FAIL;
            exception->bstrSource = SysAllocString(progId);
            exception->bstrDescription = SysAllocString(description);
        }
        return DISP_E_EXCEPTION;
    }

    TestExcelServer &server;
    QString name;
    QVector<Member> members;
    QHash<DISPID, QString> spellings; // as the client last asked for each
    ULONG references = 1;
};

class TestExcelServer::Factory : public IClassFactory
{
public:
    explicit Factory(TestExcelServer &server)
        : server(server)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory *>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by the server, not counted.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        server.calls.append({QStringLiteral("application"), QStringLiteral("create"),
                             QString::fromWCharArray(progId), {}});
        auto *application = new Object(server, Kind::Application, QStringLiteral("application"));
        const HRESULT result = application->QueryInterface(riid, object);
        application->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    TestExcelServer &server;
};

TestExcelServer::TestExcelServer()
    : factory(std::make_unique<Factory>(*this))
{
}

TestExcelServer::~TestExcelServer()
{
    stop();
}

bool TestExcelServer::start(QString *error)
{
    if (thread.joinable())
        return true;
    stopRequest = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::promise<QString> registration;
    std::future<QString> registered = registration.get_future();
    thread = std::thread([this, &registration] { serve(registration); });
    *error = registered.get();
    if (error->isEmpty())
        return true;
    stop();
    return false;
}

// The server's own thread and apartment, as Excel's objects live in a
// process and apartment of their own: the client's calls reach them through
// COM's proxies, and their arguments and results are marshalled both ways.
// Tells registration why the server could not be registered (or nothing), and
// serves until stopped.
void TestExcelServer::serve(std::promise<QString> &registration)
{
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    DWORD cookie = 0;
    const QString error = SUCCEEDED(initialised) ? registerClass(&cookie) : failure("CoInitializeEx", initialised);
    registration.set_value(error);
    if (error.isEmpty()) {
        // An apartment's calls arrive as window messages.
        while (MsgWaitForMultipleObjects(1, &stopRequest, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        CoRevokeClassObject(cookie);
    }
    if (SUCCEEDED(initialised))
        CoUninitialize();
}

QString TestExcelServer::registerClass(DWORD *cookie)
{
    CLSID registered = {};
    if (SUCCEEDED(CLSIDFromProgID(progId, &registered)) && !IsEqualCLSID(registered, serverClass))
        return QStringLiteral("another Excel.Application is registered here");
    // Wine reads class keys from the machine's hive only; Windows also from
    // the user's own, where a user without administrator rights can write.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        keysRoot = root;
        if (setDefaultValue(root, progIdClassKey, classText()) && setDefaultValue(root, classKey(), progId))
            break;
        removeKeys();
    }
    if (!keysRoot)
        return QStringLiteral("cannot write the class keys under Software\\Classes");
    const HRESULT result =
        CoRegisterClassObject(serverClass, factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, cookie);
    return FAILED(result) ? failure("CoRegisterClassObject", result) : QString();
}

void TestExcelServer::stop()
{
    if (thread.joinable()) {
        SetEvent(stopRequest);
        thread.join();
    }
    if (stopRequest)
        CloseHandle(stopRequest);
    stopRequest = nullptr;
    removeKeys();
}

bool TestExcelServer::rejects(const QString &object, const QString &member)
{
    if (!inBurst(object, member) && !rejectsByCount(member))
        return false;
    ++rejected;
    Sleep(DWORD(rejectionTakes.count()));
    return true;
}

bool TestExcelServer::rejectsByCount(const QString &member)
{
    if (rejectCalls == 0 || (!rejectMember.isEmpty() && member.compare(rejectMember, Qt::CaseInsensitive) != 0))
        return false;
    if (rejectCalls > 0)
        --rejectCalls;
    return true;
}

void TestExcelServer::rejectInBursts(const QStringList &members, std::chrono::milliseconds length, Bursts per)
{
    burstMembers = members;
    burstLength = length;
    burstsPer = per;
    burstStarts.clear();
}

bool TestExcelServer::inBurst(const QString &object, const QString &member)
{
    if (!burstMembers.contains(member, Qt::CaseInsensitive))
        return false;
    const QString key = (burstsPer == Bursts::EachObject ? object + QLatin1Char('/') : QString()) + member.toLower();
    const auto now = std::chrono::steady_clock::now();
    const auto start = burstStarts.insert(key, burstStarts.value(key, now));
    return now - *start < burstLength;
}

void TestExcelServer::removeKeys()
{
    if (!keysRoot)
        return;
    RegDeleteKeyW(keysRoot, progIdClassKey);
    RegDeleteKeyW(keysRoot, progIdKey);
    RegDeleteKeyW(keysRoot, classKey().c_str());
    keysRoot = nullptr;
}
