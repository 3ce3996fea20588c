// Finding the browser runtime and starting an environment with it.
#pragma once

#include "WebView2Declarations.h"

namespace quillon {

// CreateCoreWebView2EnvironmentWithOptions without a browser-executable
// folder, from the first of these that can be loaded:
//   1. "WebView2Loader.dll" in the plug-in folder (Microsoft's loader);
//   2. the installed runtime's client DLL, "EBWebView\<x64|x86>\EmbeddedBrowserWebView.dll"
//      below the runtime folder, entered through CreateWebViewEnvironmentWithOptionsInternal:
//      the folder named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER when that is set (a fixed-version
//      runtime; relative to the process's executable), otherwise the folder in value "EBWebView"
//      of the runtime's EdgeUpdate ClientState key, machine-wide and then per user.
// Nothing found: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), with the thread's
// last error set to ERROR_FILE_NOT_FOUND, and the handler is never called.
HRESULT CreateRuntimeEnvironment(PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace quillon
