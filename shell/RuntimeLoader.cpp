#include "RuntimeLoader.h"

#include <string>
#include <vector>

#include "FileSystem.h"
#include "PathRules.h"

namespace quillon {
namespace {

// The runtime client's entry: a C++ bool (true), the runtime type, the
// user-data folder, the options object and the completion handler.
typedef HRESULT(STDMETHODCALLTYPE* RuntimeClientEntry)(
    bool, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

constexpr int kInstalledRuntime = 0;
constexpr int kFixedVersionRuntime = 1;

constexpr wchar_t kRuntimeClientStateKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string FromWide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

struct RuntimeFolder {
    std::u16string folder;
    int runtimeType;
};

// Loads a DLL by its full path, letting it find its own dependencies in its
// folder. The module stays loaded for the life of the process: the objects
// it hands out live in it.
HMODULE LoadByFullPath(const std::u16string& path) {
    if (TestPath(path) != PathState::Exists) return nullptr;
    return LoadLibraryExW(Wide(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::u16string EnvironmentValue(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::u16string();
    std::vector<wchar_t> value(size);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return std::u16string();
    return FromWide(value.data(), length);
}

bool IsAbsolute(const std::u16string& path) {
    if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/')) return true;
    return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

// The folder of the process's executable.
std::u16string ExecutableFolder() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return std::u16string();
        if (length < name.size()) return FolderOfPath(FromWide(name.data(), length));
        if (name.size() >= 32768) return std::u16string();
        name.resize(name.size() * 2);
    }
}

// The string value "EBWebView" of the runtime's ClientState key under `root`,
// read in the 32-bit registry view.
std::u16string InstalledRuntimeFolder(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kRuntimeClientStateKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
        return std::u16string();
    }
    std::u16string folder;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, L"EBWebView", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes >= sizeof(wchar_t)) {
        std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, L"EBWebView", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) ==
            ERROR_SUCCESS) {
            folder = FromWide(value.data(), wcsnlen(value.data(), value.size()));
        }
    }
    RegCloseKey(key);
    return folder;
}

// Where the runtime may be, in the order it is looked for. A set override
// is the only place looked at.
std::vector<RuntimeFolder> RuntimeFolders() {
    std::u16string overridden = EnvironmentValue(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
    if (!overridden.empty()) {
        if (!IsAbsolute(overridden)) overridden = JoinPath(ExecutableFolder(), overridden);
        return {{overridden, kFixedVersionRuntime}};
    }
    std::vector<RuntimeFolder> folders;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        std::u16string folder = InstalledRuntimeFolder(root);
        if (!folder.empty()) folders.push_back({folder, kInstalledRuntime});
    }
    return folders;
}

}  // namespace

HRESULT CreateRuntimeEnvironment(PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (HMODULE loader = LoadByFullPath(JoinPath(PluginFolder(), u"WebView2Loader.dll"))) {
        auto entry = reinterpret_cast<CreateCoreWebView2EnvironmentWithOptionsFunction>(
            reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
        if (entry) return entry(nullptr, userDataFolder, options, handler);
    }
    const char16_t* architecture = sizeof(void*) == 8 ? u"x64" : u"x86";
    for (const RuntimeFolder& runtime : RuntimeFolders()) {
        const std::u16string client =
            JoinPath(JoinPath(JoinPath(runtime.folder, u"EBWebView"), architecture), u"EmbeddedBrowserWebView.dll");
        HMODULE module = LoadByFullPath(client);
        if (!module) continue;
        auto entry = reinterpret_cast<RuntimeClientEntry>(
            reinterpret_cast<void*>(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
        if (entry) return entry(true, runtime.runtimeType, userDataFolder, options, handler);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

}  // namespace quillon
