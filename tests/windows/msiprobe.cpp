// Test helper for the installer's tests: asks Windows itself what an install
// left behind, as Explorer and Apps & features see it.
//   msiprobe products <upgrade-code>
//       one line a product of that upgrade code:
//       <product code> TAB <version> TAB <name> TAB icon|no-icon TAB <display icon>
//       (icon: the product's icon, cached by the installer, is an icon file;
//       display icon: the DisplayIcon of its Apps & features entry)
//   msiprobe shortcut <name.lnk>
//       the shortcut in the Start menu's programs (all users', then the
//       user's): <path> TAB <target> TAB <working folder>; status 1 if none
//   msiprobe start <file.lnk> <window title> <seconds>
//       opens the shortcut as Explorer does, waits for the program's window
//       with that title, prints "shown", closes it as the title bar's close
//       button does, and waits for the program to end; status 0 only if it
//       ended by itself with status 0
//   msiprobe message <text> <seconds>
//       waits for a message box whose text holds <text>, prints its text and
//       presses its OK button; status 1 if none came
#include <windows.h>
#include <msi.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void print(const std::wstring &text)
{
    // UTF-8 on stdout, whatever the console's code page.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], size, nullptr, nullptr);
    std::fputs(bytes.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

std::wstring productInfo(const wchar_t *product, const wchar_t *property)
{
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value / sizeof value[0];
    if (MsiGetProductInfoW(product, property, value, &size) != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

bool isIconFile(const std::wstring &path)
{
    if (path.empty())
        return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    unsigned char header[4] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, header, sizeof header, &read, nullptr) && read == sizeof header
        && header[0] == 0 && header[1] == 0 && header[2] == 1 && header[3] == 0;
    CloseHandle(file);
    return ok;
}

std::wstring displayIcon(const wchar_t *product)
{
    const std::wstring key = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + product;
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"DisplayIcon", RRF_RT_REG_SZ, nullptr, value, &size)
        != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

int products(const wchar_t *upgradeCode)
{
    wchar_t product[39] = {};
    for (DWORD i = 0; MsiEnumRelatedProductsW(upgradeCode, 0, i, product) == ERROR_SUCCESS; ++i) {
        const std::wstring icon = productInfo(product, INSTALLPROPERTY_PRODUCTICON);
        print(std::wstring(product) + L"\t" + productInfo(product, INSTALLPROPERTY_VERSIONSTRING) + L"\t"
              + productInfo(product, INSTALLPROPERTY_INSTALLEDPRODUCTNAME) + L"\t"
              + (isIconFile(icon) ? L"icon" : L"no-icon") + L"\t" + displayIcon(product));
    }
    return 0;
}

int shortcut(const wchar_t *name)
{
    for (int folder : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
        wchar_t programs[MAX_PATH] = {};
        if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, programs)))
            continue;
        const std::wstring path = std::wstring(programs) + L"\\" + name;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        IShellLinkW *link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void **>(&link))))
            return 2;
        IPersistFile *file = nullptr;
        wchar_t target[MAX_PATH] = {};
        wchar_t workingFolder[MAX_PATH] = {};
        bool loaded = false;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
            loaded = SUCCEEDED(file->Load(path.c_str(), STGM_READ))
                && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
                && SUCCEEDED(link->GetWorkingDirectory(workingFolder, MAX_PATH));
            file->Release();
        }
        link->Release();
        if (!loaded)
            return 2;
        print(path + L"\t" + target + L"\t" + workingFolder);
        return 0;
    }
    return 1;
}

struct WindowSearch
{
    DWORD process;
    const wchar_t *title;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<WindowSearch *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if ((search->process == 0 || process == search->process) && IsWindowVisible(window)
        && std::wcscmp(title, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int start(const wchar_t *link, const wchar_t *title, int seconds)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = link;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        print(L"cannot open the shortcut, error " + std::to_wstring(GetLastError()));
        return 1;
    }
    const DWORD deadline = GetTickCount() + DWORD(seconds) * 1000;
    WindowSearch search = {info.hProcess ? GetProcessId(info.hProcess) : 0, title, nullptr};
    while (!search.found && GetTickCount() < deadline) {
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(100);
    }
    if (!search.found) {
        print(L"no window titled \"" + std::wstring(title) + L"\"");
        return 1;
    }
    print(L"shown");

    HANDLE process = info.hProcess;
    if (!process) {
        DWORD id = 0;
        GetWindowThreadProcessId(search.found, &id);
        process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    }
    PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    const DWORD left = deadline > GetTickCount() ? deadline - GetTickCount() : 1000;
    if (!process || WaitForSingleObject(process, left) != WAIT_OBJECT_0) {
        print(L"the program did not end");
        return 1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    print(L"ended with status " + std::to_wstring(status));
    return status == 0 ? 0 : 1;
}

struct MessageSearch
{
    const wchar_t *text;
    HWND box;
    std::wstring found;
};

BOOL CALLBACK collectText(HWND child, LPARAM parameter)
{
    auto *texts = reinterpret_cast<std::wstring *>(parameter);
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    if (*text) {
        if (!texts->empty())
            *texts += L" ";
        *texts += text;
    }
    return TRUE;
}

BOOL CALLBACK matchMessage(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<MessageSearch *>(parameter);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (!IsWindowVisible(window) || std::wcscmp(className, L"#32770") != 0)
        return TRUE;
    std::wstring texts;
    EnumChildWindows(window, collectText, reinterpret_cast<LPARAM>(&texts));
    if (texts.find(search->text) == std::wstring::npos)
        return TRUE;
    search->box = window;
    search->found = texts;
    return FALSE;
}

int message(const wchar_t *text, int seconds)
{
    const DWORD deadline = GetTickCount() + DWORD(seconds) * 1000;
    MessageSearch search = {text, nullptr, std::wstring()};
    while (!search.box && GetTickCount() < deadline) {
        EnumWindows(matchMessage, reinterpret_cast<LPARAM>(&search));
        if (!search.box)
            Sleep(100);
    }
    if (!search.box) {
        print(L"no such message box");
        return 1;
    }
    print(search.found);
    PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 2;
    if (argc == 3 && std::wcscmp(argv[1], L"products") == 0)
        result = products(argv[2]);
    else if (argc == 3 && std::wcscmp(argv[1], L"shortcut") == 0)
        result = shortcut(argv[2]);
    else if (argc == 5 && std::wcscmp(argv[1], L"start") == 0)
        result = start(argv[2], argv[3], _wtoi(argv[4]));
    else if (argc == 4 && std::wcscmp(argv[1], L"message") == 0)
        result = message(argv[2], _wtoi(argv[3]));
    else
        std::fputs("usage: msiprobe products <upgrade-code> | shortcut <name.lnk> | "
                   "start <file.lnk> <title> <seconds> | message <text> <seconds>\n", stderr);
    CoUninitialize();
    return result;
}
