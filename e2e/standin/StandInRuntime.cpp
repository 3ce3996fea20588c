// A stand-in for the WebView2 runtime and its loader, for the end-to-end
// tests and the demo under Wine: it behaves as the real runtime's documented
// contracts say, shows nothing, and appends every call with its arguments as
// one JSON object per line to the file named by QUILLON_RUNTIME_LOG.
//
// - Completions and key events arrive later, posted to a hidden message-only
//   window of the calling thread, never inside the call that starts them.
// - Environment creation refuses a thread outside a single-threaded
//   apartment: CO_E_NOTINITIALIZED without COM, RPC_E_CHANGED_MODE in a
//   multithreaded one.
// - The options object is read through its getters, each string freed with
//   CoTaskMemFree; the newer option interfaces are asked for as the runtime
//   does, and a refusal must leave the out pointer null.
// - CreateCoreWebView2Controller puts a real child window into the parent
//   before it returns; a parent destroyed before completion gives E_ABORT and
//   no controller.
// - NavigateToString refuses a page of more than 2 MiB of UTF-8.
// - Close ends the browser: its window goes, its handlers are released, and
//   later calls fail.
// - Every object handed out and every handler held is counted (the exported
//   controls in StandInControl.h, where the fault switches are described).
//
// The same DLL is the loader ("WebView2Loader.dll",
// CreateCoreWebView2EnvironmentWithOptions) and an installed runtime's client
// ("EBWebView\x64\EmbeddedBrowserWebView.dll",
// CreateWebViewEnvironmentWithOptionsInternal).
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StandInControl.h"
#include "WebView2Declarations.h"

namespace {

// Set by DllMain when the process attaches; serves as the hInstance of both window classes and as
// the module whose path ModulePath logs, so the log shows which copy of the DLL was loaded.
HMODULE g_module = nullptr;
// Raised by the Counted constructor and lowered by its destructor; the exported StandInLiveObjects
// returns it as it stands.
LONG g_liveObjects = 0;
// Changed only by HeldHandler's constructor and destructor, so it counts caller handlers
// referenced right now, not handlers ever seen.
LONG g_heldHandlers = 0;
// Raised in PostTask before posting and lowered after the task runs in TaskWindowProc, or at once
// when posting fails; a thread that never pumps messages leaves it raised.
LONG g_pendingTasks = 0;
// One sequence shared by environment ids, browser ids and page-file names, so the numbers are
// unique across all three but have gaps within one kind: an environment may get 1, its first
// browser 2 and a saved page 3.
LONG g_nextId = 0;
// Source of each log line's "seq", taken when the LogEntry is built, not when it is written.
LONG g_logSequence = 0;

// 2,097,152 bytes of UTF-8; NavigateToString compares with ">", so a page of exactly this size is
// still accepted.
constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;
constexpr std::size_t kInlinePageBytes = 64 * 1024;  // larger pages go to a file beside the log
// A Win32-facility code, returned by calls on a browser that is closed or whose controller is
// gone.
const HRESULT kClosedResult = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
// Posted only to the task window; its lParam carries the heap-allocated task to run.
constexpr UINT kRunTaskMessage = WM_APP + 0x51;
// Registered once per process; each thread gets its own window of this class from TaskWindow.
constexpr wchar_t kTaskWindowClass[] = L"QuillonStandInTasks";

// ---- text and the log ----

std::string Utf8(const wchar_t* text, int length = -1) {
    // A null pointer or a zero length gives an empty string. With length -1 the text must end in a
    // zero, which WideCharToMultiByte counts: L"ab" gives size 3, and pop_back trims the result
    // back to "ab".
    if (!text || length == 0) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    // A failed conversion also yields an empty string, so it cannot be told apart from empty
    // input.
    if (size <= 0) return std::string();
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &result[0], size, nullptr, nullptr);
    if (length < 0) result.pop_back();  // the terminating zero
    return result;
}

std::string QuoteJson(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// Read again at every call, so a test may change a variable between calls. Unset, empty and
// too-long values all give an empty string: when the buffer is too small the function returns the
// size it needs, which is at least 1024, so at most 1023 characters are accepted.
std::wstring ReadVariable(const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD size = GetEnvironmentVariableW(name, buffer, 1024);
    if (size == 0 || size >= 1024) return std::wstring();
    return std::wstring(buffer, size);
}

// An HRESULT given as decimal or 0x... text; false when the variable is unset.
bool ReadCode(const wchar_t* name, HRESULT& code) {
    const std::wstring text = ReadVariable(name);
    if (text.empty()) return false;
    // Base 0 takes "0x..." as hex, a leading "0" as octal and anything else as decimal;
    // "0x80004005" gives E_FAIL. Text that does not parse gives 0, and the function still returns
    // true.
    code = static_cast<HRESULT>(std::wcstoul(text.c_str(), nullptr, 0));
    return true;
}

bool Denies(const wchar_t* interfaceName) {
    // Wrapping the list in commas makes only whole entries match, so "webview3" is not found
    // inside "webview31". Entries are compared exactly, with no case folding and no trimming of
    // spaces.
    const std::wstring list = L"," + ReadVariable(L"QUILLON_STANDIN_WITHOUT") + L",";
    return list.find(std::wstring(L",") + interfaceName + L",") != std::wstring::npos;
}

// Eight uppercase hex digits with a "0x" prefix; E_FAIL becomes "0x80004005".
std::string HexCode(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// A path longer than MAX_PATH is cut short rather than reported.
std::string ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_module, path, MAX_PATH);
    return Utf8(path);
}

