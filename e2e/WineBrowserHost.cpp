// Windows-side end-to-end host: drives Quillon-Win64.dll as a file manager
// does (ListSetDefaultParams, ListLoadW, its message loop, ListLoadNextW,
// ListSearchTextW, ListPrintW, ListCloseWindow) against the stand-in browser
// runtime, and checks what the runtime received (its call log) and the
// windows. Prints one PASS or FAIL line per check; exits non-zero when any
// check failed.
//
// Usage: wine-browser-host.exe GROUP PLUGIN_FOLDER WORK_FOLDER [FIND_RECORD]
//   GROUP           main | standin | cycles | route-loader | route-override | route-hklm | route-hkcu | route-none
//   PLUGIN_FOLDER   Quillon-Win64.dll with the plug-in files (and, for main,
//                   cycles and route-loader, the stand-in as WebView2Loader.dll)
//   WORK_FOLDER     an empty folder for settings, documents and logs
//   FIND_RECORD     (main) where to write the searches made, as JSON lines
//                   {"text","flags","script"} followed by {"page"}, for the
//                   browser test that replays them in Chromium
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StandInControl.h"
#include "WebView2Declarations.h"
#include "WineHostSupport.h"

namespace {

// ---- text and files ----

std::wstring Widen(const std::string& text) {
    // Empty text returns at once; otherwise the first call measures the UTF-16 length and the
    // second fills a buffer of exactly that size.
    if (text.empty()) return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size);
    return result;
}

// Lowers letters byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// tolower as negative values.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Paths match when they are equal apart from the case of their letters; a slash and a backslash
// still differ.
bool SamePath(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

// False both for a missing path and for a folder.
bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file's bytes, or nothing when it cannot be read.
std::string ContentOf(const std::wstring& path) {
    return ReadBytes(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE).value_or(std::string());
}

std::wstring FolderOf(const std::wstring& path) {
    // Text before the last slash or backslash; when there is none, npos makes substr return the
    // whole path.
    return path.substr(0, path.find_last_of(L"\\/"));
}

// ---- the runtime's log ----

// One logged call: a flat JSON object, every value kept as text (strings
// unescaped, numbers, true, false and null as written).
struct Call {
    // Field name to raw value; when a name appears twice on one line, the later value wins.
    std::map<std::string, std::string> fields;
    std::string Get(const std::string& name) const {
        auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    }
    // atoll gives 0 for an absent or non-numeric field, so a missing "browser" reads as 0, not -1.
    long long Number(const std::string& name) const { return std::atoll(Get(name).c_str()); }
    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    std::string Name() const { return Get("call"); }
};

// Encodes one code point in 1 to 4 bytes; U+00E9 lies below 0x800, so it becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Reads a JSON string starting at the quote at `at`; leaves `at` after it.
std::string ReadJsonString(const std::string& line, std::size_t& at) {
    // Stops at the first unescaped quote or the end of the line; an escaped quote is kept through
    // the default case.
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            text += line[at];
            continue;
        }
        char escape = line[++at];
        switch (escape) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'u': {
                unsigned code = std::stoul(line.substr(at + 1, 4), nullptr, 16);
                at += 4;
                if (code >= 0xD800 && code < 0xDC00 && line.compare(at + 1, 2, "\\u") == 0) {
                    unsigned low = std::stoul(line.substr(at + 3, 4), nullptr, 16);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    // Moves from the last digit of the high half to the last digit of the low
                    // half; the loop's ++at then steps past it.
                    at += 6;
                }
                AppendUtf8(text, code);
                break;
            }
            default:
                text += escape;
        }
    }
    // Steps past the closing quote so the caller continues at the ':' or ',' after it.
    ++at;
    return text;
}

// Every line is one flat JSON object; a line without '{' is skipped, and parsing stops at the
// first key that does not start with a quote, so a partial line gives a partial Call rather than
// an error.
std::vector<Call> ReadLog(const std::wstring& path) {
    std::vector<Call> calls;
    const std::string bytes = ContentOf(path);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        // After the last line, which may lack a newline, end equals the size and start passes it,
        // which ends the loop.
        start = end + 1;
        Call call;
        std::size_t at = line.find('{');
        if (at == std::string::npos) continue;
        ++at;
        while (at < line.size() && line[at] == '"') {
            std::string name = ReadJsonString(line, at);
            // The log writes no blanks around the colon or the commas, so the value starts right
            // after the colon.
            ++at;  // ':'
            std::string value;
            if (line[at] == '"') {
                value = ReadJsonString(line, at);
            } else {
                // An unquoted value (number, true, false or null) runs up to the next comma or
                // closing brace.
                std::size_t stop = line.find_first_of(",}", at);
                value = line.substr(at, stop - at);
                at = stop;
            }
            call.fields[name] = value;
            if (line[at] == ',') ++at;
        }
        calls.push_back(call);
    }
    return calls;
}

// A browser of -1 matches every call; any other value keeps only calls whose "browser" field
// equals it, and a call without that field counts as 0.
std::vector<Call> Named(const std::vector<Call>& calls, const std::string& name, long long browser = -1) {
    std::vector<Call> found;
    for (const Call& call : calls) {
        if (call.Name() == name && (browser < 0 || call.Number("browser") == browser)) found.push_back(call);
    }
    return found;
}

// Separators go only between items: {"a","b"} gives "a, b" and an empty list gives "".
std::string Joined(const std::vector<std::string>& items, const char* separator = ", ") {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// ---- script strings ----

// Decodes the single-quoted script string starting at `at` (the quote);
// false when it is not well-formed: no closing quote, a raw line break, an
// unknown escape. Leaves `at` after the closing quote.
bool DecodeScriptString(const std::string& script, std::size_t& at, std::string& text) {
    // The string must open with a single quote at `at`; the text decoded so far stays in `text`
    // even when false is returned.
    if (at >= script.size() || script[at] != '\'') return false;
    for (++at; at < script.size(); ++at) {
        char c = script[at];
        if (c == '\'') {
            ++at;
            return true;
        }
        // A raw line break cannot occur inside a single-quoted JavaScript string, so it marks a
        // script the plug-in escaped wrongly.
        if (c == '\n' || c == '\r') return false;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++at >= script.size()) return false;
        char escape = script[at];
        if (escape == 'n') {
            text += '\n';
        } else if (escape == 'r') {
            text += '\r';
        } else if (escape == 'u' || escape == 'x') {
            const std::size_t digits = escape == 'u' ? 4 : 2;
            if (at + digits >= script.size()) return false;
            AppendUtf8(text, std::stoul(script.substr(at + 1, digits), nullptr, 16));
            at += digits;
        } else if (escape == '\\' || escape == '\'' || escape == '"') {
            text += escape;
        } else {
            return false;
        }
    }
    return false;
}

