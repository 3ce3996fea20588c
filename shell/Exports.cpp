// The plug-in's module entry and exported lister-plugin functions. Every
// exported function catches everything: nothing may leave it as an exception.
#include <windows.h>

#include <cwchar>
#include <string>
#include <type_traits>

#include "BrowserHost.h"
#include "FileSystem.h"
#include "ListerCommands.h"
#include "ListerWindow.h"
#include "SettingsStore.h"

using namespace quillon;

namespace {

std::u16string TextOf(const WCHAR* text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text), std::wcslen(text)) : std::u16string();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    try {
        if (reason == DLL_PROCESS_ATTACH) {
            SetPluginModule(module);
            RegisterListerWindowClass(module);
        } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
            // Unloaded from a running process: the browsers' references go.
            // (At process exit the runtime may already be gone; nothing is
            // released then.)
            TheControllerRegistry().Clear();
        }
    } catch (...) {
    }
    return TRUE;
}

// The host's defaults record (272 bytes): announces the folder of its
// settings file, where "quillon.ini" is seeded and read from.
extern "C" void WINAPI ListSetDefaultParams(const void* defaults) {
    try {
        ApplyHostDefaults(defaults);
    } catch (...) {
    }
}

// The detection rule, written whole with its zero byte when it fits into
// `size` bytes; otherwise the buffer receives the empty string.
extern "C" void WINAPI ListGetDetectString(char* buffer, int size) {
    try {
        CopyDetectString(buffer, size);
    } catch (...) {
    }
}

// A new lister window inside the host's window, its browser starting with
// the file. On a failed start one message box says why; the window is
// returned all the same, empty.
extern "C" HWND WINAPI ListLoadW(HWND hostWindow, WCHAR* filePath, int) {
    try {
        HWND window = CreateListerWindow(hostWindow);
        if (!window) return nullptr;
        try {
            if (FAILED(CreateWebView2Environment(window, DefaultSettingsFolder(), TextOf(filePath)))) {
                const DWORD code = GetLastError();
                const std::wstring text = L"Cannot create WebView2. Error code: " + std::to_wstring(code);
                MessageBoxW(window, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
            }
        } catch (...) {
        }
        return window;
    } catch (...) {
        return nullptr;
    }
}

extern "C" int WINAPI ListLoadNextW(HWND hostWindow, HWND listerWindow, WCHAR* filePath, int) {
    try {
        SendListerCommand(listerWindow, hostWindow, CopyDataCommand::LoadFile, TextOf(filePath));
    } catch (...) {
    }
    return 0;
}

extern "C" int WINAPI ListSearchTextW(HWND listerWindow, WCHAR* searchText, int searchFlags) {
    try {
        SendListerCommand(listerWindow, GetParent(listerWindow), CopyDataCommand::Search,
                          BuildSearchPayload(searchFlags, TextOf(searchText)));
    } catch (...) {
    }
    return 0;
}

extern "C" int WINAPI ListPrintW(HWND listerWindow, WCHAR*, WCHAR*, int, RECT*) {
    try {
        SendListerCommand(listerWindow, GetParent(listerWindow), CopyDataCommand::Print, std::u16string());
    } catch (...) {
    }
    return 0;
}

// Closes the window's browser, forgets it, and posts WM_CLOSE: the window is
// destroyed when the host's message loop delivers it.
extern "C" void WINAPI ListCloseWindow(HWND listerWindow) {
    try {
        ControllerRegistry& registry = TheControllerRegistry();
        if (auto controller = registry.Find(listerWindow)) controller->Close();
        registry.Remove(listerWindow);
        RemovePageFiles(listerWindow);
        PostMessageW(listerWindow, WM_CLOSE, 0, 0);
    } catch (...) {
    }
}

// The host calls these through its own declarations: the same parameter
// types and, on i686, the standard Windows calling convention (part of the
// function type there), so a slip fails the build rather than the host.
static_assert(std::is_same<decltype(&ListSetDefaultParams), void(WINAPI*)(const void*)>::value, "ListSetDefaultParams");
static_assert(std::is_same<decltype(&ListGetDetectString), void(WINAPI*)(char*, int)>::value, "ListGetDetectString");
static_assert(std::is_same<decltype(&ListLoadW), HWND(WINAPI*)(HWND, WCHAR*, int)>::value, "ListLoadW");
static_assert(std::is_same<decltype(&ListLoadNextW), int(WINAPI*)(HWND, HWND, WCHAR*, int)>::value, "ListLoadNextW");
static_assert(std::is_same<decltype(&ListSearchTextW), int(WINAPI*)(HWND, WCHAR*, int)>::value, "ListSearchTextW");
static_assert(std::is_same<decltype(&ListPrintW), int(WINAPI*)(HWND, WCHAR*, WCHAR*, int, RECT*)>::value, "ListPrintW");
static_assert(std::is_same<decltype(&ListCloseWindow), void(WINAPI*)(HWND)>::value, "ListCloseWindow");
