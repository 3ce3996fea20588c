#include "BrowserHost.h"

#include <cwchar>
#include <vector>

#include "DocumentDispatch.h"
#include "FileSystem.h"
#include "PageFolders.h"
#include "PathRules.h"
#include "RuntimeLoader.h"
#include "SettingsStore.h"

namespace quillon {
namespace {

constexpr char16_t kTargetBrowserVersion[] = u"101.0.1210.39";

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string FromWide(const wchar_t* text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text), std::wcslen(text)) : std::u16string();
}

// A fresh CoTaskMemAlloc copy for a string getter; the caller frees it.
HRESULT CopyOut(const std::u16string& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!*out) return E_OUTOFMEMORY;
    std::wmemcpy(*out, Wide(text), text.size() + 1);
    return S_OK;
}

// The options handed to the runtime: the browser switches, the target
// browser version, no language, no single sign-on. Offers only the first
// options interface, so exclusive access to the user-data folder stays off.
class EnvironmentOptions : public ComObject<ICoreWebView2EnvironmentOptions, IID_ICoreWebView2EnvironmentOptions> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return Guard([&] { return CopyOut(arguments_, value); });
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        return Guard([&] { return arguments_ = FromWide(value), S_OK; });
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
        return Guard([&] { return CopyOut(language_, value); });
    }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        return Guard([&] { return language_ = FromWide(value), S_OK; });
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return Guard([&] { return CopyOut(version_, value); });
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return Guard([&] { return version_ = FromWide(value), S_OK; });
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = singleSignOn_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        singleSignOn_ = allow;
        return S_OK;
    }

private:
    template <typename Action>
    static HRESULT Guard(Action action) {
        try {
            return action();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    std::u16string arguments_;
    std::u16string language_;
    std::u16string version_ = kTargetBrowserVersion;
    BOOL singleSignOn_ = FALSE;
};

// Posts every key-down the browser reports to the lister window as WM_USER.
class AcceleratorKeyForwarder : public ComObject<ICoreWebView2AcceleratorKeyPressedEventHandler,
                                                 IID_ICoreWebView2AcceleratorKeyPressedEventHandler> {
public:
    explicit AcceleratorKeyForwarder(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller*,
                                     ICoreWebView2AcceleratorKeyPressedEventArgs* args) override {
        try {
            COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
            if (!args || FAILED(args->get_KeyEventKind(&kind)) || kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) {
                return S_OK;
            }
            UINT key = 0;
            if (FAILED(args->get_VirtualKey(&key))) return S_OK;
            PostMessageW(window_, WM_USER, static_cast<WPARAM>(key), 0);
        } catch (...) {
        }
        return S_OK;
    }

private:
    HWND window_;
};

class ControllerReady : public ComObject<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                         IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
public:
    ControllerReady(HWND window, std::uint64_t start, std::u16string filePath)
        : window_(window), start_(start), filePath_(std::move(filePath)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* created) override {
        try {
            if (FAILED(result) || !created) return S_OK;
            ComRef<ICoreWebView2Controller> controller(created);
            ControllerRegistry& registry = TheControllerRegistry();
            if (!registry.IsStartExpected(window_, start_) || !IsWindow(window_)) {
                controller->Close();  // its window was closed meanwhile
                return S_OK;
            }
            ComRef<ICoreWebView2> browser;
            if (FAILED(controller->get_CoreWebView2(browser.Receive())) || !browser) {
                controller->Close();
                registry.Remove(window_);
                return S_OK;
            }
            // The browser's own shortcut keys off before the first page.
            ComRef<ICoreWebView2Settings> settings;
            if (SUCCEEDED(browser->get_Settings(settings.Receive())) && settings) {
                if (auto settings3 = settings.Query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
                    settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
                }
            }
            auto forwarder = MakeComObject<AcceleratorKeyForwarder>(window_);
            EventRegistrationToken token{};
            controller->add_AcceleratorKeyPressed(forwarder.Get(), &token);

            RECT bounds{};
            GetClientRect(window_, &bounds);
            controller->put_Bounds(bounds);

            ShowDocument(browser.Get(), window_, filePath_);

            registry.Register(window_, controller.Get(), [&] {
                if (GetFocus() == window_) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            });
        } catch (...) {
        }
        return S_OK;
    }

private:
    HWND window_;
    std::uint64_t start_;
    std::u16string filePath_;
};