// Opened for each write with FILE_APPEND_DATA, so every write lands at the end of the file even
// when another handle has appended in between. OPEN_ALWAYS creates a missing file. The sharing
// flags let a test read or delete the log while it is being written. Returns false on an open
// failure or a short write.
bool AppendToFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// One line of the log: a flat JSON object whose "call" names what happened.
class LogEntry {
public:
    // The object stays open until Write adds the closing brace. "seq" is taken here, so an entry
    // built before another but written after it carries the smaller number.
    explicit LogEntry(const char* call) : text_("{\"call\":" + QuoteJson(call)) {
        Number("seq", InterlockedIncrement(&g_logSequence));
    }
    // Both Text overloads produce quoted UTF-8; the wide one writes JSON null for a null pointer,
    // so a test can tell a null argument from an empty one.
    LogEntry& Text(const char* name, const std::string& utf8) {
        text_ += "," + QuoteJson(name) + ":" + QuoteJson(utf8);
        return *this;
    }
    LogEntry& Text(const char* name, const wchar_t* wide) {
        if (!wide) {
            text_ += "," + QuoteJson(name) + ":null";
            return *this;
        }
        return Text(name, Utf8(wide));
    }
    // BOOL arguments are logged through this as numbers, so a caller passing 2 shows up as 2, not
    // as true.
    LogEntry& Number(const char* name, long long value) {
        text_ += "," + QuoteJson(name) + ":" + std::to_string(value);
        return *this;
    }
    // The handle is logged as a signed integer so a test can compare it with a window it created.
    LogEntry& Window(const char* name, HWND window) {
        return Number(name, static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
    }
    LogEntry& Flag(const char* name, bool value) {
        text_ += "," + QuoteJson(name) + (value ? ":true" : ":false");
        return *this;
    }
    // Logged as a quoted string, for example "0x80070002", not as a number.
    LogEntry& Code(const char* name, HRESULT code) { return Text(name, HexCode(code)); }
    // The log path is read at write time; when it is unset nothing is written, although the entry
    // has already used up a sequence number.
    void Write() {
        const std::wstring path = ReadVariable(L"QUILLON_RUNTIME_LOG");
        if (!path.empty()) AppendToFile(path, text_ + "}\n");
    }

private:
    std::string text_;
};

// Whether an interface a test can take away is offered to the query: it is,
// unless QUILLON_STANDIN_WITHOUT names it. The query is logged either way.
bool OffersUnlessDenied(const wchar_t* interfaceName, const char* queryName, int browser) {
    // Denies is checked on every query, so changing QUILLON_STANDIN_WITHOUT between two queries
    // changes the answer to the second.
    const bool denied = Denies(interfaceName);
    LogEntry(queryName).Number("browser", browser).Flag("offered", !denied).Write();
    return !denied;
}

// Every method that is logged as unexpected returns E_NOTIMPL, so the caller sees a failure and
// the log names the method. Environment methods pass no browser, which is logged as 0.
HRESULT Unexpected(const char* method, int browser = 0) {
    LogEntry("Unexpected").Text("method", method).Number("browser", browser).Write();
    return E_NOTIMPL;
}

// ---- completions through the message loop ----

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The lParam is the std::function that PostTask allocated; the unique_ptr frees it even when
    // the task throws. Exceptions stop here, logged as "TaskFailed", and the pending count drops
    // in both cases.
    if (message != kRunTaskMessage) return DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    try {
        (*task)();
    } catch (...) {
        LogEntry("TaskFailed").Write();
    }
    InterlockedDecrement(&g_pendingTasks);
    return 0;
}

// One message-only window per thread, created again if it was destroyed. A posted message runs on
// the thread that owns the window, so each completion runs on the thread that started it, and only
// while that thread pumps messages.
HWND TaskWindow() {
    thread_local HWND window = nullptr;
    if (window && IsWindow(window)) return window;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TaskWindowProc;
    windowClass.hInstance = g_module;
    windowClass.lpszClassName = kTaskWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly once registered
    window = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
    return window;
}

// Runs `task` later on this thread, when its message loop gets to it.
void PostTask(std::function<void()> task) {
    // The count rises before posting. If posting fails, the count is put back and the task is
    // deleted unrun, which also releases any HeldHandler it captured and logs that release.
    auto* posted = new std::function<void()>(std::move(task));
    InterlockedIncrement(&g_pendingTasks);
    if (!PostMessageW(TaskWindow(), kRunTaskMessage, 0, reinterpret_cast<LPARAM>(posted))) {
        InterlockedDecrement(&g_pendingTasks);
        delete posted;
    }
}

// ---- reference counting ----

