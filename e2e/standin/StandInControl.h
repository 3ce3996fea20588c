// The test controls of the stand-in browser runtime (StandInRuntime.cpp), as
// the Windows-side test programs reach them with GetProcAddress in whichever
// copy of the stand-in the plug-in loaded ("WebView2Loader.dll" or
// "EmbeddedBrowserWebView.dll").
//
// Environment variables, read at each call:
//   QUILLON_RUNTIME_LOG                  file to which every call is appended as one JSON object per line
//   QUILLON_STANDIN_FAIL_ENVIRONMENT     HRESULT (decimal or 0x...) that environment creation returns at
//                                        once, without calling the handler; the thread's last error becomes
//                                        the code's Win32 part when the code is of the Win32 facility
//   QUILLON_STANDIN_FAIL_ENVIRONMENT_COMPLETION  HRESULT the environment handler receives, with no environment
//   QUILLON_STANDIN_FAIL_CONTROLLER_COMPLETION   HRESULT the controller handler receives, with no controller
//   QUILLON_STANDIN_WITHOUT              comma-separated interfaces the objects deny: "webview3", "settings3"
#pragma once

#include <windows.h>

extern "C" {
// Objects of the stand-in (environments, controllers, browsers, settings,
// key-event arguments) still alive.
using StandInLiveObjectsFunction = LONG(WINAPI*)();
// References the stand-in holds to the caller's handlers.
using StandInHeldHandlersFunction = LONG(WINAPI*)();
// Completions and events posted but not yet delivered by the message loop.
using StandInPendingTasksFunction = LONG(WINAPI*)();
// Reports a key event of `kind` (COREWEBVIEW2_KEY_EVENT_KIND) and virtual key
// `key` to the key handlers of the open browser whose parent is `window` or a
// child of `window`, later, through the message loop. FALSE when no open
// browser has such a parent.
using StandInReportKeyFunction = BOOL(WINAPI*)(HWND window, int kind, UINT key);
}

// The class name of the child window each browser puts into its parent.
constexpr wchar_t kStandInBrowserClass[] = L"QuillonStandInBrowser";
