// shell-bench (Windows side, run under Wine by bench/shell-bench.sh): the
// cost of showing a large Markdown document through the plug-in against the
// page builder alone, in the same process.
//
//   shell-bench.exe PLUGIN_FOLDER SETTINGS_FOLDER DOCUMENT [REPEAT]
//
// PLUGIN_FOLDER holds Quillon-Win64.dll, the plug-in files and the stand-in
// runtime as "WebView2Loader.dll". One lister window is opened on a small
// document and its browser made ready; then, REPEAT times (default 5), the
// time from ListLoadNextW(DOCUMENT) to its return is taken, alternating with
// BuildMarkdownPage(DOCUMENT) of the pages library linked into this program
// under the same settings and template. Prints both medians and their ratio.
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "MarkdownPage.h"
#include "SettingsStore.h"
#include "WineHostSupport.h"

namespace {

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the message loop until the stand-in runtime has delivered everything.
void Settle() {
    auto pending = Export<CountFunction>(GetModuleHandleW(L"WebView2Loader.dll"), "StandInPendingTasks");
    for (int round = 0; round < 5000; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (pending && pending() == 0 && round > 2) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: shell-bench PLUGIN_FOLDER SETTINGS_FOLDER DOCUMENT [REPEAT]\n");
        return 2;
    }
    const std::wstring pluginFolder = argv[1];
    const std::wstring settingsFolder = argv[2];
    const std::wstring document = argv[3];
    const int repeat = argc > 4 ? std::max(1, _wtoi(argv[4])) : 5;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    HMODULE plugin = LoadLibraryW((pluginFolder + L"\\Quillon-Win64.dll").c_str());
    auto load = Export<ListLoadW>(plugin, "ListLoadW");
    auto loadNext = Export<ListLoadNextW>(plugin, "ListLoadNextW");
    auto close = Export<ListCloseWindow>(plugin, "ListCloseWindow");
    auto setDefaults = Export<ListSetDefaultParams>(plugin, "ListSetDefaultParams");
    if (!load || !loadNext || !close || !setDefaults) {
        std::fprintf(stderr, "shell-bench: Quillon-Win64.dll or its exports missing in %ls\n", pluginFolder.c_str());
        return 1;
    }
    const std::vector<unsigned char> record = MakeHostRecordFor(settingsFolder);
    setDefaults(record.data());
    // The same settings and template for the page builder of this program.
    std::u16string folder(pluginFolder.begin(), pluginFolder.end());
    quillon::SetPluginFolder(folder + u"\\");
    quillon::ApplyHostDefaults(record.data());

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuillonBenchHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowExW(0, L"QuillonBenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    std::wstring start = settingsFolder + L"\\start.md";
    WriteBytes(start, "# Start\n");
    HWND lister = load(host, &start[0], 0);
    Settle();

    std::u16string documentPath(document.begin(), document.end());
    std::wstring argument = document;
    std::vector<double> shellTimes;
    std::vector<double> pageTimes;
    std::size_t pageUnits = quillon::BuildMarkdownPage(documentPath).size();  // warm-up
    loadNext(host, lister, &argument[0], 0);
    Settle();
    for (int round = 0; round < repeat; ++round) {
        double begin = Seconds();
        loadNext(host, lister, &argument[0], 0);
        shellTimes.push_back(Seconds() - begin);
        Settle();
        begin = Seconds();
        pageUnits = quillon::BuildMarkdownPage(documentPath).size();
        pageTimes.push_back(Seconds() - begin);
    }
    close(lister);
    Settle();

    std::printf("document: %ls; page %.1f MB (UTF-16); medians of %d\n", document.c_str(), pageUnits * 2 / 1e6, repeat);
    std::printf("  ListLoadNextW to its return  %8.1f ms\n", Median(shellTimes) * 1e3);
    std::printf("  BuildMarkdownPage            %8.1f ms\n", Median(pageTimes) * 1e3);
    std::printf("  ListLoadNextW / BuildMarkdownPage: %.3f\n", Median(shellTimes) / Median(pageTimes));
    return 0;
}