template <class Interface>
class Counted : public Interface {
public:
    // A new object starts with one reference (references_ = 1) that belongs to whoever called new;
    // Ref's adopting constructor takes over that reference without an AddRef.
    Counted() { InterlockedIncrement(&g_liveObjects); }
    virtual ~Counted() { InterlockedDecrement(&g_liveObjects); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    // The out pointer is cleared before Offers is asked, so a refusal leaves it null. Every IID
    // that is offered gets the same pointer, which relies on Interface deriving from each of those
    // interfaces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Offers(iid)) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    // The destructor is virtual, so deleting through this base at zero still runs derived
    // teardown, such as Controller's.
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    // Subclasses may log from here (OffersUnlessDenied), which makes a query visible in the log.
    virtual bool Offers(REFIID iid) const = 0;

private:
    LONG references_ = 1;
};

// A reference the stand-in holds to one of its own objects.
template <class T>
class Ref {
public:
    // Holds one reference to an object of this file. The explicit constructor adopts a reference,
    // as in Ref<WebView>(new WebView(...)), while Share adds one. Assignment takes its argument by
    // value and swaps, so the old pointer is released when the parameter is destroyed, and
    // assigning a Ref to itself keeps the count balanced.
    Ref() = default;
    explicit Ref(T* adopted) : p_(adopted) {}
    static Ref Share(T* p) {
        if (p) p->AddRef();
        return Ref(p);
    }
    Ref(const Ref& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    Ref& operator=(Ref other) {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// A reference to one of the caller's handlers, counted in g_heldHandlers.
// Its release is logged with the count the handler reports left, so a test
// can see whether anything else still holds the handler.
template <class Handler>
class HeldHandler {
public:
    // Takes its own reference to the caller's handler. There is no null check; every caller checks
    // the handler or the result before building one.
    HeldHandler(Handler* handler, const char* kind) : handler_(handler), kind_(kind) {
        handler_->AddRef();
        InterlockedIncrement(&g_heldHandlers);
    }
    // "remaining" is the count Release returns, the handler's own count after this reference is
    // gone. kind_ is kept as a raw pointer, and all callers pass string literals. Tasks capture
    // HeldHandler through a shared_ptr, so the handler is released once the last copy of the task
    // is gone, after the task runs or when it is deleted unrun.
    ~HeldHandler() {
        ULONG left = handler_->Release();
        InterlockedDecrement(&g_heldHandlers);
        LogEntry("HandlerReleased").Text("kind", kind_).Number("remaining", left).Write();
    }
    HeldHandler(const HeldHandler&) = delete;
    HeldHandler& operator=(const HeldHandler&) = delete;
    Handler* get() const { return handler_; }

private:
    Handler* handler_;
    const char* kind_;
};

bool IsOneOf(REFIID iid, std::initializer_list<const IID*> iids) {
    for (const IID* candidate : iids) {
        if (IsEqualIID(iid, *candidate)) return true;
    }
    return false;
}

// The copy comes from CoTaskMemAlloc, so the caller frees it with CoTaskMemFree; the terminating
// zero is copied too, so "about:blank" takes (11 + 1) * 2 = 24 bytes.
HRESULT CopyForCaller(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

// ---- objects ----

class Controller;

// One per browser, owned by its WebView through a Ref. Puts are only logged and never stored, so
// reading a switch after putting FALSE still gives TRUE.
class Settings : public Counted<ICoreWebView2Settings3> {
public:
    explicit Settings(int browser) : browser_(browser) {}

// For each switch, generates a getter that passes the bare name, which Get ignores, and a setter
// that logs "put_<Name>"; QUILLON_SETTING(IsScriptEnabled) logs "put_IsScriptEnabled".
#define QUILLON_SETTING(Name)                                    \
    HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
        return Get(#Name, value);                                \
    }                                                            \
    HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
        return Put("put_" #Name, value);                         \
    }
    QUILLON_SETTING(IsScriptEnabled)
    QUILLON_SETTING(IsWebMessageEnabled)
    QUILLON_SETTING(AreDefaultScriptDialogsEnabled)
    QUILLON_SETTING(IsStatusBarEnabled)
    QUILLON_SETTING(AreDevToolsEnabled)
    QUILLON_SETTING(AreDefaultContextMenusEnabled)
    QUILLON_SETTING(AreHostObjectsAllowed)
    QUILLON_SETTING(IsZoomControlEnabled)
    QUILLON_SETTING(IsBuiltInErrorPageEnabled)
    QUILLON_SETTING(AreBrowserAcceleratorKeysEnabled)
#undef QUILLON_SETTING
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override {
        // Always the same text, whatever put_UserAgent was given.
        return CopyForCaller(L"QuillonStandIn", value);
    }
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
        LogEntry("put_UserAgent").Number("browser", browser_).Text("value", value).Write();
        return S_OK;
    }

protected:
    // IUnknown and the first two settings interfaces are always offered; Settings3 is offered
    // unless "settings3" is denied, and each such query is logged as "QuerySettings3".
    bool Offers(REFIID iid) const override {
        if (IsOneOf(iid, {&IID_IUnknown, &IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2})) return true;
        return IsEqualIID(iid, IID_ICoreWebView2Settings3) &&
               OffersUnlessDenied(L"settings3", "QuerySettings3", browser_);
    }

private:
    HRESULT Get(const char*, BOOL* value) {
        if (!value) return E_POINTER;
        *value = TRUE;  // every switch of a fresh browser is on
        return S_OK;
    }
    // The value is logged as the number the caller passed, with TRUE as 1.
    HRESULT Put(const char* call, BOOL value) {
        LogEntry(call).Number("browser", browser_).Number("value", value).Write();
        return S_OK;
    }
    int browser_;
};

// Made in the environment completion; each Controller holds a Ref to it, so it lives as long as
// any browser it created. Only controller creation and the version string do any work here.
class Environment : public Counted<ICoreWebView2Environment> {
public:
    explicit Environment(int id) : id_(id) {}

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                        ICoreWebView2WebResourceResponse**) override {
        return Unexpected("CreateWebResourceResponse");
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override {
        return CopyForCaller(L"120.0.2210.91 stand-in", versionInfo);
    }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                             EventRegistrationToken*) override {
        return Unexpected("add_NewBrowserVersionAvailable");
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return Unexpected("remove_NewBrowserVersionAvailable");
    }

protected:
    bool Offers(REFIID iid) const override { return IsOneOf(iid, {&IID_IUnknown, &IID_ICoreWebView2Environment}); }

private:
    int id_;
};

// Created by its Controller and handed out by get_CoreWebView2. owner_ is a plain pointer because
// the controller already holds a Ref to this object, and a Ref back would keep both alive forever.
class WebView : public Counted<ICoreWebView2_3> {
public:
    WebView(int id, Controller* owner) : id_(id), owner_(owner), settings_(new Settings(id)) {}
    // Called from Controller's destructor, so a WebView that the caller still holds reports closed
    // instead of reaching a controller that has been freed.
    void Orphan() { owner_ = nullptr; }

    // Logged before the checks, so even a null out pointer leaves a line. Each call returns the
    // same Settings object with one added reference.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        LogEntry("get_Settings").Number("browser", id_).Write();
        if (!settings) return E_POINTER;
        *settings = nullptr;
        if (Closed()) return kClosedResult;
        settings_->AddRef();
        *settings = settings_.get();
        return S_OK;
    }
    // Always "about:blank"; Navigate changes nothing, and no navigation events are raised.
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return CopyForCaller(L"about:blank", uri); }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        LogEntry("Navigate").Number("browser", id_).Text("uri", uri).Flag("closed", Closed()).Write();
        return Closed() ? kClosedResult : S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                            ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
        LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) override {
        LogEntry("SetVirtualHostNameToFolderMapping")
            .Number("browser", id_)
            .Text("host", hostName)
            .Text("folder", folderPath)
            .Number("kind", accessKind)
            .Flag("closed", Closed())
            .Write();
        // The null check comes after the log line and before the closed check, so a null host or
        // folder gives E_INVALIDARG even on a closed browser.
        if (!hostName || !folderPath) return E_INVALIDARG;
        return Closed() ? kClosedResult : S_OK;
    }
    HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) override {
        LogEntry("ClearVirtualHostNameToFolderMapping").Number("browser", id_).Text("host", hostName).Write();
        // A null host is accepted and logged as JSON null.
        return Closed() ? kClosedResult : S_OK;
    }

