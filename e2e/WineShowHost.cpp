// Windows-side host of the demo (scripts/show.sh): shows one document
// through Quillon-Win64.dll as a file manager would. It announces the
// settings folder (ListSetDefaultParams), opens a lister window for the
// document (ListLoadW) in a window of its own, runs the message loop until
// the browser runtime has received the page, writes READY_FILE, keeps the
// window open until HOLD_FILE appears (while the page is replayed
// elsewhere), then closes it (ListCloseWindow) and runs the loop once more.
//
// Usage: wine-show-host.exe PLUGIN_FOLDER SETTINGS_FOLDER DOCUMENT READY_FILE HOLD_FILE
// Exit status 0 when the window opened, 1 otherwise.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WineHostSupport.h"

namespace {

// Completions the runtime has posted but not yet delivered (0 when the
// runtime cannot tell).
LONG PendingCompletions() {
    HMODULE runtime = GetModuleHandleW(L"WebView2Loader.dll");
    if (!runtime) runtime = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
    auto pending = Export<CountFunction>(runtime, "StandInPendingTasks");
    return pending ? pending() : 0;
}

void PumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Runs the loop until the runtime has delivered everything it posted.
void PumpUntilSettled() {
    for (int round = 0; round < 1000; ++round) {
        PumpFor(20);
        if (PendingCompletions() == 0) return;
    }
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: wine-show-host PLUGIN_FOLDER SETTINGS_FOLDER DOCUMENT READY_FILE HOLD_FILE\n");
        return 2;
    }
    const std::wstring pluginFolder = argv[1];
    const std::wstring settingsFolder = argv[2];
    std::wstring document = argv[3];
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    HMODULE plugin = LoadLibraryW((pluginFolder + L"\\Quillon-Win64.dll").c_str());
    auto load = Export<ListLoadW>(plugin, "ListLoadW");
    auto close = Export<ListCloseWindow>(plugin, "ListCloseWindow");
    auto setDefaults = Export<ListSetDefaultParams>(plugin, "ListSetDefaultParams");
    if (!load || !close || !setDefaults) {
        std::fprintf(stderr, "show host: Quillon-Win64.dll or its exports missing in %ls\n", pluginFolder.c_str());
        return 1;
    }

    // The host's record: its settings file in the settings folder.
    const std::vector<unsigned char> record = MakeHostRecordFor(settingsFolder);
    setDefaults(record.data());

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuillonShowHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowExW(0, L"QuillonShowHost", L"Quillon", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                0, 0, 960, 720, nullptr, nullptr, windowClass.hInstance, nullptr);
    HWND lister = load(host, &document[0], 0);
    if (!lister) {
        std::fprintf(stderr, "show host: ListLoadW opened no window\n");
        return 1;
    }
    RECT client{};
    GetClientRect(host, &client);
    MoveWindow(lister, 0, 0, client.right, client.bottom, TRUE);
    SetFocus(lister);
    PumpUntilSettled();

    WriteBytes(argv[4], std::string());
    for (int waited = 0; waited < 3000 && !Exists(argv[5]); ++waited) PumpFor(100);

    close(lister);
    PumpUntilSettled();
    DestroyWindow(host);
    return 0;
}
