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

#include "WineHostSupport.h"

namespace {

const char kSeed[] =
    "; shipped beside the plug-in\r\n"
    "[Extensions]\r\n"
    "HTML=html,htm\r\n"
    "Markdown=md,markdown\r\n"
    "AsciiDoc=adoc\r\n";
const char kSeedRule[] = "EXT=\"html\"|EXT=\"htm\"|EXT=\"md\"|EXT=\"markdown\"|EXT=\"adoc\"";
const char kEmptyRule[] = "EXT=\"\"|EXT=\"\"|EXT=\"\"";

// The ANSI form of `text`, as the host's record carries paths.
std::string Ansi(const std::wstring& text) {
    return Narrow(text, CP_ACP);
}

// The file's bytes, or "<missing>" when it cannot be read (nor while another
// handle may write to it).
std::string ContentOrMissing(const std::wstring& path) {
    return ReadBytes(path, FILE_SHARE_READ).value_or("<missing>");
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

std::string DetectString(ListGetDetectString get, int size) {
    std::vector<char> buffer(static_cast<std::size_t>(size) + 64, '#');
    get(buffer.data(), size);
    for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i) {
        if (buffer[i] != '#') return "<written past the buffer>";
    }
    if (std::memchr(buffer.data(), 0, static_cast<std::size_t>(size)) == nullptr) return "<no zero byte>";
    return std::string(buffer.data());
}

void CheckDetectString(ListGetDetectString get, const std::string& rule, const std::string& when) {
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
    auto setDefaults = Export<ListSetDefaultParams>(module, "ListSetDefaultParams");
    auto getDetect = Export<ListGetDetectString>(module, "ListGetDetectString");
    Check(setDefaults != nullptr, "ListSetDefaultParams exported under its plain name");
    Check(getDetect != nullptr, "ListGetDetectString exported under its plain name");
    if (!setDefaults || !getDetect) return 1;

    // Before any record: nothing loaded.
    CheckDetectString(getDetect, kEmptyRule, "before ListSetDefaultParams");

    // A settings folder without "quillon.ini": the seed is copied there.
    const std::wstring fresh = work + L"\\fresh";
    CreateDirectoryW(fresh.c_str(), nullptr);
    auto record = MakeHostRecord(Ansi(fresh + L"\\host.ini"));
    setDefaults(record.data());
    Check(ContentOrMissing(fresh + L"\\quillon.ini") == kSeed, "missing settings file seeded with the seed's bytes");
    Check(ContentOrMissing(plugin + L"\\quillon.ini") == kSeed, "seed left as it was");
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
    record = MakeHostRecord(Ansi(own + L"\\host.ini"));
    setDefaults(record.data());
    bool sameTime = LastWriteTime(own + L"\\quillon.ini", after) && CompareFileTime(&before, &after) == 0;
    Check(ContentOrMissing(own + L"\\quillon.ini") == ownContent && sameTime, "existing settings file left untouched");
    CheckDetectString(getDetect, "EXT=\"\"|EXT=\"md\"|EXT=\"\"", "from the existing settings file");

    // The file is read while another program holds it open for writing
    // (sharing reading and writing): the plug-in's open must not deny writers.
    HANDLE writer = CreateFileW((own + L"\\quillon.ini").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(writer != INVALID_HANDLE_VALUE, "settings file opened for writing by another handle");
    record = MakeHostRecord(Ansi(fresh + L"\\host.ini"));
    setDefaults(record.data());  // something else first, so the next load must really read
    record = MakeHostRecord(Ansi(own + L"\\host.ini"));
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
    record = MakeHostRecord(Ansi(blocked + L"\\host.ini"));
    setDefaults(record.data());
    Check(IsFolder(blocked + L"\\quillon.ini"), "folder named quillon.ini left in place");
    CheckDetectString(getDetect, kEmptyRule, "when the settings path is a folder");

    // A path field without a zero byte is read to its 260th byte only: its
    // folder part still names the settings folder.
    const std::wstring bounded = work + L"\\bounded";
    CreateDirectoryW(bounded.c_str(), nullptr);
    std::string longName = Ansi(bounded + L"\\");
    longName += std::string(kHostRecordPathSize - longName.size(), 'n') + "BEYOND";
    record = MakeHostRecord(longName);
    Check(std::memchr(record.data() + kHostRecordPathOffset, 0, kHostRecordPathSize) == nullptr,
          "record path field has no zero byte");
    setDefaults(record.data());
    Check(ContentOrMissing(bounded + L"\\quillon.ini") == kSeed,
          "path field without a zero byte read within its 260 bytes");
    CheckDetectString(getDetect, kSeedRule, "after the unterminated path field");

    // Settings folder missing: the copy fails quietly, nothing is loaded.
    record = MakeHostRecord(Ansi(work + L"\\nowhere\\host.ini"));
    setDefaults(record.data());
    Check(GetFileAttributesW((work + L"\\nowhere").c_str()) == INVALID_FILE_ATTRIBUTES, "missing folder not created");
    CheckDetectString(getDetect, kEmptyRule, "when the settings folder is missing");

    FreeLibrary(module);
    std::printf("%s: %d check(s) failed\n", failures ? "FAIL" : "PASS", failures);
    return failures ? 1 : 0;
}