// Each method listed below ignores its arguments, logs "Unexpected" with its own name and this
// browser's id, and returns E_NOTIMPL; Reload, for example, logs "Reload".
#define QUILLON_UNEXPECTED(Name, ...)                      \
    HRESULT STDMETHODCALLTYPE Name(__VA_ARGS__) override { \
        return Unexpected(#Name, id_);                     \
    }
    QUILLON_UNEXPECTED(add_NavigationStarting, ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_NavigationStarting, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_ContentLoading, ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_ContentLoading, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_SourceChanged, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_HistoryChanged, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_NavigationCompleted, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_FrameNavigationStarting, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_FrameNavigationCompleted, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_ScriptDialogOpening, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_PermissionRequested, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_ProcessFailed, ICoreWebView2ProcessFailedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_ProcessFailed, EventRegistrationToken)
    QUILLON_UNEXPECTED(AddScriptToExecuteOnDocumentCreated, LPCWSTR,
                       ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*)
    QUILLON_UNEXPECTED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    QUILLON_UNEXPECTED(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                       ICoreWebView2CapturePreviewCompletedHandler*)
    QUILLON_UNEXPECTED(Reload)
    QUILLON_UNEXPECTED(PostWebMessageAsJson, LPCWSTR)
    QUILLON_UNEXPECTED(PostWebMessageAsString, LPCWSTR)
    QUILLON_UNEXPECTED(add_WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_WebMessageReceived, EventRegistrationToken)
    QUILLON_UNEXPECTED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR,
                       ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
    QUILLON_UNEXPECTED(get_BrowserProcessId, UINT32*)
    QUILLON_UNEXPECTED(get_CanGoBack, BOOL*)
    QUILLON_UNEXPECTED(get_CanGoForward, BOOL*)
    QUILLON_UNEXPECTED(GoBack)
    QUILLON_UNEXPECTED(GoForward)
    QUILLON_UNEXPECTED(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
    QUILLON_UNEXPECTED(Stop)
    QUILLON_UNEXPECTED(add_NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_NewWindowRequested, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_DocumentTitleChanged, EventRegistrationToken)
    QUILLON_UNEXPECTED(get_DocumentTitle, LPWSTR*)
    QUILLON_UNEXPECTED(AddHostObjectToScript, LPCWSTR, VARIANT*)
    QUILLON_UNEXPECTED(RemoveHostObjectFromScript, LPCWSTR)
    QUILLON_UNEXPECTED(OpenDevToolsWindow)
    QUILLON_UNEXPECTED(add_ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    QUILLON_UNEXPECTED(get_ContainsFullScreenElement, BOOL*)
    QUILLON_UNEXPECTED(add_WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_WebResourceRequested, EventRegistrationToken)
    QUILLON_UNEXPECTED(AddWebResourceRequestedFilter, const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
    QUILLON_UNEXPECTED(RemoveWebResourceRequestedFilter, const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
    QUILLON_UNEXPECTED(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_WindowCloseRequested, EventRegistrationToken)
    QUILLON_UNEXPECTED(add_WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler*,
                       EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_WebResourceResponseReceived, EventRegistrationToken)
    QUILLON_UNEXPECTED(NavigateWithWebResourceRequest, ICoreWebView2WebResourceRequest*)
    QUILLON_UNEXPECTED(add_DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler*, EventRegistrationToken*)
    QUILLON_UNEXPECTED(remove_DOMContentLoaded, EventRegistrationToken)
    QUILLON_UNEXPECTED(get_CookieManager, ICoreWebView2CookieManager**)
    QUILLON_UNEXPECTED(get_Environment, ICoreWebView2Environment**)
    QUILLON_UNEXPECTED(TrySuspend, ICoreWebView2TrySuspendCompletedHandler*)
    QUILLON_UNEXPECTED(Resume)
    QUILLON_UNEXPECTED(get_IsSuspended, BOOL*)
#undef QUILLON_UNEXPECTED

protected:
    // ICoreWebView2_3 is offered unless "webview3" is denied; each query for it is logged as
    // "QueryWebView3".
    bool Offers(REFIID iid) const override {
        if (IsOneOf(iid, {&IID_IUnknown, &IID_ICoreWebView2, &IID_ICoreWebView2_2})) return true;
        return IsEqualIID(iid, IID_ICoreWebView2_3) && OffersUnlessDenied(L"webview3", "QueryWebView3", id_);
    }

private:
    // True when the controller has been destroyed (owner_ cleared by Orphan) or has been closed.
    bool Closed() const;

    int id_;
    Controller* owner_;  // cleared when the controller goes
    Ref<Settings> settings_;
};

// DeliverKey builds a fresh one for each handler it calls, so one handler's put_Handled is never
// seen by the next.
class KeyEventArgs : public Counted<ICoreWebView2AcceleratorKeyPressedEventArgs> {
public:
    KeyEventArgs(int kind, UINT key) : kind_(kind), key_(key) {}
    HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = static_cast<COREWEBVIEW2_KEY_EVENT_KIND>(kind_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
        if (!key) return E_POINTER;
        *key = key_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) override {
        if (!lParam) return E_POINTER;
        *lParam = 1 | (static_cast<INT>(MapVirtualKeyW(key_, MAPVK_VK_TO_VSC)) << 16);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override {
        if (!status) return E_POINTER;
        *status = COREWEBVIEW2_PHYSICAL_KEY_STATUS{
            1, MapVirtualKeyW(key_, MAPVK_VK_TO_VSC), FALSE, kind_ >= 2, FALSE, kind_ == 1 || kind_ == 3};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        // handled_ starts at -1, which reads back here as FALSE.
        if (!handled) return E_POINTER;
        *handled = handled_ > 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        // Values are kept as 0 or 1, so the log's "handled" tells a FALSE that was put (0) from no
        // put at all (-1).
        handled_ = handled ? 1 : 0;
        return S_OK;
    }
    int Handled() const { return handled_; }  // -1: never put

protected:
    bool Offers(REFIID iid) const override {
        return IsOneOf(iid, {&IID_IUnknown, &IID_ICoreWebView2AcceleratorKeyPressedEventArgs});
    }

private:
    int kind_;
    UINT key_;
    int handled_ = -1;
};

// Plain pointers, not references: the Controller constructor adds each one and its destructor
// removes it, so only live controllers are listed, in the order they were created.
std::vector<Controller*> g_controllers;  // every controller alive, for StandInReportKey

// Made only by the controller-creation task. It owns the child window and the key handlers, and
// keeps the environment and its WebView alive. Close ends the browser while the object stays
// alive; the destructor ends it too, in case the last Release comes without a Close.
class Controller : public Counted<ICoreWebView2Controller> {
public:
    using KeyHandler = HeldHandler<ICoreWebView2AcceleratorKeyPressedEventHandler>;

    Controller(int id, HWND parent, HWND window, Ref<Environment> environment)
        : id_(id), parent_(parent), window_(window), environment_(std::move(environment)) {
        // The new WebView's first reference is adopted here; it stays alive past this controller
        // only if the caller has taken its own reference.
        webView_ = Ref<WebView>(new WebView(id, this));
        g_controllers.push_back(this);
    }
    // Removed from g_controllers first, so StandInReportKey cannot pick a controller that is being
    // destroyed. Orphan runs before End, so any WebView still held afterwards reports closed.
    ~Controller() override {
        for (auto i = g_controllers.begin(); i != g_controllers.end(); ++i) {
            if (*i == this) {
                g_controllers.erase(i);
                break;
            }
        }
        LogEntry("ControllerDestroyed").Number("browser", id_).Flag("closed", closed_).Write();
        webView_->Orphan();
        End();
    }

    int Id() const { return id_; }
    bool IsClosed() const { return closed_; }
    HWND Parent() const { return parent_; }

    // Calls every key handler with an event of `kind` and `key`.
    void DeliverKey(int kind, UINT key) {
        // The handlers are copied out and given an extra reference before any is called, because a
        // handler may call remove_AcceleratorKeyPressed or Close, which erase keyHandlers_ and
        // release the held references. Handlers removed during delivery still get this event,
        // since the snapshot was taken first.
        std::vector<ICoreWebView2AcceleratorKeyPressedEventHandler*> handlers;
        for (auto& held : keyHandlers_) handlers.push_back(held.second->get());
        for (auto* handler : handlers) handler->AddRef();
        for (auto* handler : handlers) {
            // The args start with one reference, taken by this loop. A handler may keep its own
            // reference; this one is dropped after "handled" is logged as -1, 0 or 1.
            auto* args = new KeyEventArgs(kind, key);
            // The sender is this controller; the handler's result is logged but changes nothing.
            HRESULT result = handler->Invoke(this, args);
            LogEntry("AcceleratorKeyPressed")
                .Number("browser", id_)
                .Number("kind", kind)
                .Number("key", key)
                .Number("handled", args->Handled())
                .Code("result", result)
                .Write();
            args->Release();
            handler->Release();
        }
    }

    // Answers from the stored value even after Close.
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override {
        if (!isVisible) return E_POINTER;
        *isVisible = visible_;
        return S_OK;
    }
    // SW_SHOWNA shows the child window without activating it. The value is stored only while the
    // browser is open.
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override {
        LogEntry("put_IsVisible").Number("browser", id_).Number("value", isVisible).Write();
        if (closed_) return kClosedResult;
        visible_ = isVisible;
        ShowWindow(window_, isVisible ? SW_SHOWNA : SW_HIDE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
        if (!bounds) return E_POINTER;
        *bounds = bounds_;
        return S_OK;
    }
    // The call is logged before the closed check, so refused calls show up too. MoveWindow takes a
    // size, not corners: {10, 20, 110, 70} puts a 100 by 50 window at (10, 20) in the parent.
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        LogEntry("put_Bounds")
            .Number("browser", id_)
            .Number("left", bounds.left)
            .Number("top", bounds.top)
            .Number("right", bounds.right)
            .Number("bottom", bounds.bottom)
            .Flag("closed", closed_)
            .Write();
        if (closed_) return kClosedResult;
        bounds_ = bounds;
        MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    // Always 1.0; setting the zoom is logged as unexpected.
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override {
        if (!zoomFactor) return E_POINTER;
        *zoomFactor = 1.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return Unexpected("put_ZoomFactor", id_); }
    HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                    EventRegistrationToken*) override {
        return Unexpected("add_ZoomFactorChanged", id_);
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
        return Unexpected("remove_ZoomFactorChanged", id_);
    }
    // The zoom factor is ignored, and the call is logged as "put_Bounds".
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double) override { return put_Bounds(bounds); }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
        // Focus is set before the log line so that "focused" reports whether SetFocus actually
        // took effect, checked against GetFocus on the calling thread.
        if (!closed_) SetFocus(window_);
        LogEntry("MoveFocus")
            .Number("browser", id_)
            .Number("reason", reason)
            .Flag("focused", !closed_ && GetFocus() == window_)
            .Flag("closed", closed_)
            .Write();
        return closed_ ? kClosedResult : S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
        return Unexpected("add_MoveFocusRequested", id_);
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
        return Unexpected("remove_MoveFocusRequested", id_);
    }
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
        return Unexpected("add_GotFocus", id_);
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override {
        return Unexpected("remove_GotFocus", id_);
    }
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
        return Unexpected("add_LostFocus", id_);
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override {
        return Unexpected("remove_LostFocus", id_);
    }
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                        EventRegistrationToken* token) override {
        LogEntry("add_AcceleratorKeyPressed")
            .Number("browser", id_)
            .Flag("handler", handler != nullptr)
            .Flag("closed", closed_)
            .Write();
        // The null checks come before the closed check, so a null handler or token gives
        // E_INVALIDARG even on a closed browser.
        if (!handler || !token) return E_INVALIDARG;
        if (closed_) return kClosedResult;
        // Tokens start at 1 and are never reused by a controller: adding twice gives 1 and 2,
        // removing 1 and adding again gives 3.
        token->value = ++nextToken_;
        // HeldHandler cannot be copied, so the vector holds it through a pointer; erasing an entry
        // releases the handler and logs the release.
        keyHandlers_.emplace_back(token->value, std::make_shared<KeyHandler>(handler, "AcceleratorKeyPressed"));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
        // An unknown or already-removed token is ignored with S_OK; this also holds after Close,
        // when the list is empty.
        LogEntry("remove_AcceleratorKeyPressed").Number("browser", id_).Number("token", token.value).Write();
        for (auto i = keyHandlers_.begin(); i != keyHandlers_.end(); ++i) {
            if (i->first == token.value) {
                keyHandlers_.erase(i);
                break;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override {
        if (!parentWindow) return E_POINTER;
        *parentWindow = parent_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return Unexpected("put_ParentWindow", id_); }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        LogEntry("NotifyParentWindowPositionChanged").Number("browser", id_).Write();
        return S_OK;
    }
    // Closing again is allowed: it is logged with "again": true, End runs once more without
    // effect, and the result is still S_OK.
    HRESULT STDMETHODCALLTYPE Close() override {
        LogEntry("Close").Number("browser", id_).Flag("again", closed_).Write();
        End();
        return S_OK;
    }
    // Each call returns the same WebView with one added reference; once the browser is closed the
    // out pointer is left null.
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override {
        LogEntry("get_CoreWebView2").Number("browser", id_).Flag("closed", closed_).Write();
        if (!coreWebView2) return E_POINTER;
        *coreWebView2 = nullptr;
        if (closed_) return kClosedResult;
        webView_->AddRef();
        *coreWebView2 = webView_.get();
        return S_OK;
    }

protected:
    bool Offers(REFIID iid) const override { return IsOneOf(iid, {&IID_IUnknown, &IID_ICoreWebView2Controller}); }

private:
    // The browser ends: its window goes and its handlers are released.
    void End() {
        // closed_ is set before the handlers are released, so anything their release triggers
        // already sees the browser as closed.
        closed_ = true;
        keyHandlers_.clear();
        // The window may already be gone, since Windows destroys a child window along with its
        // parent.
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        window_ = nullptr;
    }

    int id_;
    HWND parent_;
    HWND window_;
    Ref<Environment> environment_;
    Ref<WebView> webView_;
    // Pairs of token and handler in the order they were added, which is also the order DeliverKey
    // calls them.
    std::vector<std::pair<__int64, std::shared_ptr<KeyHandler>>> keyHandlers_;
    __int64 nextToken_ = 0;
    RECT bounds_{};
    BOOL visible_ = TRUE;
    bool closed_ = false;
};

bool WebView::Closed() const {
    return !owner_ || owner_->IsClosed();
}

// A null page returns before anything is logged. The limit applies to UTF-8 bytes: 1,000,000
// UTF-16 characters that each need 3 bytes come to 3,000,000 bytes and are refused. The size check
// comes before the closed check, so an oversized page gives E_INVALIDARG even on a closed browser.
HRESULT STDMETHODCALLTYPE WebView::NavigateToString(LPCWSTR htmlContent) {
    if (!htmlContent) return E_INVALIDARG;
    const std::string page = Utf8(htmlContent);
    LogEntry entry("NavigateToString");
    entry.Number("browser", id_).Number("bytes", static_cast<long long>(page.size())).Flag("closed", Closed());
    if (page.size() > kMaxPageBytes) {
        entry.Flag("refused", true).Write();
        return E_INVALIDARG;
    }
    const std::wstring log = ReadVariable(L"QUILLON_RUNTIME_LOG");
    // Pages of up to 64 KiB, or any page when there is no log file, go into the line itself.
    // Larger ones go to their own file named after the log: for a log "run.jsonl" and id 7,
    // "run.jsonl.page-7.html".
    if (page.size() <= kInlinePageBytes || log.empty()) {
        entry.Text("page", page);
    } else {
        const std::wstring copy = log + L".page-" + std::to_wstring(InterlockedIncrement(&g_nextId)) + L".html";
        // AppendToFile only appends, so a file of the same name left by an earlier run is deleted
        // first rather than extended.
        DeleteFileW(copy.c_str());
        AppendToFile(copy, page);
        entry.Text("pageFile", copy.c_str());
    }
    entry.Write();
    return Closed() ? kClosedResult : S_OK;
}

// The call is logged before validation. The script is not run; when a handler is given, it later
// receives S_OK and the JSON text "null", and its reference is released once that task is gone.
HRESULT STDMETHODCALLTYPE WebView::ExecuteScript(LPCWSTR javaScript,
                                                 ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    LogEntry("ExecuteScript")
        .Number("browser", id_)
        .Text("script", javaScript)
        .Flag("handler", handler != nullptr)
        .Flag("closed", Closed())
        .Write();
    if (!javaScript) return E_INVALIDARG;
    if (Closed()) return kClosedResult;
    if (handler) {
        auto held = std::make_shared<HeldHandler<ICoreWebView2ExecuteScriptCompletedHandler>>(handler, "ExecuteScript");
        PostTask([held] { held->get()->Invoke(S_OK, L"null"); });
    }
    return S_OK;
}

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The class is registered once per process; if registration fails, the next call tries again. The
// window starts visible at zero size until put_Bounds. A null result leads to E_ABORT in the
// completion, because IsWindow(nullptr) is false there.
HWND CreateBrowserWindow(HWND parent) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = BrowserWindowProc;
        windowClass.hInstance = g_module;
        windowClass.lpszClassName = kStandInBrowserClass;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        registered = RegisterClassW(&windowClass) != 0;
    }
    return CreateWindowExW(0, kStandInBrowserClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                           nullptr, g_module, nullptr);
}

HRESULT STDMETHODCALLTYPE Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    // The id is taken even when the arguments are refused, so browser ids can skip numbers.
    const int id = static_cast<int>(InterlockedIncrement(&g_nextId));
    LogEntry("CreateCoreWebView2Controller")
        .Number("environment", id_)
        .Number("browser", id)
        .Window("parent", parent)
        .Flag("handler", handler != nullptr)
        .Write();
    // Bad arguments fail at once, and the handler is never called.
    if (!handler || !parent || !IsWindow(parent)) return E_INVALIDARG;
    // The browser's window is in the parent before the call returns.
    HWND window = CreateBrowserWindow(parent);
    auto held =
        std::make_shared<HeldHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>>(handler, "Controller");
    // Keeps the environment alive until the task runs and then passes it to the Controller, even
    // if the caller has released it meanwhile.
    Ref<Environment> self = Ref<Environment>::Share(this);
    PostTask([held, self, id, parent, window] {
        HRESULT failure = S_OK;
        // The variable is read when the task runs. When it is unset, a destroyed parent gives
        // E_ABORT. When it holds a failing code, such as 0x80004005, the handler gets that code.
        // When it holds 0, the parent check is skipped, but a destroyed parent has taken the child
        // window with it, so the window check below still gives E_ABORT.
        if (!ReadCode(L"QUILLON_STANDIN_FAIL_CONTROLLER_COMPLETION", failure) && !IsWindow(parent)) failure = E_ABORT;
        if (FAILED(failure) || !IsWindow(window)) {
            if (!FAILED(failure)) failure = E_ABORT;
            // A failed creation takes its window out of the parent, so nothing is left behind in
            // it.
            if (IsWindow(window)) DestroyWindow(window);
            LogEntry("ControllerCompleted")
                .Number("browser", id)
                .Code("result", failure)
                .Flag("controller", false)
                .Write();
            HRESULT returned = held->get()->Invoke(failure, nullptr);
            LogEntry("ControllerHandlerReturned").Number("browser", id).Code("result", returned).Write();
            return;
        }
        // This Ref is the controller's only reference until the handler adds one. If the handler
        // keeps none, the controller is destroyed when the task ends, logging
        // "ControllerDestroyed" and removing its window.
        Ref<Controller> controller(new Controller(id, parent, window, self));
        LogEntry("ControllerCompleted").Number("browser", id).Code("result", S_OK).Flag("controller", true).Write();
        HRESULT returned = held->get()->Invoke(S_OK, controller.get());
        LogEntry("ControllerHandlerReturned").Number("browser", id).Code("result", returned).Write();
    });
    // S_OK only means the task was posted; the outcome reaches the handler later.
    return S_OK;
}

// ---- environment creation ----

// Reads one string option twice: each call must hand over a fresh
// CoTaskMemAlloc copy, which is freed here.
template <class Getter>
void ReadStringOption(ICoreWebView2EnvironmentOptions* options, Getter getter, const char* name, LogEntry& entry,
                      bool& fresh) {
    // Reads the option twice, so that a getter returning the same pointer both times, instead of a
    // fresh copy each time, is caught. It is then logged with fresh = false, and second is cleared
    // so the pointer is freed only once. The second call's result is ignored. A failed first call
    // logs the code in place of the text, and any pointer it returned is still freed.
    LPWSTR first = nullptr;
    LPWSTR second = nullptr;
    HRESULT result = (options->*getter)(&first);
    (options->*getter)(&second);
    if (FAILED(result)) {
        entry.Code(name, result);
    } else {
        entry.Text(name, first);
    }
    if (first && first == second) {
        fresh = false;
        second = nullptr;
    }
    CoTaskMemFree(first);
    CoTaskMemFree(second);
}

void ReadOptions(IUnknown* unknown, LogEntry& entry) {
    ICoreWebView2EnvironmentOptions* options = nullptr;
    // The options are taken through QueryInterface, which works for the plain IUnknown the
    // internal entry receives; that reference is released at the end. Without an options object
    // the line gets "options": false and nothing else is read.
    if (!unknown ||
        FAILED(unknown->QueryInterface(IID_ICoreWebView2EnvironmentOptions, reinterpret_cast<void**>(&options))) ||
        !options) {
        entry.Flag("options", false);
        return;
    }
    entry.Flag("options", true);
    bool fresh = true;
    ReadStringOption(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments,
                     "additionalBrowserArguments", entry, fresh);
    ReadStringOption(options, &ICoreWebView2EnvironmentOptions::get_Language, "language", entry, fresh);
    ReadStringOption(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion,
                     "targetCompatibleBrowserVersion", entry, fresh);
    // -1 is logged when the getter writes nothing.
    BOOL singleSignOn = -1;
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&singleSignOn);
    entry.Number("allowSingleSignOn", singleSignOn);
    entry.Flag("freshStrings", fresh);

    // The newer option interfaces, as the runtime asks for them: an object
    // that lacks one must answer E_NOINTERFACE with a null pointer.
    const IID* newer[] = {&IID_ICoreWebView2EnvironmentOptions2, &IID_ICoreWebView2EnvironmentOptions3,
                          &IID_ICoreWebView2EnvironmentOptions4, &IID_ICoreWebView2EnvironmentOptions5,
                          &IID_ICoreWebView2EnvironmentOptions6, &IID_ICoreWebView2EnvironmentOptions7,
                          &IID_ICoreWebView2EnvironmentOptions8};
    std::string offered;
    bool refusalsClean = true;
    for (int i = 0; i < 7; ++i) {
        // The out pointer is preset to 1 so that a refusal which does not clear it can be seen. A
        // refusal is clean only with E_NOINTERFACE and a null pointer; a success that gives a null
        // pointer also counts as unclean.
        void* out = reinterpret_cast<void*>(static_cast<INT_PTR>(1));
        HRESULT result = options->QueryInterface(*newer[i], &out);
        if (SUCCEEDED(result) && out) {
            // The interface numbers are i + 2, so an object offering Options2 and Options5 gives
            // "2,5".
            offered += (offered.empty() ? "" : ",") + std::to_string(i + 2);
            // Only Options2 is read further; -1 is logged when ExclusiveUserDataFolderAccess
            // writes nothing.
            if (i == 0) {
                BOOL exclusive = -1;
                static_cast<ICoreWebView2EnvironmentOptions2*>(out)->get_ExclusiveUserDataFolderAccess(&exclusive);
                entry.Number("exclusiveUserDataFolderAccess", exclusive);
            }
            static_cast<IUnknown*>(out)->Release();
        } else if (result != E_NOINTERFACE || out != nullptr) {
            refusalsClean = false;
        }
    }
    entry.Text("newerOptionsOffered", offered).Flag("newerOptionsRefusedCleanly", refusalsClean);
    options->Release();
}

