// Windows-side test host: loads Quillon-Win64.dll from a fresh plug-in
// folder, as a file manager would, and checks what ListSetDefaultParams and
// ListGetDetectString do with real files. Prints one PASS or FAIL line per
// check and exits non-zero when any check failed.
//
// Usage: wine-settings-host.exe <path of Quillon-Win64.dll> <empty work folder>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using SetDefaultParams = void(WINAPI*)(const void*);
using GetDetectString = void(WINAPI*)(char*, int);

constexpr std::size_t kRecordSize = 272;
constexpr std::size_t kPathOffset = 12;
constexpr std::size_t kPathSize = 260;

const char kSeed[] =
    "; shipped beside the plug-in\r\n"
    "[Extensions]\r\n"
    "HTML=html,htm\r\n"
    "Markdown=md,markdown\r\n"
    "AsciiDoc=adoc\r\n";
const char kSeedRule[] = "EXT=\"html\"|EXT=\"htm\"|EXT=\"md\"|EXT=\"markdown\"|EXT=\"adoc\"";
const char kEmptyRule[] = "EXT=\"\"|EXT=\"\"|EXT=\"\"";

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

bool LastWriteTime(const std::wstring& path, FILETIME& time) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    time = data.ftLastWriteTime;
    return true;
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A record naming `hostIni` as the host's settings file. The path is copied
// into the 260-byte field as it is: a path of 260 bytes or more leaves the
// field without a zero byte.
std::vector<unsigned char> MakeRecord(const std::string& hostIni) {
    std::vector<unsigned char> record(kRecordSize, 0);
    record[0] = static_cast<unsigned char>(kRecordSize & 0xFF);
    record[1] = static_cast<unsigned char>(kRecordSize >> 8);
    record[4] = 10;  // interface version 1.10 as a host would send it
    record[8] = 1;
    std::memcpy(record.data() + kPathOffset, hostIni.data(), hostIni.size() < kPathSize ? hostIni.size() : kPathSize);
    return record;
}

std::string DetectString(GetDetectString get, int size) {
    std::vector<char> buffer(static_cast<std::size_t>(size) + 64, '#');
    get(buffer.data(), size);
    for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i) {
        if (buffer[i] != '#') return "<written past the buffer>";
    }
    if (std::memchr(buffer.data(), 0, static_cast<std::size_t>(size)) == nullptr) return "<no zero byte>";
    return std::string(buffer.data());
}