// A '%' followed by two hex digits becomes one byte, and anything else is copied:
// "it%27s%20here.htm" gives "it's here.htm".
std::string PercentDecode(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoul(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The URL a navigation script sends the browser to, or "" when the script
// is not one well-formed assignment to window.location.
std::string NavigationTarget(const std::string& script) {
    // Accepts exactly window.location, optional blanks, '=', optional blanks, one single-quoted
    // string and ';' with nothing after it.
    const std::string head = "window.location";
    if (script.compare(0, head.size(), head) != 0) return std::string();
    std::size_t at = script.find_first_not_of(' ', head.size());
    if (at == std::string::npos || script[at] != '=') return std::string();
    at = script.find_first_not_of(' ', at + 1);
    if (at == std::string::npos) return std::string();
    std::string url;
    if (!DecodeScriptString(script, at, url) || script.substr(at) != ";") return std::string();
    return url;
}

// The search text of a find script in the expected form for `flags`, or
// "<malformed>" when the script does not have that form.
std::string FindScriptText(const std::string& script, int flags) {
    // Bit 2 selects match case, bit 4 whole words, bit 8 backwards, and bit 1 wraps the call in a
    // while loop whose backwards argument is negated; other bits change nothing, so flags 16 and
    // -16 expect the same script as 0.
    const char* matchCase = (flags & 2) ? "true" : "false";
    const char* wholeWords = (flags & 4) ? "true" : "false";
    const char* backwards = (flags & 8) ? "true" : "false";
    const bool loop = flags & 1;
    const std::string head = loop ? "while(window.find(" : "window.find(";
    // The arguments follow window.find's order (text, case, backwards, wrap, whole word, frames,
    // dialog): flags 9 expect while(window.find('alpha', false, !true, false, false, false,
    // false));
    const std::string tail = std::string(", ") + matchCase + ", " + (loop ? "!" : "") + backwards + ", false, " +
                             wholeWords + ", false, false)" + (loop ? ");" : ";");
    if (script.compare(0, head.size(), head) != 0) return "<malformed>";
    std::size_t at = head.size();
    std::string text;
    // The text must decode cleanly and be followed by exactly the expected tail; anything else
    // reports "<malformed>", which no search row uses as its text.
    if (!DecodeScriptString(script, at, text) || script.substr(at) != tail) return "<malformed>";
    return text;
}

// ---- the plug-in and the host window ----

struct Plugin {
    // Filled once in wmain from the exports of Quillon-Win64.dll; every check calls the plug-in
    // through these pointers.
    HMODULE module = nullptr;
    ListLoadW load = nullptr;
    ListLoadNextW loadNext = nullptr;
    ListCloseWindow close = nullptr;
    ListSearchTextW search = nullptr;
    ListPrintW print = nullptr;
    ListSetDefaultParams setDefaults = nullptr;
};

// Shared by all checks: the loaded plug-in, the work folder given on the command line and the
// settings folder created under it.
Plugin plugin;
std::wstring work;
std::wstring settingsFolder;

// The copy of the stand-in the plug-in loaded, if any.
HMODULE StandIn() {
    HMODULE module = GetModuleHandleW(L"WebView2Loader.dll");
    return module ? module : GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
}

LONG StandInCount(const char* name) {
    HMODULE module = StandIn();
    auto count = module ? Export<StandInLiveObjectsFunction>(module, name) : nullptr;
    return count ? count() : 0;
}

struct KeyMessage {
    WPARAM wParam;
    LPARAM lParam;
};
// Cleared by StartCase and before each key row, so a check sees only the keys of its own step.
std::vector<KeyMessage> hostKeys;  // WM_KEYDOWN messages the host window received

// Key-downs are recorded and consumed so checks can see what the plug-in forwarded to the host;
// every other message takes the default path.
LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        hostKeys.push_back({wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND host = nullptr;       // the file manager's window, parent of the lister windows
// The edit control lets a check put the focus outside every lister window.
HWND elsewhere = nullptr;  // another control of the host that can take the focus

// Registers the host class and opens the host with its edit control, then brings it to the
// foreground so the SetFocus calls of the checks take effect.
void CreateHostWindows() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuillonTestHost";
    RegisterClassW(&windowClass);
    host = CreateWindowExW(0, L"QuillonTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10,
                           700, 500, nullptr, nullptr, windowClass.hInstance, nullptr);
    elsewhere = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 440, 100, 20, host, nullptr,
                                windowClass.hInstance, nullptr);
    SetForegroundWindow(host);
}

// ---- message boxes, caught and closed ----

struct Box {
    std::string caption;
    std::string text;
};
// Message boxes caught since the last StartCase, in the order they were activated.
std::vector<Box> boxes;
HHOOK boxHook = nullptr;

// Appends the text of each Static child, separated by '|'; a caller later prefixes the caption, so
// one box compares as "caption|text".
BOOL CALLBACK CollectStaticText(HWND child, LPARAM into) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (lstrcmpiW(className, L"Static") == 0 && text[0]) {
        auto& collected = *reinterpret_cast<std::string*>(into);
        collected += (collected.empty() ? "" : "|") + Narrow(text);
    }
    return TRUE;
}

// Every dialog that becomes active is recorded and closed with OK, so a
// message box never blocks the test.
LRESULT CALLBACK CatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    // HCBT_ACTIVATE arrives as a window is about to be activated; "#32770" is the system dialog
    // class, which message boxes use.
    if (code == HCBT_ACTIVATE) {
        HWND dialog = reinterpret_cast<HWND>(wParam);
        wchar_t className[32] = {};
        GetClassNameW(dialog, className, 32);
        if (lstrcmpW(className, L"#32770") == 0) {
            wchar_t caption[256] = {};
            GetWindowTextW(dialog, caption, 256);
            Box box{Narrow(caption), std::string()};
            EnumChildWindows(dialog, CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
            boxes.push_back(box);
            // Posted, not sent, so the click is handled by the box's own modal loop after the hook
            // has returned.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

// ---- the message loop ----

void DispatchAll(bool& any) {
    // Dispatches everything queued without waiting and sets `any` when at least one message was
    // handled.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        any = true;
    }
}

// Runs the message loop until the stand-in has nothing left to deliver and
// the queue stays empty.
void Pump() {
    int quiet = 0;
    for (int round = 0; round < 4000 && quiet < 3; ++round) {
        bool any = false;
        DispatchAll(any);
        if (any || StandInCount("StandInPendingTasks") > 0) {
            quiet = 0;
        } else {
            ++quiet;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, any ? 0 : 2, QS_ALLINPUT);
    }
}

// Runs the message loop one message at a time until `done` holds.
bool PumpUntil(const std::function<bool()>& done) {
    // Handles one message at a time and checks `done` before each, so a check can act at an exact
    // point, such as right after the controller was requested and before its completion is
    // delivered; gives up after 4000 rounds.
    for (int round = 0; round < 4000; ++round) {
        if (done()) return true;
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
    }
    return done();
}

// ---- cases ----

std::wstring logPath;

void StartCase(const std::string& name) {
    std::printf("-- %s\n", name.c_str());
    logPath = work + L"\\logs\\" + Widen(name) + L".jsonl";
    DeleteFileW(logPath.c_str());
    SetEnvironmentVariableW(L"QUILLON_RUNTIME_LOG", logPath.c_str());
    boxes.clear();
    hostKeys.clear();
}

// Rereads the whole log each time; checks note its size before an action and keep only the calls
// after it.
std::vector<Call> Log() {
    return ReadLog(logPath);
}

// The exports take non-const strings, so each call is given a copy it may write into.
HWND Load(const std::wstring& file) {
    std::wstring copy = file;
    return plugin.load(host, &copy[0], 0);
}

int LoadNext(HWND lister, const std::wstring& file) {
    std::wstring copy = file;
    return plugin.loadNext(host, lister, &copy[0], 0);
}

int Search(HWND lister, const std::wstring& text, int flags) {
    std::wstring copy = text;
    return plugin.search(lister, &copy[0], flags);
}

// The id the stand-in gave the browser whose parent is `lister`, or -1.
long long BrowserOf(const std::vector<Call>& calls, HWND lister) {
    for (const Call& call : calls) {
        if (call.Name() == "CreateCoreWebView2Controller" &&
            call.Number("parent") == static_cast<long long>(reinterpret_cast<INT_PTR>(lister))) {
            return call.Number("browser");
        }
    }
    return -1;
}

HWND BrowserWindow(HWND lister) {
    return FindWindowExW(lister, nullptr, kStandInBrowserClass, nullptr);
}

void CloseAndSettle(HWND lister) {
    plugin.close(lister);
    Pump();
}

// Pumps first so releases still queued are delivered before the counters are read; the message
// reports both counters.
void CheckNothingHeld(const std::string& when) {
    Pump();
    Check(StandInCount("StandInLiveObjects") == 0 && StandInCount("StandInHeldHandlers") == 0,
          "no runtime object alive and no handler held " + when + " (objects " +
              std::to_string(StandInCount("StandInLiveObjects")) + ", handlers " +
              std::to_string(StandInCount("StandInHeldHandlers")) + ")");
}

std::wstring pluginFolder;
std::wstring documents;

// Writes the content into the documents folder, replacing a file of the same name, and returns the
// full path.
std::wstring Document(const std::wstring& name, const std::string& content) {
    const std::wstring path = documents + L"\\" + name;
    WriteBytes(path, content);
    return path;
}

// The three mappings of one showing, as "host=folder".
std::vector<std::string> Mappings(const std::vector<Call>& calls, long long browser) {
    std::vector<std::string> mappings;
    for (const Call& call : Named(calls, "SetVirtualHostNameToFolderMapping", browser)) {
        mappings.push_back(Lower(call.Get("host")) + "=" + Lower(call.Get("folder")) + " kind " + call.Get("kind"));
    }
    return mappings;
}

// pluginFolder ends with a backslash, so the asset folders append directly; the document host maps
// to the folder of the file being shown.
std::vector<std::string> ExpectedMappings(const std::wstring& file) {
    return {"asciidoctor.quillon.example=" + Lower(Narrow(pluginFolder + L"asciidoctor")) + " kind 1",
            "markdown.quillon.example=" + Lower(Narrow(pluginFolder + L"markdown")) + " kind 1",
            "document.quillon.example=" + Lower(Narrow(FolderOf(file))) + " kind 1"};
}

const char kRoadMarkdown[] = "# Road marker\n\nA paragraph of the first file.\n";

void CheckRoadOfOneFile() {
    StartCase("road");
    const std::wstring file = Document(L"road.md", kRoadMarkdown);
    HWND lister = Load(file);
    Check(lister != nullptr && GetParent(lister) == host, "ListLoadW returns a child of the host window");
    wchar_t className[32] = {};
    GetClassNameW(lister, className, 32);
    Check(lstrcmpW(className, L"DocPane") == 0, "the lister window is of class DocPane");
    // Inside ListLoadW the plug-in only asks for the environment; everything after that arrives
    // through the message loop.
    Check(Log().size() == 1 && Log()[0].Name() == "CreateCoreWebView2EnvironmentWithOptions",
          "only the environment is asked for inside ListLoadW");
    // Size and focus are set before pumping, so the first put_Bounds and the MoveFocus of the road
    // see them.
    MoveWindow(lister, 0, 0, 400, 300, TRUE);
    SetFocus(lister);
    Pump();
    const std::vector<Call> calls = Log();
    const long long browser = BrowserOf(calls, lister);

    const std::vector<std::string> road = {"CreateCoreWebView2EnvironmentWithOptions",
                                           "EnvironmentCompleted",
                                           "CreateCoreWebView2Controller",
                                           "EnvironmentHandlerReturned",
                                           "ControllerCompleted",
                                           "get_CoreWebView2",
                                           "get_Settings",
                                           "put_AreBrowserAcceleratorKeysEnabled",
                                           "add_AcceleratorKeyPressed",
                                           "put_Bounds",
                                           "SetVirtualHostNameToFolderMapping",
                                           "SetVirtualHostNameToFolderMapping",
                                           "SetVirtualHostNameToFolderMapping",
                                           "NavigateToString",
                                           "MoveFocus",
                                           "ControllerHandlerReturned"};
    std::vector<std::string> seen;
    // Only the calls of the road plus ExecuteScript, Navigate and Close are collected, so an extra
    // script, navigation or close breaks the equality with the road.
    for (const Call& call : calls) {
        if (std::find(road.begin(), road.end(), call.Name()) != road.end() || call.Name() == "ExecuteScript" ||
            call.Name() == "Navigate" || call.Name() == "Close") {
            seen.push_back(call.Name());
        }
    }
    Check(seen == road, "the road of one file in order: " + Joined(seen));

    // An empty log gives an empty Call, whose Get returns "" for every field, so the checks below
    // fail instead of reading past the end.
    const Call start = calls.empty() ? Call() : calls[0];
    Check(SamePath(start.Get("userDataFolder"), Narrow(settingsFolder)),
          "user-data folder is the settings folder: " + start.Get("userDataFolder"));
    Check(start.Get("browserExecutableFolder") == "null", "no browser-executable folder");
    Check(start.Get("options") == "true" && start.Get("additionalBrowserArguments") == "",
          "options with empty browser arguments (the seed's Switches is empty)");
    Check(start.Get("targetCompatibleBrowserVersion") == "101.0.1210.39", "target compatible browser version");
    Check(start.Get("allowSingleSignOn") == "0", "single sign-on off");
    Check(start.Get("freshStrings") == "true", "each option getter returns a fresh copy");
    Check(start.Get("newerOptionsRefusedCleanly") == "true",
          "newer option interfaces refused with E_NOINTERFACE and a null pointer");
    if (start.Get("newerOptionsOffered").find('2') != std::string::npos) {
        Check(start.Get("exclusiveUserDataFolderAccess") == "0", "exclusive user-data folder access off");
    }

    const auto keysOff = Named(calls, "put_AreBrowserAcceleratorKeysEnabled", browser);
    Check(keysOff.size() == 1 && keysOff[0].Get("value") == "0", "browser accelerator keys switched off");
    RECT client{};
    GetClientRect(lister, &client);
    const auto bounds = Named(calls, "put_Bounds", browser);
    Check(
        bounds.size() == 1 && bounds[0].Number("right") == client.right && bounds[0].Number("bottom") == client.bottom,
        "bounds are the lister window's client rectangle");
    RECT inner{};
    GetWindowRect(BrowserWindow(lister), &inner);
    Check(inner.right - inner.left == 400 && inner.bottom - inner.top == 300, "the browser window covers the lister");
    Check(Mappings(calls, browser) == ExpectedMappings(file),
          "three mappings, assets then document: " + Joined(Mappings(calls, browser), "; "));
    const auto pages = Named(calls, "NavigateToString", browser);
    Check(pages.size() == 1 && pages[0].Get("page").find("Road marker</h1>") != std::string::npos,
          "the Markdown page is handed over as text");
    Check(GetFocus() == BrowserWindow(lister), "the focus moved into the page");
    // Every release apart from the key handler's must leave no reference, and exactly two releases
    // are expected: those of the environment and controller completion handlers.
    bool released = true;
    for (const Call& call : Named(calls, "HandlerReleased")) {
        if (call.Get("kind") != "AcceleratorKeyPressed" && call.Get("remaining") != "0") released = false;
    }
    Check(released && Named(calls, "HandlerReleased").size() == 2,
          "completion handlers released by the plug-in once delivered");
    Check(Named(calls, "Unexpected").empty(), "no call outside the operations the plug-in relies on");

    // The log is read right after the call returns, so Close must be called inside ListCloseWindow
    // itself.
    plugin.close(lister);
    Check(Named(Log(), "Close", browser).size() == 1, "ListCloseWindow closes the browser");
    Check(IsWindow(lister), "the window is closed by the message loop, after ListCloseWindow returns");
    Pump();
    Check(!IsWindow(lister), "the window is gone after the message loop ran");
    CheckNothingHeld("after the first file");
}

void CheckFocusElsewhere() {
    StartCase("focus-elsewhere");
    HWND lister = Load(Document(L"focus.md", kRoadMarkdown));
    // The focus leaves the lister before the browser is ready, so the plug-in must not pull it
    // back when the page shows.
    SetFocus(elsewhere);
    Pump();
    const auto calls = Log();
    Check(Named(calls, "MoveFocus").empty() && GetFocus() == elsewhere,
          "focus elsewhere at start: it stays there and no MoveFocus");
    SetFocus(lister);
    Pump();
    Check(Named(Log(), "MoveFocus").size() == 1 && GetFocus() == BrowserWindow(lister),
          "the lister window gaining the focus moves it into the page");
    CloseAndSettle(lister);
}

void CheckEarlyRequestsDropped() {
    StartCase("early-requests");
    // Every request below is made before any pumping, while only the environment has been asked
    // for.
    HWND lister = Load(Document(L"first.md", "# First file\n"));
    LoadNext(lister, Document(L"second.md", "# Second file\n"));
    Search(lister, L"First", 0);
    plugin.print(lister, nullptr, nullptr, 0, nullptr);
    MoveWindow(lister, 0, 0, 320, 240, TRUE);
    SetFocus(lister);
    Pump();
    const auto calls = Log();
    const auto pages = Named(calls, "NavigateToString");
    Check(pages.size() == 1 && pages[0].Get("page").find("First file") != std::string::npos,
          "requests before the browser is ready are dropped; the first file shows once");
    Check(Named(calls, "ExecuteScript").empty(), "no find or print script from before the browser was ready");
    // The bounds set when the browser was created must already reflect the 320x240 move made
    // before pumping.
    const auto bounds = Named(calls, "put_Bounds");
    Check(bounds.size() == 1 && bounds[0].Number("right") == 320 && bounds[0].Number("bottom") == 240,
          "the browser starts with the size of that moment");
    CloseAndSettle(lister);
}

void CheckSwitchingKinds() {
    StartCase("switching");
    HWND lister = Load(Document(L"start.md", "# Start\n"));
    Pump();
    // One lister and one browser serve every row, so each row checks what ListLoadNextW does to a
    // window already showing a file.
    const long long browser = BrowserOf(Log(), lister);
    CreateDirectoryW((documents + L"\\other").c_str(), nullptr);
    struct Row {
        std::wstring name;
        std::string content;
        const char* kind;  // "page", "html" or "none"
        const char* marker;
    };
    // Covers Markdown and AsciiDoc pages, HTML files, a name with an apostrophe, a subfolder,
    // upper-case extensions and a kind that is not shown at all.
    const std::vector<Row> rows = {
        {L"page.html", "<p>plain html</p>", "html", ""},
        {L"notes.md", "# Notes heading\n", "page", "Notes heading</h1>"},
        {L"other\\guide.adoc", "= Guide\n", "page", "guide.adoc"},
        {L"it's here.htm", "<p>apostrophe</p>", "html", ""},
        {L"readme.txt", "plain text", "none", ""},
        {L"other\\upper.MD", "# Capitals\n", "page", "Capitals</h1>"},
    };
    for (const Row& row : rows) {
        const std::size_t before = Log().size();
        const std::wstring file = Document(row.name, row.content);
        const int result = LoadNext(lister, file);
        auto all = Log();
        // Only the calls made during this row's ListLoadNextW.
        const std::vector<Call> calls(all.begin() + static_cast<long>(before), all.end());
        const std::string what = Narrow(row.name);
        Check(result == 0, what + ": ListLoadNextW returns 0");
        Check(Mappings(calls, browser) == ExpectedMappings(file),
              what + ": three mappings with the document host on its folder");
        const auto pages = Named(calls, "NavigateToString", browser);
        const auto scripts = Named(calls, "ExecuteScript", browser);
        if (std::string(row.kind) == "page") {
            Check(pages.size() == 1 && scripts.empty() && pages[0].Get("page").find(row.marker) != std::string::npos,
                  what + ": shown as a page holding " + row.marker);
        } else if (std::string(row.kind) == "html") {
            const std::string url = scripts.size() == 1 ? NavigationTarget(scripts[0].Get("script")) : "";
            const std::string prefix = "http://document.quillon.example/";
            // The file name after the last backslash; without a backslash npos + 1 wraps to 0 and
            // the whole name is kept.
            const std::string name = row.name.substr(row.name.find_last_of(L'\\') + 1) == row.name
                                         ? what
                                         : Narrow(row.name.substr(row.name.find_last_of(L'\\') + 1));
            // The URL must point at the document host, its path must decode back to the file name,
            // and the script must run without a completion handler.
            Check(pages.empty() && url.compare(0, prefix.size(), prefix) == 0 &&
                      PercentDecode(url.substr(prefix.size())) == name && scripts[0].Get("handler") == "false",
                  what + ": navigation script to the document host: " +
                      (scripts.empty() ? std::string("none") : scripts[0].Get("script")));
        } else {
            Check(pages.empty() && scripts.empty(), what + ": no page and no script for a file of no listed kind");
        }
    }
    CloseAndSettle(lister);
}

struct SearchRow {
    std::wstring text;
    int flags;
};

void CheckSearchAndPrint(const std::wstring& findRecord) {
    StartCase("search");
    const std::wstring fixture = Document(L"find.md",
                                          "# Find fixture\n\n"
                                          "alpha Beta alphabet beta\n\n"
                                          "A path `a\\b` and `it's` in code.\n\n"
                                          "Alpha again, then alpha at the end.\n");
    HWND lister = Load(fixture);
    Pump();
    const long long browser = BrowserOf(Log(), lister);
    // Rows cover each flag bit and combinations of them, values outside the four bits (16, -1,
    // -16), quotes, a backslash, line breaks, empty text, U+2028, text that would close a string
    // early and non-ASCII letters.
    const std::vector<SearchRow> rows = {
        {L"alpha", 0},          {L"alpha", 1},   {L"beta", 2},   {L"beta", 3},           {L"alpha", 4},
        {L"Beta", 6},           {L"alpha", 8},   {L"alpha", 9},  {L"alpha", 16},         {L"alpha", 17},
        {L"alpha", -1},         {L"alpha", -16}, {L"it's", 0},   {L"a\\b", 0},           {L"line\nbreak\r", 0},
        {L"  two  blanks ", 2}, {L"", 0},        {L"\x2028", 0}, {L"'; alert(1); '", 0}, {L"Grüße", 2},
    };
    std::string record;
    for (const SearchRow& row : rows) {
        const std::size_t before = Log().size();
        const int result = Search(lister, row.text, row.flags);
        auto all = Log();
        const std::vector<Call> calls(all.begin() + static_cast<long>(before), all.end());
        const auto scripts = Named(calls, "ExecuteScript", browser);
        const std::string script = scripts.size() == 1 ? scripts[0].Get("script") : "<none>";
        // The search text as UTF-8, the form in which DecodeScriptString returns what the script
        // holds.
        const std::string text = Narrow(row.text);
        Check(result == 0 && scripts.size() == 1 && FindScriptText(script, row.flags) == text,
              "search flags " + std::to_string(row.flags) + " for [" + text + "]: " + script);
        // Each record line holds the search text (with quote, backslash, \n and \r escaped), the
        // flags and the script, escaped for quote and backslash only.
        std::string json = "{\"text\":\"";
        for (char c : text) {
            if (c == '"' || c == '\\') json += '\\';
            if (c == '\n') {
                json += "\\n";
            } else if (c == '\r') {
                json += "\\r";
            } else {
                json += c;
            }
        }
        json += "\",\"flags\":" + std::to_string(row.flags) + ",\"script\":";
        std::string quoted;
        for (char c : script) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        record += json + "\"" + quoted + "\"}\n";
    }
    const std::size_t before = Log().size();
    const int printed = plugin.print(lister, nullptr, nullptr, 0, nullptr);
    auto all = Log();
    const std::vector<Call> calls(all.begin() + static_cast<long>(before), all.end());
    const auto scripts = Named(calls, "ExecuteScript", browser);
    Check(printed == 0 && scripts.size() == 1 && scripts[0].Get("script") == "window.print();",
          "print runs window.print();");
    // The page comes last in the record, so the browser test can load it and replay the searches
    // against it.
    if (!findRecord.empty()) {
        const auto pages = Named(Log(), "NavigateToString", browser);
        if (!pages.empty()) {
            std::string page;
            for (char c : pages[0].Get("page")) {
                if (c == '"' || c == '\\') {
                    page += '\\';
                    page += c;
                } else if (c == '\n') {
                    page += "\\n";
                } else if (c == '\r') {
                    page += "\\r";
                } else if (c == '\t') {
                    page += "\\t";
                } else {
                    page += c;
                }
            }
            record += "{\"page\":\"" + page + "\"}\n";
        }
        Check(WriteBytes(findRecord, record), "searches recorded for the browser test");
    }
    CloseAndSettle(lister);
}

void CheckKeys() {
    StartCase("keys");
    HWND lister = Load(Document(L"keys.md", "# Keys\n"));
    Pump();
    struct Row {
        // 0 key-down, 1 key-up, 2 system key-down, 3 system key-up, as the labels of the rows
        // show.
        int kind;
        UINT key;
        bool reaches;
        const char* what;
    };
    const std::vector<Row> rows = {
        {0, VK_F3, true, "key-down F3"},       {0, 'Q', true, "key-down Q"},
        {1, VK_F3, false, "key-up F3"},        {2, VK_F4, false, "system key-down Alt+F4"},
        {3, VK_F4, false, "system key-up F4"}, {0, VK_ESCAPE, true, "key-down Escape"},
    };
    for (const Row& row : rows) {
        hostKeys.clear();
        // Reports the key to the handler the plug-in registered through add_AcceleratorKeyPressed,
        // as the browser would.
        auto report = Export<StandInReportKeyFunction>(StandIn(), "StandInReportKey");
        Check(report && report(lister, row.kind, row.key), std::string(row.what) + ": the browser has a key handler");
        // Nothing may arrive during the report itself; a forwarded key comes only once the message
        // loop runs, as checked below.
        Check(hostKeys.empty(), std::string(row.what) + ": nothing reaches the host inside the report");
        Pump();
        if (row.reaches) {
            Check(hostKeys.size() == 1 && hostKeys[0].wParam == row.key && hostKeys[0].lParam == 0,
                  std::string(row.what) + " reaches the host as WM_KEYDOWN with lParam 0");
        } else {
            Check(hostKeys.empty(), std::string(row.what) + " does not reach the host");
        }
    }
    const auto events = Named(Log(), "AcceleratorKeyPressed");
    bool untouched = !events.empty();
    // Every logged key event must carry "handled" as -1; an empty log fails the check too.
    for (const Call& call : events) untouched = untouched && call.Get("handled") == "-1";
    Check(untouched, "the key events are never marked handled");
    CloseAndSettle(lister);
}

void CheckResize() {
    StartCase("resize");
    HWND lister = Load(Document(L"resize.md", "# Resize\n"));
    Pump();
    struct Size {
        int width;
        int height;
    };
    // The browser's bounds are read right after MoveWindow returns, so they must be set while the
    // resize is handled; 1x1 tests the smallest client area.
    for (Size size : {Size{640, 400}, Size{200, 120}, Size{1, 1}}) {
        const std::size_t before = Log().size();
        MoveWindow(lister, 0, 0, size.width, size.height, TRUE);
        auto all = Log();
        const std::vector<Call> calls(all.begin() + static_cast<long>(before), all.end());
        const auto bounds = Named(calls, "put_Bounds");
        RECT inner{};
        GetWindowRect(BrowserWindow(lister), &inner);
        Check(!bounds.empty() && bounds.back().Number("left") == 0 && bounds.back().Number("top") == 0 &&
                  bounds.back().Number("right") == size.width && bounds.back().Number("bottom") == size.height &&
                  inner.right - inner.left == size.width && inner.bottom - inner.top == size.height,
              "resize to " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                  ": the browser follows the client area");
    }
    CloseAndSettle(lister);
}

void CheckSeveralWindows() {
    StartCase("several");
    std::vector<HWND> listers;
    // Three windows are opened before any pumping, so their starts overlap in the message loop.
    for (int i = 0; i < 3; ++i) {
        listers.push_back(
            Load(Document(L"several" + std::to_wstring(i) + L".md", "# Window " + std::to_string(i) + " text\n")));
    }
    Pump();
    auto calls = Log();
    std::vector<long long> browsers;
    for (int i = 0; i < 3; ++i) {
        const long long browser = BrowserOf(calls, listers[static_cast<std::size_t>(i)]);
        browsers.push_back(browser);
        const auto pages = Named(calls, "NavigateToString", browser);
        Check(browser >= 0 && pages.size() == 1 &&
                  pages[0].Get("page").find("Window " + std::to_string(i) + " text") != std::string::npos,
              "window " + std::to_string(i) + " shows its own file in its own browser");
    }
    const auto environments = Named(calls, "CreateCoreWebView2EnvironmentWithOptions");
    bool sameFolder = environments.size() == 3;
    for (const Call& call : environments)
        sameFolder = sameFolder && SamePath(call.Get("userDataFolder"), Narrow(settingsFolder));
    Check(sameFolder, "one environment per window, all on the same user-data folder");
    // The middle window closes first, so both of its neighbours must keep their own browsers.
    CloseAndSettle(listers[1]);
    for (std::size_t i : {std::size_t(0), std::size_t(2)}) {
        const std::size_t before = Log().size();
        Search(listers[i], L"text", 0);
        auto all = Log();
        const std::vector<Call> after(all.begin() + static_cast<long>(before), all.end());
        const auto scripts = Named(after, "ExecuteScript");
        Check(scripts.size() == 1 && scripts[0].Number("browser") == browsers[i],
              "after closing another window, window " + std::to_string(i) + " still finds in its own browser");
    }
    // A search on the closed window must not reach any browser, not even the one it had.
    Search(listers[1], L"text", 0);
    Check(Named(Log(), "ExecuteScript", browsers[1]).empty(), "a closed window's browser gets nothing");
    CloseAndSettle(listers[0]);
    CloseAndSettle(listers[2]);
    CheckNothingHeld("after several windows");
}

void CheckCloseTwice() {
    StartCase("close-twice");
    HWND lister = Load(Document(L"twice.md", "# Twice\n"));
    Pump();
    const long long browser = BrowserOf(Log(), lister);
    // The second call comes while the first close is still pending, and the third after the window
    // is gone; all three must together close the browser once.
    plugin.close(lister);
    plugin.close(lister);
    Pump();
    plugin.close(lister);
    const auto closes = Named(Log(), "Close", browser);
    Check(closes.size() == 1, "ListCloseWindow twice (and after the window is gone): Close called once");
    Check(!IsWindow(lister), "the window is gone");
    CheckNothingHeld("after closing twice");
}

void CheckClosedBeforeController() {
    StartCase("closed-before-controller");
    HWND lister = Load(Document(L"early.md", "# Early\n"));
    // Pumps only until the controller has been requested, so the close falls between the request
    // and its completion.
    const bool asked = PumpUntil([] { return !Named(Log(), "CreateCoreWebView2Controller").empty(); });
    plugin.close(lister);
    Pump();
    auto calls = Log();
    const long long browser = BrowserOf(calls, lister);
    const auto completed = Named(calls, "ControllerCompleted", browser);
    Check(asked && completed.size() == 1, "the controller arrives after ListCloseWindow");
    // Checked only when the completion carried a controller.
    if (!completed.empty() && completed[0].Get("controller") == "true") {
        Check(Named(calls, "Close", browser).size() == 1,
              "a controller arriving for a closed window is closed at once");
        Check(Named(calls, "NavigateToString", browser).empty() && Named(calls, "ExecuteScript", browser).empty(),
              "nothing is shown in it");
    }
    Check(!IsWindow(lister), "the window is gone");
    CheckNothingHeld("after a window closed before its controller");

    StartCase("destroyed-before-controller");
    lister = Load(Document(L"early2.md", "# Early\n"));
    PumpUntil([] { return !Named(Log(), "CreateCoreWebView2Controller").empty(); });
    // Destroying the parent without ListCloseWindow ends the request before it completes.
    DestroyWindow(lister);
    Pump();
    calls = Log();
    const auto aborted = Named(calls, "ControllerCompleted");
    Check(aborted.size() == 1 && aborted[0].Get("result") == "0x80004004" && aborted[0].Get("controller") == "false",
          "a parent destroyed before completion gives E_ABORT and no controller");
    CheckNothingHeld("after the E_ABORT completion");
}

// The parts file beside the page file "NAME.html": "NAME-parts.txt".
std::wstring PartsFileOf(const std::wstring& pageFile) {
    // "C:\p\1.html" gives "C:\p\1-parts.txt"; a name that does not end in ".html", or is nothing
    // but ".html", gives "".
    const std::wstring suffix = L".html";
    if (pageFile.size() <= suffix.size() ||
        pageFile.compare(pageFile.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::wstring();
    }
    return pageFile.substr(0, pageFile.size() - suffix.size()) + L"-parts.txt";
}

void CheckBigPage() {
    StartCase("big-page");
    std::string markdown = "# Big marker\n\n";
    while (markdown.size() < 2600 * 1024) {
        markdown += "A paragraph of filler text, repeated until the page is larger than two mebibytes.\n\n";
    }
    // Page folders left behind by a host that ended without closing its
    // windows (no process has the id 4294967290), and one of this process.
    // The first page file this process writes is the one below.
    const std::wstring pages = settingsFolder + L"\\QuillonPages";
    const std::wstring ended = pages + L"\\4294967290-1";
    const std::wstring endedWithNotes = pages + L"\\4294967290-2";
    // The folder this process writes first, named after its own process id, must survive the
    // clean-up.
    const std::wstring own = pages + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-1";
    for (const std::wstring& folder : {pages, ended, endedWithNotes, own}) CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& file : {ended + L"\\3.html", ended + L"\\3-parts.txt", endedWithNotes + L"\\4.html",
                                     endedWithNotes + L"\\notes.txt", own + L"\\1.html"}) {
        WriteBytes(file, "left behind");
    }

    HWND lister = Load(Document(L"big.md", markdown));
    Pump();
    // Both files and the folder of the ended host must be gone once the first page has been shown.
    Check(!FileExists(ended + L"\\3.html") && !FileExists(ended + L"\\3-parts.txt") &&
              GetFileAttributesW(ended.c_str()) == INVALID_FILE_ATTRIBUTES,
          "the page folder of a host that has ended is removed");
    Check(!FileExists(endedWithNotes + L"\\4.html") && FileExists(endedWithNotes + L"\\notes.txt"),
          "of a folder left behind only the page files go");
    Check(FileExists(own + L"\\1.html"), "the folders of a running process stay");
    for (const std::wstring& file : {endedWithNotes + L"\\notes.txt", own + L"\\1.html"}) DeleteFileW(file.c_str());
    for (const std::wstring& folder : {endedWithNotes, own}) RemoveDirectoryW(folder.c_str());
    const auto calls = Log();
    const long long browser = BrowserOf(calls, lister);
    bool refused = false;
    for (const Call& call : Named(calls, "NavigateToString", browser)) refused = refused || call.Has("refused");
    Check(!refused, "no page above the limit is handed to NavigateToString");
    std::string pageFolder;
    for (const Call& call : Named(calls, "SetVirtualHostNameToFolderMapping", browser)) {
        if (Lower(call.Get("host")) == "page.quillon.example") pageFolder = call.Get("folder");
    }
    Check(!pageFolder.empty() &&
              Lower(pageFolder).compare(0, Narrow(settingsFolder).size(), Lower(Narrow(settingsFolder))) == 0,
          "the page host is mapped to a folder under the user-data folder: " + pageFolder);
    std::string url;
    // The URL may come from a navigation script or from Navigate; a Navigate, looked at last,
    // wins.
    for (const Call& call : Named(calls, "ExecuteScript", browser)) url = NavigationTarget(call.Get("script"));
    for (const Call& call : Named(calls, "Navigate", browser)) url = call.Get("uri");
    const std::string prefix = "http://page.quillon.example/";
    const bool onPageHost = url.compare(0, prefix.size(), prefix) == 0;
    Check(onPageHost, "the browser is sent to the page host: " + url);
    std::wstring pageFile;
    if (onPageHost && !pageFolder.empty()) {
        // The URL's path, decoded and with backslashes, is the page file's path relative to the
        // mapped folder.
        std::string relative = PercentDecode(url.substr(prefix.size()));
        std::replace(relative.begin(), relative.end(), '/', '\\');
        pageFile = Widen(pageFolder + "\\" + relative);
    }
    // The body is too large to come with the page: the page holds its first
    // part, the rest is in the parts file beside it, which the page names.
    const std::wstring partsFile = PartsFileOf(pageFile);
    const std::string page = pageFile.empty() ? std::string() : ContentOf(pageFile);
    const std::string partsName = Narrow(partsFile.substr(partsFile.rfind(L'\\') + 1));
    Check(page.find("Big marker</h1>") != std::string::npos &&
              page.find("data-src=\"http://page.quillon.example/" + partsName + "\"") != std::string::npos,
          "the page file holds the first part and names the parts file (" + std::to_string(page.size()) + " bytes)");
    const std::string parts = partsFile.empty() ? std::string() : ContentOf(partsFile);
    Check(parts.size() > 2 * 1024 * 1024 && parts.find("filler text") != std::string::npos,
          "the parts file holds the rest of the body (" + std::to_string(parts.size()) + " bytes)");
    // Showing another file in the same window must remove both files of the big page.
    LoadNext(lister, Document(L"small-after-big.md", "# Small\n"));
    Check(!pageFile.empty() && !FileExists(pageFile) && !FileExists(partsFile),
          "the page and parts files are removed when another file is shown");
    // The same big document again; only navigation scripts to the page host count, so the script
    // of the small file cannot be taken for it.
    LoadNext(lister, Document(L"big.md", markdown));
    std::wstring secondFile;
    for (const Call& call : Named(Log(), "ExecuteScript", browser)) {
        const std::string target = NavigationTarget(call.Get("script"));
        if (target.compare(0, prefix.size(), prefix) == 0) url = target;
    }
    for (const Call& call : Named(Log(), "Navigate", browser)) url = call.Get("uri");
    if (!pageFolder.empty() && url.compare(0, prefix.size(), prefix) == 0) {
        std::string relative = PercentDecode(url.substr(prefix.size()));
        std::replace(relative.begin(), relative.end(), '/', '\\');
        secondFile = Widen(pageFolder + "\\" + relative);
    }
    Check(!secondFile.empty() && FileExists(secondFile) && FileExists(PartsFileOf(secondFile)),
          "a big page shown again gets its page and parts files again");
    CloseAndSettle(lister);
    Check(!secondFile.empty() && !FileExists(secondFile) && !FileExists(PartsFileOf(secondFile)),
          "the page and parts files are removed when the window closes");
}

void CheckFailedStarts() {
    struct Row {
        const char* name;
        const wchar_t* variable;
        const wchar_t* value;
        std::vector<std::string> boxTexts;  // expected message boxes
    };
    const std::vector<Row> rows = {
        {"fail-environment",
         L"QUILLON_STANDIN_FAIL_ENVIRONMENT",
         L"0x8007139F",
         {"Error|Cannot create WebView2. Error code: 5023"}},
        {"fail-environment-completion", L"QUILLON_STANDIN_FAIL_ENVIRONMENT_COMPLETION", L"0x80004005", {}},
        {"fail-controller-completion", L"QUILLON_STANDIN_FAIL_CONTROLLER_COMPLETION", L"0x80004005", {}},
    };
    for (const Row& row : rows) {
        StartCase(row.name);
        SetEnvironmentVariableW(row.variable, row.value);
        HWND lister = Load(Document(L"failing.md", "# Failing\n"));
        Pump();
        std::vector<std::string> seen;
        for (const Box& box : boxes) seen.push_back(box.caption + "|" + box.text);
        Check(seen == row.boxTexts, std::string(row.name) + ": message boxes [" + Joined(seen, "; ") + "]");
        Check(lister != nullptr && IsWindow(lister), std::string(row.name) + ": ListLoadW still returns the window");
        const auto calls = Log();
        Check(Named(calls, "NavigateToString").empty() && Named(calls, "get_CoreWebView2").empty() &&
                  FindWindowExW(lister, nullptr, nullptr, nullptr) == nullptr,
              std::string(row.name) + ": the window stays empty");
        Search(lister, L"x", 0);
        LoadNext(lister, Document(L"failing2.md", "# Failing\n"));
        Check(Named(Log(), "ExecuteScript").empty() && Named(Log(), "NavigateToString").empty(),
              std::string(row.name) + ": later requests are dropped");
        SetEnvironmentVariableW(row.variable, nullptr);
        CloseAndSettle(lister);
        Check(!IsWindow(lister), std::string(row.name) + ": ListCloseWindow still closes the window");
        CheckNothingHeld(std::string("after ") + row.name);
    }
}

void CheckMissingInterfaces() {
    struct Row {
        const char* name;
        const wchar_t* without;
        bool pageShown;
    };
    // Without webview3 no mapping may be made, so no page is expected; without settings3 the pages
    // still show but the accelerator keys stay untouched.
    for (const Row& row : {Row{"without-webview3", L"webview3", false}, Row{"without-settings3", L"settings3", true}}) {
        StartCase(row.name);
        SetEnvironmentVariableW(L"QUILLON_STANDIN_WITHOUT", row.without);
        HWND lister = Load(Document(L"older.md", "# Older runtime\n"));
        Pump();
        Search(lister, L"x", 0);
        LoadNext(lister, Document(L"older2.md", "# Older runtime again\n"));
        const auto calls = Log();
        Check(IsWindow(lister) && boxes.empty(), std::string(row.name) + ": no crash and no message box");
        if (row.pageShown) {
            Check(Named(calls, "NavigateToString").size() == 2, std::string(row.name) + ": the pages still show");
            Check(Named(calls, "put_AreBrowserAcceleratorKeysEnabled").empty(),
                  std::string(row.name) + ": nothing switched through the missing interface");
        } else {
            Check(Named(calls, "SetVirtualHostNameToFolderMapping").empty(),
                  std::string(row.name) + ": no mapping through the missing interface");
        }
        SetEnvironmentVariableW(L"QUILLON_STANDIN_WITHOUT", nullptr);
        CloseAndSettle(lister);
        CheckNothingHeld(std::string("after ") + row.name);
    }
}

// The process's handle count. Where the system does not report it (Wine
// answers 0), an estimate: the highest of 64 fresh handles, which rises as
// handles stay open because new handles take the lowest free slots.
DWORD HandleCount(bool& estimated) {
    // Handle values are multiples of 4, so dividing by 4 gives a slot number, and subtracting 64
    // discounts the probes themselves: a highest slot of 200 gives 136.
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) {
        estimated = false;
        return count;
    }
    estimated = true;
    HANDLE probes[64];
    DWORD highest = 0;
    for (HANDLE& probe : probes) {
        probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        highest = std::max(highest, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(probe) / 4));
    }
    for (HANDLE probe : probes) CloseHandle(probe);
    return highest - 64;
}

void CheckCycles(int cycles) {
    // The log is switched off so a thousand cycles do not fill a file or spend their time writing
    // one.
    SetEnvironmentVariableW(L"QUILLON_RUNTIME_LOG", nullptr);
    const std::wstring file = Document(L"cycle.md", "# Cycle\n\nA small page.\n");
    auto cycle = [&file] {
        HWND lister = Load(file);
        Pump();
        plugin.close(lister);
        Pump();
    };
    for (int i = 0; i < 20; ++i) cycle();  // warm-up: caches, first-use allocations
    bool estimated = false;
    const DWORD before = HandleCount(estimated);
    const DWORD start = GetTickCount();
    for (int i = 0; i < cycles; ++i) cycle();
    const DWORD elapsed = GetTickCount() - start;
    const DWORD after = HandleCount(estimated);
    std::printf("%d open-show-close cycles in %lu ms; handles%s %lu -> %lu\n", cycles, elapsed,
                estimated ? " (estimated from fresh handle values)" : "", before, after);
    CheckNothingHeld("after " + std::to_string(cycles) + " open-show-close cycles");
    // Up to 8 handles of growth are allowed between the counts before and after the cycles.
    Check(after <= before + 8,
          "no growth in the process's handle count (" + std::to_string(before) + " -> " + std::to_string(after) + ")");
    // Walks the host's children, skipping the edit control; any other child is a lister window
    // that was not destroyed.
    HWND child = FindWindowExW(host, nullptr, nullptr, nullptr);
    while (child == elsewhere) child = FindWindowExW(host, child, nullptr, nullptr);
    Check(child == nullptr, "no lister window left behind");
}

// ---- routes to the runtime ----

const wchar_t kClientStateKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Writes (or, for an empty folder, removes) the installed runtime's folder
// in the 32-bit registry view under `root`. False when the write failed.
bool SetRuntimeKey(HKEY root, const std::wstring& folder) {
    // KEY_WOW64_32KEY selects the 32-bit registry view whatever this process's bitness; removing a
    // key that is absent also counts as success.
    if (folder.empty()) {
        LONG removed = RegDeleteKeyExW(root, kClientStateKey, KEY_WOW64_32KEY, 0);
        return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = nullptr;
    LONG result =
        RegCreateKeyExW(root, kClientStateKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return false;
    // The size includes the terminating NUL: a folder of 10 characters is written as 22 bytes.
    result = RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                            static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// A runtime folder holding the stand-in as EBWebView\x64\EmbeddedBrowserWebView.dll.
std::wstring MakeRuntimeFolder(const std::wstring& standIn, const std::wstring& name) {
    // The name may contain a subfolder, and CreateDirectoryW makes one level at a time, so the
    // parent is created first.
    const std::wstring folder = work + L"\\" + name;
    CreateDirectoryW(FolderOf(folder).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\EBWebView").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\EBWebView\\x64").c_str(), nullptr);
    CopyFileW(standIn.c_str(), (folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str(), FALSE);
    return folder;
}

void CheckRoute(const std::string& route, const std::wstring& standIn) {
    StartCase(route);
    const std::wstring hklm = MakeRuntimeFolder(standIn, L"machine-runtime\\120.0.2210.91");
    const std::wstring hkcu = MakeRuntimeFolder(standIn, L"user-runtime\\120.0.2210.91");
    const std::wstring fixed = MakeRuntimeFolder(standIn, L"fixed-runtime");
    // Keys are set per route: route-hklm sets both machine and user keys and expects the machine
    // one to be used, route-override sets the machine key and expects the folder of the
    // environment variable, and route-none sets neither.
    Check(SetRuntimeKey(HKEY_LOCAL_MACHINE, route == "route-hklm" || route == "route-override" ? hklm : L"") &&
              SetRuntimeKey(HKEY_CURRENT_USER, route == "route-hklm" || route == "route-hkcu" ? hkcu : L""),
          route + ": the registry prepared");
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", route == "route-override" ? fixed.c_str() : nullptr);

    HWND lister = Load(Document(L"route.md", "# Route marker\n"));
    Pump();
    const auto calls = Log();
    std::string expectedModule;
    // On the runtime-folder routes the plug-in is expected to call this export of
    // EmbeddedBrowserWebView.dll; only on the loader route does it go through
    // CreateCoreWebView2EnvironmentWithOptions.
    std::string expectedCall = "CreateWebViewEnvironmentWithOptionsInternal";
    if (route == "route-loader") {
        expectedModule = Narrow(pluginFolder + L"WebView2Loader.dll");
        expectedCall = "CreateCoreWebView2EnvironmentWithOptions";
    } else if (route == "route-override") {
        expectedModule = Narrow(fixed + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    } else if (route == "route-hklm") {
        expectedModule = Narrow(hklm + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    } else if (route == "route-hkcu") {
        expectedModule = Narrow(hkcu + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    }
    if (route == "route-none") {
        std::vector<std::string> seen;
        for (const Box& box : boxes) seen.push_back(box.caption + "|" + box.text);
        Check(seen == std::vector<std::string>{"Error|Cannot create WebView2. Error code: 2"},
              "no runtime: one message box [" + Joined(seen, "; ") + "]");
        Check(calls.empty() && IsWindow(lister), "no runtime: nothing called, the window stays empty");
    } else {
        const auto starts = Named(calls, expectedCall);
        Check(
            starts.size() == 1 && SamePath(starts[0].Get("module"), expectedModule),
            route + ": " + expectedCall + " of " + (starts.empty() ? std::string("nothing") : starts[0].Get("module")));
        if (!starts.empty() && route != "route-loader") {
            std::printf("   runtime type passed: %s\n", starts[0].Get("runtimeType").c_str());
            Check(SamePath(starts[0].Get("userDataFolder"), Narrow(settingsFolder)),
                  route + ": the user-data folder reaches the runtime client");
            Check(starts[0].Get("targetCompatibleBrowserVersion") == "101.0.1210.39",
                  route + ": the options object reaches the runtime client");
        }
        Check(Named(calls, "NavigateToString").size() == 1 && boxes.empty(), route + ": the file shows");
    }
    CloseAndSettle(lister);
    if (route != "route-none") CheckNothingHeld("after " + route);
    // Both keys and the variable are cleared, so each route starts from the same state.
    SetRuntimeKey(HKEY_LOCAL_MACHINE, L"");
    SetRuntimeKey(HKEY_CURRENT_USER, L"");
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
}

// ---- the stand-in's own apartment rule ----

DWORD WINAPI CallFromThread(void* argument) {
    // A mode of -1 leaves the thread without COM; any other value enters that apartment first. The
    // call's HRESULT comes back through the same int.
    auto* mode = static_cast<int*>(argument);
    if (*mode >= 0) CoInitializeEx(nullptr, static_cast<DWORD>(*mode));
    HMODULE standIn = StandIn();
    using CreateEnvironment = HRESULT(WINAPI*)(PCWSTR, PCWSTR, void*, void*);
    auto create = Export<CreateEnvironment>(standIn, "CreateCoreWebView2EnvironmentWithOptions");
    // The call gets null or empty values, so even past the apartment test it fails, which is what
    // the single-threaded row expects.
    HRESULT result = create ? create(nullptr, L"", nullptr, nullptr) : E_FAIL;
    if (*mode >= 0) CoUninitialize();
    *mode = static_cast<int>(result);
    return 0;
}

// ---- the stand-in's own contracts, driven directly ----

// A completion handler of the test: records what it received.
template <class Interface, class Result>
class Recorder : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    // References start at 1, the caller's own, so a count of 1 after a completion means everything
    // handed out was returned.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }  // lives on the stack
    // Counts the calls and keeps the code, and takes a reference to the object when one is given,
    // so the check can use it afterwards.
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT code, Result* object) override {
        ++calls;
        received = code;
        if (object) {
            object->AddRef();
            result = object;
        }
        return S_OK;
    }
    LONG references = 1;
    int calls = 0;
    HRESULT received = E_PENDING;
    Result* result = nullptr;
};

// An options object whose getters hand out the same string twice and whose
// refusals leave the out pointer set: the stand-in must notice both.
class CarelessOptions : public ICoreWebView2EnvironmentOptions {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
            *out = this;
            return S_OK;
        }
        return E_NOINTERFACE;  // *out left as it was
    }
    // Fixed counts: the object lives on the caller's stack and is never freed through Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        // The same allocation is returned by every call; CheckStandInContracts frees it once at
        // its end.
        if (!shared) {
            shared = static_cast<LPWSTR>(CoTaskMemAlloc(4 * sizeof(wchar_t)));
            lstrcpyW(shared, L"-x");
        }
        *value = shared;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }
    LPWSTR shared = nullptr;
};

void CheckStandInContracts(const std::wstring& standIn) {
    StartCase("standin");
    const std::wstring loader = work + L"\\WebView2Loader.dll";
    // Copied under the loader's name into the work folder, so StandIn() finds it by that module
    // name.
    CopyFileW(standIn.c_str(), loader.c_str(), FALSE);
    HMODULE module = LoadLibraryW(loader.c_str());
    auto create =
        Export<CreateCoreWebView2EnvironmentWithOptionsFunction>(module, "CreateCoreWebView2EnvironmentWithOptions");
    Check(create != nullptr, "stand-in loads");
    if (!create) return;

    Recorder<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, ICoreWebView2Environment> environmentDone;
    CarelessOptions careless;
    // The completion must not run inside the call; it is checked to arrive only once Pump runs.
    Check(create(nullptr, settingsFolder.c_str(), &careless, &environmentDone) == S_OK && environmentDone.calls == 0,
          "stand-in: environment creation returns before its completion");
    const auto start = Named(Log(), "CreateCoreWebView2EnvironmentWithOptions");
    Check(start.size() == 1 && start[0].Get("freshStrings") == "false" &&
              start[0].Get("newerOptionsRefusedCleanly") == "false",
          "stand-in: notices a getter handing out one string twice and a refusal leaving its pointer set");
    Pump();
    Check(environmentDone.calls == 1 && environmentDone.received == S_OK && environmentDone.result,
          "stand-in: the environment arrives through the message loop");
    Check(environmentDone.references == 1, "stand-in: the environment handler is released after its completion");
    if (!environmentDone.result) return;

    HWND parent =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, host, nullptr, nullptr, nullptr);
    Recorder<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, ICoreWebView2Controller> controllerDone;
    HRESULT asked = environmentDone.result->CreateCoreWebView2Controller(parent, &controllerDone);
    Check(asked == S_OK && controllerDone.calls == 0 && BrowserWindow(parent) != nullptr,
          "stand-in: the browser's window is in the parent before the controller arrives");
    Pump();
    ICoreWebView2Controller* controller = controllerDone.result;
    Check(controllerDone.calls == 1 && controller, "stand-in: the controller arrives through the message loop");
    if (controller) {
        ICoreWebView2* browser = nullptr;
        controller->get_CoreWebView2(&browser);
        struct Page {
            std::wstring html;
            bool accepted;
            const char* what;
        };
        // 2 MiB of 'a' is 2097152 UTF-8 bytes and is accepted; one more is refused; 1048577 é
        // characters are 2097154 bytes, over the limit though fewer than 2 MiB characters.
        const std::vector<Page> pages = {
            {std::wstring(2 * 1024 * 1024, L'a'), true, "a page of exactly 2 MiB of UTF-8 is accepted"},
            {std::wstring(2 * 1024 * 1024 + 1, L'a'), false, "one byte more is refused"},
            {std::wstring(1024 * 1024 + 1, L'\x00E9'), false, "2 MiB counted in UTF-8 bytes, not characters"},
        };
        for (const Page& page : pages) {
            Check(browser && SUCCEEDED(browser->NavigateToString(page.html.c_str())) == page.accepted,
                  std::string("stand-in: ") + page.what);
        }
        // Index 1 is the page one byte over the limit, which must still be logged, marked as
        // refused.
        Check(Named(Log(), "NavigateToString").size() == 3 && Named(Log(), "NavigateToString")[1].Has("refused"),
              "stand-in: refused pages are logged");
        controller->Close();
        ICoreWebView2* after = nullptr;
        // After Close, getting the browser must fail and leave the pointer null, and a script on
        // the old browser must fail too.
        Check(FAILED(controller->get_CoreWebView2(&after)) && !after && browser &&
                  FAILED(browser->ExecuteScript(L"1", nullptr)) && BrowserWindow(parent) == nullptr,
              "stand-in: after Close the browser's window is gone and calls fail");
        if (browser) browser->Release();
        controller->Release();
    }
    environmentDone.result->Release();
    DestroyWindow(parent);
    CheckNothingHeld("after driving the stand-in directly");
    if (careless.shared) CoTaskMemFree(careless.shared);
}

void CheckApartments() {
    StartCase("apartments");
    struct Row {
        int mode;
        HRESULT expected;
        const char* what;
    };
    for (Row row : {Row{-1, CO_E_NOTINITIALIZED, "a thread without COM gets CO_E_NOTINITIALIZED"},
                    Row{COINIT_MULTITHREADED, RPC_E_CHANGED_MODE, "a multithreaded apartment gets RPC_E_CHANGED_MODE"},
                    Row{COINIT_APARTMENTTHREADED, E_INVALIDARG, "a single-threaded apartment passes the test"}}) {
        // The thread writes its result into this local, so each row gets its own copy; it is given
        // up to 10 seconds.
        int mode = row.mode;
        HANDLE thread = CreateThread(nullptr, 0, CallFromThread, &mode, 0, nullptr);
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        Check(static_cast<HRESULT>(mode) == row.expected, std::string("stand-in: ") + row.what);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::printf("FAIL: usage: wine-browser-host GROUP PLUGIN_FOLDER WORK_FOLDER [FIND_RECORD]\n");
        return 2;
    }
    const std::string group = Narrow(argv[1]);
    pluginFolder = argv[2];
    // A trailing backslash lets file names append directly to the plug-in folder.
    if (pluginFolder.back() != L'\\') pluginFolder += L'\\';
    work = argv[3];
    const std::wstring findRecord = argc > 4 ? argv[4] : L"";
    settingsFolder = work + L"\\settings";
    documents = work + L"\\documents";
    // CreateDirectoryW makes one level at a time; the work folder comes first, and folders that
    // already exist stay as they are.
    for (const std::wstring& folder : {work, settingsFolder, documents, work + L"\\logs"}) {
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CreateHostWindows();
    // The hook watches only this thread, where the plug-in shows its message boxes during the
    // checks.
    boxHook = SetWindowsHookExW(WH_CBT, CatchBoxes, nullptr, GetCurrentThreadId());

    // The stand-in for the runtime-client routes, taken from where the runner put it.
    const std::wstring standIn = work + L"\\..\\quillon-standin.dll";
    // A missing plug-in ends the run at once, since every check calls into it.
    plugin.module = LoadLibraryW((pluginFolder + L"Quillon-Win64.dll").c_str());
    Check(plugin.module != nullptr, "Quillon-Win64.dll loads from the plug-in folder");
    if (!plugin.module) return 1;
    plugin.load = Export<ListLoadW>(plugin.module, "ListLoadW");
    plugin.loadNext = Export<ListLoadNextW>(plugin.module, "ListLoadNextW");
    plugin.close = Export<ListCloseWindow>(plugin.module, "ListCloseWindow");
    plugin.search = Export<ListSearchTextW>(plugin.module, "ListSearchTextW");
    plugin.print = Export<ListPrintW>(plugin.module, "ListPrintW");
    plugin.setDefaults = Export<ListSetDefaultParams>(plugin.module, "ListSetDefaultParams");
    Check(plugin.load && plugin.loadNext && plugin.close && plugin.search && plugin.print && plugin.setDefaults,
          "the lister exports are present");
    if (!(plugin.load && plugin.loadNext && plugin.close && plugin.search && plugin.print && plugin.setDefaults)) {
        return 1;
    }
    const std::vector<unsigned char> record = MakeHostRecordFor(settingsFolder);
    // The host record naming the settings folder is handed over before any window is opened, as a
    // file manager does.
    plugin.setDefaults(record.data());

    if (group == "main") {
        CheckRoadOfOneFile();
        CheckApartments();
        CheckFocusElsewhere();
        CheckEarlyRequestsDropped();
        CheckSwitchingKinds();
        CheckSearchAndPrint(findRecord);
        CheckKeys();
        CheckResize();
        CheckSeveralWindows();
        CheckCloseTwice();
        CheckClosedBeforeController();
        CheckBigPage();
        CheckFailedStarts();
        CheckMissingInterfaces();
        CheckNothingHeld("at the end");
    } else if (group == "standin") {
        CheckStandInContracts(standIn);
    } else if (group == "cycles") {
        CheckCycles(1000);
    } else if (group.compare(0, 6, "route-") == 0) {
        CheckRoute(group, standIn);
    } else {
        Check(false, "known group " + group);
    }
    UnhookWindowsHookEx(boxHook);
    // One summary line with the number of failed checks, which also decides the exit code.
    std::printf("%s: %s: %d check(s) failed\n", failures ? "FAIL" : "PASS", group.c_str(), failures);
    // Flushed explicitly, because the process ends through ExitProcess instead of returning from
    // wmain.
    std::fflush(stdout);
    // Leave at once: the plug-in stays loaded, as in a file manager.
    ExitProcess(failures ? 1 : 0);
}
