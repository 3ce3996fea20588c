// What the Windows-side test hosts and the shell benchmark share: the
// plug-in's exported function types and their lookup, the host's defaults
// record for ListSetDefaultParams, PASS/FAIL checks, and reading, writing and
// narrowing text and files.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// ---- the plug-in's exports ----

using ListLoadW = HWND(WINAPI*)(HWND, wchar_t*, int);
using ListLoadNextW = int(WINAPI*)(HWND, HWND, wchar_t*, int);
using ListCloseWindow = void(WINAPI*)(HWND);
using ListSearchTextW = int(WINAPI*)(HWND, wchar_t*, int);
using ListPrintW = int(WINAPI*)(HWND, wchar_t*, wchar_t*, int, RECT*);
using ListSetDefaultParams = void(WINAPI*)(const void*);
using ListGetDetectString = void(WINAPI*)(char*, int);
// A counter the stand-in runtime exports, such as StandInPendingTasks.
using CountFunction = LONG(WINAPI*)();

// The function `module` exports as `name`, or null when the module or the
// export is missing.
template <class Function>
Function Export(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// ---- text and files ----

// `text` in the code page `codePage`.
inline std::string Narrow(const std::wstring& text, UINT codePage = CP_UTF8) {
    if (text.empty()) return std::string();
    int size =
        WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

// Replaces the file at `path` with `bytes`; false when not all were written.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// The file's bytes, or nothing when it cannot be opened while other handles
// on it hold no more access than `sharing` (FILE_SHARE_* flags) allows.
inline std::optional<std::string> ReadBytes(const std::wstring& path, DWORD sharing) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    std::vector<char> chunk(1 << 16);
    DWORD got = 0;
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0) {
        bytes.append(chunk.data(), got);
    }
    CloseHandle(file);
    return bytes;
}

// ---- the host's defaults record ----

// The record a host hands to ListSetDefaultParams: bytes 0-1 its size
// (little-endian), bytes 4 and 8 the interface version 1.10, and from byte 12
// a 260-byte field with the ANSI path of the host's settings file.
constexpr std::size_t kHostRecordSize = 272;
constexpr std::size_t kHostRecordPathOffset = 12;
constexpr std::size_t kHostRecordPathSize = 260;

// A record naming `hostIni` (ANSI bytes) as the host's settings file. The
// path is copied into the 260-byte field as it is: a path of 260 bytes or
// more leaves the field without a zero byte.
inline std::vector<unsigned char> MakeHostRecord(const std::string& hostIni) {
    std::vector<unsigned char> record(kHostRecordSize, 0);
    record[0] = static_cast<unsigned char>(kHostRecordSize & 0xFF);
    record[1] = static_cast<unsigned char>(kHostRecordSize >> 8);
    record[4] = 10;
    record[8] = 1;
    std::memcpy(record.data() + kHostRecordPathOffset, hostIni.data(),
                hostIni.size() < kHostRecordPathSize ? hostIni.size() : kHostRecordPathSize);
    return record;
}

// The record a host with its settings in `settingsFolder` sends: its
// settings file is "host.ini" there, the path cut to 259 bytes so that the
// field always ends in a zero byte.
inline std::vector<unsigned char> MakeHostRecordFor(const std::wstring& settingsFolder) {
    const std::string hostIni = Narrow(settingsFolder + L"\\host.ini", CP_ACP);
    return MakeHostRecord(hostIni.substr(0, kHostRecordPathSize - 1));
}

// ---- checks ----

inline int failures = 0;  // checks failed so far

// Prints one PASS or FAIL line for `what` and counts a failure.
inline void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}
