// documentrecorder <record file> <document>: appends the document's path to
// the record file, one line; the Windows shell starts it for a document type
// that a test has associated with it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3)
        return 2;
    FILE *record = _wfopen(argv[1], L"ab");
    if (!record)
        return 1;
    char path[4 * MAX_PATH];
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, path, sizeof path, nullptr, nullptr);
    const bool written = length > 0 && std::fprintf(record, "%s\n", path) > 0;
    return std::fclose(record) == 0 && written ? 0 : 1;
}