void CheckDetectString(GetDetectString get, const std::string& rule, const std::string& when) {
    int exact = static_cast<int>(rule.size()) + 1;
    Check(DetectString(get, exact) == rule, "detect string in a buffer that fits exactly, " + when);
    Check(DetectString(get, exact - 1).empty(), "empty detect string in a buffer one byte too small, " + when);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::printf("FAIL: usage: wine-settings-host <Quillon-Win64.dll> <work folder>\n");
        return 2;
    }
    const std::wstring work = argv[2];
    const std::wstring plugin = work + L"\\plugin";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW(plugin.c_str(), nullptr);
    const std::wstring pluginDll = plugin + L"\\Quillon-Win64.dll";
    if (!CopyFileW(argv[1], pluginDll.c_str(), FALSE) || !WriteBytes(plugin + L"\\quillon.ini", kSeed)) {
        std::printf("FAIL: could not lay out the plug-in folder %ls\n", plugin.c_str());
        return 2;
    }

    HMODULE module = LoadLibraryW(pluginDll.c_str());
    Check(module != nullptr, "Quillon-Win64.dll loads");
    if (!module) return 1;
    auto setDefaults =
        reinterpret_cast<SetDefaultParams>(reinterpret_cast<void*>(GetProcAddress(module, "ListSetDefaultParams")));
    auto getDetect =
        reinterpret_cast<GetDetectString>(reinterpret_cast<void*>(GetProcAddress(module, "ListGetDetectString")));
    Check(setDefaults != nullptr, "ListSetDefaultParams exported under its plain name");
    Check(getDetect != nullptr, "ListGetDetectString exported under its plain name");
    if (!setDefaults || !getDetect) return 1;

    // Before any record: nothing loaded.
    CheckDetectString(getDetect, kEmptyRule, "before ListSetDefaultParams");

    // A settings folder without "quillon.ini": the seed is copied there.
    const std::wstring fresh = work + L"\\fresh";
    CreateDirectoryW(fresh.c_str(), nullptr);
    auto record = MakeRecord(Narrow(fresh + L"\\host.ini"));
    setDefaults(record.data());
    Check(ReadBytes(fresh + L"\\quillon.ini") == kSeed, "missing settings file seeded with the seed's bytes");
    Check(ReadBytes(plugin + L"\\quillon.ini") == kSeed, "seed left as it was");
    CheckDetectString(getDetect, kSeedRule, "from the seeded copy");

    // A settings file that exists is loaded and never touched.
    const std::wstring own = work + L"\\own";
    CreateDirectoryW(own.c_str(), nullptr);
    const std::string ownContent = "[extensions]\nMarkdown = md\n";
    WriteBytes(own + L"\\quillon.ini", ownContent);
    FILETIME before{};
    FILETIME after{};
    LastWriteTime(own + L"\\quillon.ini", before);
    Sleep(50);
    record = MakeRecord(Narrow(own + L"\\host.ini"));
    setDefaults(record.data());
    bool sameTime = LastWriteTime(own + L"\\quillon.ini", after) && CompareFileTime(&before, &after) == 0;
    Check(ReadBytes(own + L"\\quillon.ini") == ownContent && sameTime, "existing settings file left untouched");
    CheckDetectString(getDetect, "EXT=\"\"|EXT=\"md\"|EXT=\"\"", "from the existing settings file");

    // The file is read while another program holds it open for writing
    // (sharing reading and writing): the plug-in's open must not deny writers.
    HANDLE writer = CreateFileW((own + L"\\quillon.ini").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(writer != INVALID_HANDLE_VALUE, "settings file opened for writing by another handle");
    record = MakeRecord(Narrow(fresh + L"\\host.ini"));
    setDefaults(record.data());  // something else first, so the next load must really read
    record = MakeRecord(Narrow(own + L"\\host.ini"));
    setDefaults(record.data());
    CheckDetectString(getDetect, "EXT=\"\"|EXT=\"md\"|EXT=\"\"", "while another handle writes the file");
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

    // Small and absent buffers.
    Check(DetectString(getDetect, 1).empty(), "one-byte buffer receives the empty string");
    std::vector<char> untouched(8, '#');
    getDetect(untouched.data(), 0);
    getDetect(untouched.data(), -1);
    Check(std::string(untouched.begin(), untouched.end()) == "########", "size 0 or less writes nothing");
    getDetect(nullptr, 100);
    Check(true, "null buffer accepted without a crash");

    // A null record changes nothing.
    setDefaults(nullptr);
    CheckDetectString(getDetect, "EXT=\"\"|EXT=\"md\"|EXT=\"\"", "after a null record");

    // A folder named "quillon.ini": no copy, nothing loaded.
    const std::wstring blocked = work + L"\\blocked";
    CreateDirectoryW(blocked.c_str(), nullptr);
    CreateDirectoryW((blocked + L"\\quillon.ini").c_str(), nullptr);
    record = MakeRecord(Narrow(blocked + L"\\host.ini"));
    setDefaults(record.data());
    Check(IsFolder(blocked + L"\\quillon.ini"), "folder named quillon.ini left in place");
    CheckDetectString(getDetect, kEmptyRule, "when the settings path is a folder");

    // A path field without a zero byte is read to its 260th byte only: its
    // folder part still names the settings folder.
    const std::wstring bounded = work + L"\\bounded";
    CreateDirectoryW(bounded.c_str(), nullptr);
    std::string longName = Narrow(bounded + L"\\");
    longName += std::string(kPathSize - longName.size(), 'n') + "BEYOND";
    record = MakeRecord(longName);
    Check(std::memchr(record.data() + kPathOffset, 0, kPathSize) == nullptr, "record path field has no zero byte");
    setDefaults(record.data());
    Check(ReadBytes(bounded + L"\\quillon.ini") == kSeed, "path field without a zero byte read within its 260 bytes");
    CheckDetectString(getDetect, kSeedRule, "after the unterminated path field");

    // Settings folder missing: the copy fails quietly, nothing is loaded.
    record = MakeRecord(Narrow(work + L"\\nowhere\\host.ini"));
    setDefaults(record.data());
    Check(GetFileAttributesW((work + L"\\nowhere").c_str()) == INVALID_FILE_ATTRIBUTES, "missing folder not created");
    CheckDetectString(getDetect, kEmptyRule, "when the settings folder is missing");

    FreeLibrary(module);
    std::printf("%s: %d check(s) failed\n", failures ? "FAIL" : "PASS", failures);
    return failures ? 1 : 0;
}