class EnvironmentReady : public ComObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
    EnvironmentReady(HWND window, std::uint64_t start, std::u16string filePath)
        : window_(window), start_(start), filePath_(std::move(filePath)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) override {
        try {
            if (FAILED(result) || !environment) return S_OK;
            if (!TheControllerRegistry().IsStartExpected(window_, start_) || !IsWindow(window_)) return S_OK;
            auto ready = MakeComObject<ControllerReady>(window_, start_, filePath_);
            environment->CreateCoreWebView2Controller(window_, ready.Get());
        } catch (...) {
        }
        return S_OK;
    }

private:
    HWND window_;
    std::uint64_t start_;
    std::u16string filePath_;
};

// Whether the process still runs; a process the plug-in may not look at
// counts as running.
bool IsProcessRunning(std::uint32_t processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    const bool running = !GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// Removes the page folders that hosts which ended without closing their
// windows left behind: their page files, then the folders once empty.
void RemoveStalePageFolders(const std::u16string& pagesFolder) {
    for (const std::u16string& name :
         StalePageFolders(ListFolder(pagesFolder), GetCurrentProcessId(), IsProcessRunning)) {
        const std::u16string folder = JoinPath(pagesFolder, name);
        for (const std::u16string& file : ListFolder(folder)) {
            if (IsPageFileName(file)) quillon::RemoveFile(JoinPath(folder, file));
        }
        RemoveEmptyFolder(folder);
    }
}

// The page files of the lister windows: each window's own folder below
// "<user-data folder>\QuillonPages" (the temporary folder without one), and
// the files its browser shows from there, if any. Every page file gets a new
// name, so the browser never shows a remembered copy of an earlier page.
class PageFiles {
public:
    std::u16string FolderOf(HWND window) const {
        std::u16string base = DefaultSettingsFolder();
        if (base.empty()) base = TemporaryFolder();
        return JoinPath(JoinPath(base, kPagesFolderName),
                        PageFolderName(GetCurrentProcessId(), reinterpret_cast<std::uintptr_t>(window)));
    }

    std::u16string NextName() {
        const std::string name = std::to_string(++lastPage_) + ".html";
        return std::u16string(name.begin(), name.end());
    }

    // Writes the page and the later parts of its body, if any; on success
    // they become the window's page files, and those before them are removed.
    bool Write(HWND window, const DocumentPlan& plan) {
        const std::u16string folder = FolderOfPath(plan.pageFile);
        if (!MakeFolder(FolderOfPath(folder)) || !MakeFolder(folder)) return false;
        if (!sweptStaleFolders_) {
            sweptStaleFolders_ = true;
            RemoveStalePageFolders(FolderOfPath(folder));
        }
        if (!WritePageFiles(plan)) return false;
        RemoveFile(window);
        std::vector<std::u16string>& written = files_[window];
        written.push_back(plan.pageFile);
        if (!plan.laterPartsFile.empty()) written.push_back(plan.laterPartsFile);
        return true;
    }

    // Removes the window's page files, if it has any.
    void RemoveFile(HWND window) {
        auto found = files_.find(window);
        if (found == files_.end()) return;
        for (const std::u16string& file : found->second) quillon::RemoveFile(file);
        files_.erase(found);
    }

    void RemoveAll(HWND window) {
        RemoveFile(window);
        const std::u16string folder = FolderOf(window);
        RemoveEmptyFolder(folder);
        RemoveEmptyFolder(FolderOfPath(folder));  // only when no other window has one
    }

private:
    std::map<HWND, std::vector<std::u16string>> files_;
    std::uint64_t lastPage_ = 0;
    bool sweptStaleFolders_ = false;
};

PageFiles& ThePageFiles() {
    static PageFiles* files = new PageFiles();  // outlives every window
    return *files;
}

}  // namespace

std::uint64_t ControllerRegistry::BeginStart(HWND window) {
    starts_[window] = ++lastStart_;
    return lastStart_;
}