// Shared by both exports. The checks run in a fixed order: COM state first, then the forced
// failure, then the handler. On a multithreaded thread with QUILLON_STANDIN_FAIL_ENVIRONMENT set,
// the call returns RPC_E_CHANGED_MODE; a failing code from the variable is returned without
// checking the handler. Options are read only when the call succeeds.
HRESULT StartEnvironment(const char* call, PCWSTR browserExecutableFolder, int runtimeType, PCWSTR userDataFolder,
                         IUnknown* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    LogEntry entry(call);
    entry.Text("module", ModulePath())
        .Text("browserExecutableFolder", browserExecutableFolder)
        .Number("runtimeType", runtimeType)
        .Text("userDataFolder", userDataFolder)
        .Flag("handler", handler != nullptr);

    APTTYPE apartment = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // Every failure of CoGetApartmentType is reported as CO_E_NOTINITIALIZED. Of the apartment
    // types, only the multithreaded one is refused.
    HRESULT result = CoGetApartmentType(&apartment, &qualifier);
    if (FAILED(result)) {
        result = CO_E_NOTINITIALIZED;
    } else if (apartment == APTTYPE_MTA) {
        result = RPC_E_CHANGED_MODE;
    } else if (ReadCode(L"QUILLON_STANDIN_FAIL_ENVIRONMENT", result)) {
    } else if (!handler) {
        result = E_INVALIDARG;
    } else {
        result = S_OK;
    }
    if (result == S_OK) ReadOptions(options, entry);
    entry.Code("result", result).Write();
    // For a Win32-facility code such as 0x80070002, the thread's last error becomes 2; any other
    // failure leaves the last error unchanged.
    if (FAILED(result)) {
        // Last, after the log is written: the caller reads the thread's last error.
        if (HRESULT_FACILITY(result) == FACILITY_WIN32) SetLastError(HRESULT_CODE(result));
        return result;
    }

    auto held = std::make_shared<HeldHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>(
        handler, "Environment");
    PostTask([held] {
        HRESULT failure = S_OK;
        Ref<Environment> environment;
        // Read when the task runs, not at the call. Only a failing code takes effect; unset or
        // success values give S_OK and a new environment, whose id comes from the shared sequence.
        if (!ReadCode(L"QUILLON_STANDIN_FAIL_ENVIRONMENT_COMPLETION", failure) || SUCCEEDED(failure)) {
            failure = S_OK;
            environment = Ref<Environment>(new Environment(static_cast<int>(InterlockedIncrement(&g_nextId))));
        }
        LogEntry("EnvironmentCompleted").Code("result", failure).Flag("environment", bool(environment)).Write();
        // The environment's reference here is dropped when the task ends, so an environment that
        // the handler does not keep is deleted right after the handler returns.
        HRESULT returned = held->get()->Invoke(failure, environment.get());
        LogEntry("EnvironmentHandlerReturned").Code("result", returned).Write();
    });
    return S_OK;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    // Both DLL names are this same code, so g_module is whichever file was loaded.
    if (reason == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

// The loader's entry ("WebView2Loader.dll").
HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    // No exception may cross this C entry point; any exception is turned into E_FAIL. A runtime
    // type of -1 marks the loader's entry in the log.
    try {
        return StartEnvironment("CreateCoreWebView2EnvironmentWithOptions", browserExecutableFolder, -1, userDataFolder,
                                environmentOptions, environmentCreatedHandler);
    } catch (...) {
        return E_FAIL;
    }
}

// The installed runtime client's entry ("EmbeddedBrowserWebView.dll").
HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int runtimeType, PCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    try {
        // The leading bool is ignored, and the browser folder is logged as JSON null.
        return StartEnvironment("CreateWebViewEnvironmentWithOptionsInternal", nullptr, runtimeType, userDataFolder,
                                environmentOptions, environmentCreatedHandler);
    } catch (...) {
        return E_FAIL;
    }
}

LONG WINAPI StandInLiveObjects() {
    // Each control returns its counter as it stands at the moment of the call.
    return g_liveObjects;
}
LONG WINAPI StandInHeldHandlers() {
    return g_heldHandlers;
}
LONG WINAPI StandInPendingTasks() {
    return g_pendingTasks;
}

// The first open controller in creation order wins, if its parent is `window` or the parent's own
// parent is `window`; deeper nesting does not match. Share keeps the controller alive until the
// task runs, and the task checks for Close again, because the browser may close in between; TRUE
// is returned anyway. An exception such as a failed allocation gives FALSE.
BOOL WINAPI StandInReportKey(HWND window, int kind, UINT key) {
    try {
        for (Controller* controller : g_controllers) {
            if (controller->IsClosed()) continue;
            HWND parent = controller->Parent();
            if (parent != window && GetParent(parent) != window) continue;
            Ref<Controller> target = Ref<Controller>::Share(controller);
            PostTask([target, kind, key] {
                if (!target->IsClosed()) target->DeliverKey(kind, key);
            });
            return TRUE;
        }
    } catch (...) {
    }
    return FALSE;
}

}  // extern "C"
