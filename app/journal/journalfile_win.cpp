#include "journalfile.h"

#include <windows.h>

namespace {

JournalFile::Error errorOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return JournalFile::Error::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return JournalFile::Error::NotWritable;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return JournalFile::Error::InUse;
    default:
        return JournalFile::Error::Other;
    }
}

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool exists(const QString &path)
{
    return GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16())) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

JournalFile::~JournalFile()
{
    close();
}

JournalFile::Error JournalFile::open(const QString &name)
{
    close();
    // Others may read the file and delete it (only its owner does), but not
    // write it: a second program's open fails with a sharing violation. A
    // killed process's handles are closed by the system, so its file opens.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(name.utf16()), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A file being deleted by the program that ends with it refuses
        // every open as access denied.
        if (error == ERROR_ACCESS_DENIED && exists(name))
            return Error::InUse;
        return errorOf(error);
    }
    // Every write goes to the end from here: each advances the file
    // position, and truncate() leaves it at the new end.
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) {
        CloseHandle(file);
        return Error::Other;
    }
    handle = reinterpret_cast<qintptr>(file);
    path = name;
    length = size.QuadPart;
    return Error::None;
}

JournalFile::Error JournalFile::append(const char *data, qint64 size)
{
    if (handle == -1)
        return Error::Other;
    qint64 done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!WriteFile(handleOf(handle), data + done, DWORD(size - done), &written, nullptr) || written == 0) {
            const DWORD error = GetLastError();
            // Back to the last whole line, and the file position with it.
            truncate(length);
            return written == 0 && error == ERROR_SUCCESS ? Error::DiskFull : errorOf(error);
        }
        done += written;
    }
    length += size;
    return Error::None;
}

bool JournalFile::sync()
{
    return handle != -1 && FlushFileBuffers(handleOf(handle));
}

bool JournalFile::truncate(qint64 size)
{
    if (handle == -1)
        return false;
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(handleOf(handle), at, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(handle)))
        return false;
    length = size;
    return true;
}

void JournalFile::remove()
{
    if (handle == -1)
        return;
    // Emptied first: what a racing start finds under the name holds nothing.
    truncate(0);
    DeleteFileW(reinterpret_cast<const wchar_t *>(path.utf16()));
    close();
}

void JournalFile::close()
{
    if (handle != -1)
        CloseHandle(handleOf(handle));
    handle = -1;
    length = 0;
}

bool JournalFile::heldElsewhere(const QString &name)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(name.utf16()), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || (error == ERROR_ACCESS_DENIED && exists(name));
}
