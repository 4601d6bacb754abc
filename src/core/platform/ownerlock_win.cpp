#include "core/platform/ownerlock.h"

#include <windows.h>

// The owner keeps the file open without sharing write or delete access: the system closes the
// handle when the process ends however it ends, and until then no one else can open the file
// for writing.

qintptr OwnerLock::createLocked(const QString& path, const QByteArray& contents)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_WRITE, FILE_SHARE_READ,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return invalidHandle;
    DWORD written = 0;
    if (!WriteFile(file, contents.constData(), static_cast<DWORD>(contents.size()), &written, nullptr)
        || written != static_cast<DWORD>(contents.size())) {
        CloseHandle(file);
        DeleteFileW(reinterpret_cast<const wchar_t*>(path.utf16()));
        return invalidHandle;
    }
    return reinterpret_cast<qintptr>(file);
}

void OwnerLock::release(qintptr handle, const QString& path)
{
    // The file cannot be deleted while our own handle denies delete access to others.
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.utf16()));
}

OwnerLock::State OwnerLock::lockStateOf(const QString& path)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return State::Released;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? State::Held : State::Unknown;
}