bool ControllerRegistry::IsStartExpected(HWND window, std::uint64_t start) const {
    auto found = starts_.find(window);
    return found != starts_.end() && found->second == start;
}

void ControllerRegistry::Register(HWND window, ICoreWebView2Controller* controller,
                                  const std::function<void()>& whileLocked) {
    std::lock_guard<std::mutex> lock(mutex_);
    controllers_[window] = ComRef<ICoreWebView2Controller>(controller);
    starts_.erase(window);
    whileLocked();
}

ComRef<ICoreWebView2Controller> ControllerRegistry::Find(HWND window) const {
    auto found = controllers_.find(window);
    return found == controllers_.end() ? ComRef<ICoreWebView2Controller>() : found->second;
}

void ControllerRegistry::Remove(HWND window) {
    starts_.erase(window);
    auto found = controllers_.find(window);
    if (found == controllers_.end()) return;
    ComRef<ICoreWebView2Controller> released = std::move(found->second);
    controllers_.erase(found);
}

void ControllerRegistry::Clear() {
    starts_.clear();
    std::map<HWND, ComRef<ICoreWebView2Controller>> released;
    released.swap(controllers_);
}

ControllerRegistry& TheControllerRegistry() {
    // Never destroyed with the module's statics: at process exit the runtime
    // may be gone before them. The module entry clears it when the plug-in
    // is unloaded from a running process.
    static ControllerRegistry* registry = new ControllerRegistry();
    return *registry;
}

HRESULT CreateWebView2Environment(HWND window, const std::u16string& userDataFolder, const std::u16string& filePath) {
    // Each byte of the switches becomes one unit: ASCII passes unchanged.
    const std::string& switches = TheSettingsStore().file.FindOrAddSection("Chromium").FindOrAddValue("Switches");
    std::u16string arguments;
    arguments.reserve(switches.size());
    for (char byte : switches) arguments += static_cast<char16_t>(static_cast<unsigned char>(byte));

    auto options = MakeComObject<EnvironmentOptions>();
    options->put_AdditionalBrowserArguments(Wide(arguments));
    ControllerRegistry& registry = TheControllerRegistry();
    const std::uint64_t start = registry.BeginStart(window);
    auto ready = MakeComObject<EnvironmentReady>(window, start, filePath);

    const HRESULT result = CreateRuntimeEnvironment(Wide(userDataFolder), options.Get(), ready.Get());
    const DWORD lastError = GetLastError();
    if (FAILED(result)) registry.Remove(window);
    ready.Reset();
    options.Reset();
    SetLastError(lastError);
    return result;
}

void ShowDocument(ICoreWebView2* browser, HWND window, const std::u16string& filePath) {
    try {
        // Without the host mappings no kind of file can be shown as it
        // should: such a browser keeps its page.
        auto browser3 = ComRef<ICoreWebView2>(browser).Query<ICoreWebView2_3>(IID_ICoreWebView2_3);
        if (!browser3) return;

        PageFiles& pageFiles = ThePageFiles();
        const DocumentPlan plan = PlanDocument(filePath, pageFiles.FolderOf(window), pageFiles.NextName());
        const bool written = plan.action == DocumentAction::ShowPageFile && pageFiles.Write(window, plan);
        for (const HostMapping& mapping : plan.mappings) {
            browser3->SetVirtualHostNameToFolderMapping(Wide(mapping.host), Wide(mapping.folder),
                                                        COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW);
        }
        switch (plan.action) {
            case DocumentAction::None:
                break;
            case DocumentAction::RunScript:
                pageFiles.RemoveFile(window);
                browser->ExecuteScript(Wide(plan.script), nullptr);
                break;
            case DocumentAction::ShowPage:
                pageFiles.RemoveFile(window);
                browser->NavigateToString(Wide(plan.page));
                break;
            case DocumentAction::ShowPageFile:
                // A page that could not be written leaves the page shown before.
                if (written) browser->ExecuteScript(Wide(plan.script), nullptr);
                break;
        }
    } catch (...) {
        // Out of memory, or the run lock unusable: the page shown before stays.
    }
}

void RemovePageFiles(HWND window) {
    ThePageFiles().RemoveAll(window);
}

}  // namespace quillon
