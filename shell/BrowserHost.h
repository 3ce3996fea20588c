// The browser of each lister window: its start, the registry of ready
// browsers, showing a file, and what is left of a window when it goes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "ComSupport.h"
#include "WebView2Declarations.h"

namespace quillon {

// The process-wide map from a lister window to its browser's controller,
// with the mutex held while a controller is registered. Everything runs on
// the host's user-interface thread; the mutex is not recursive, and since
// moving the focus under it re-enters the window procedure, finding and
// removing never take it.
//
// It also remembers which windows have a browser starting: a controller
// that arrives for a window closed (or destroyed) meanwhile is no longer
// expected and is closed at once instead of being registered.
class ControllerRegistry {
public:
    ControllerRegistry() = default;
    ControllerRegistry(const ControllerRegistry&) = delete;
    ControllerRegistry& operator=(const ControllerRegistry&) = delete;

    // A browser starts for `window`; the number identifies this start.
    std::uint64_t BeginStart(HWND window);
    // Whether `start` is still the expected start of `window`.
    bool IsStartExpected(HWND window, std::uint64_t start) const;

    // Under the mutex: registers the controller for the window (replacing
    // and releasing one registered before), ends its start, then calls
    // `whileLocked` before the mutex is released.
    void Register(HWND window, ICoreWebView2Controller* controller, const std::function<void()>& whileLocked);
    // A new reference to the window's controller, or nothing.
    ComRef<ICoreWebView2Controller> Find(HWND window) const;
    // Erases the window's entry (releasing its reference) and forgets a
    // start still under way.
    void Remove(HWND window);
    // Releases every reference still held.
    void Clear();

private:
    std::map<HWND, ComRef<ICoreWebView2Controller>> controllers_;
    std::map<HWND, std::uint64_t> starts_;
    std::uint64_t lastStart_ = 0;
    std::mutex mutex_;
};

// The one registry of the process.
ControllerRegistry& TheControllerRegistry();

// Starts the window's browser: options from the settings, the environment
// from the runtime. A negative result means no browser will come; the
// thread's last error is then the one the runtime's start left.
HRESULT CreateWebView2Environment(HWND window, const std::u16string& userDataFolder, const std::u16string& filePath);

// Shows the file in the window's ready browser. Never throws.
void ShowDocument(ICoreWebView2* browser, HWND window, const std::u16string& filePath);

// Removes the page file the window's browser shows, if any, and its folder.
void RemovePageFiles(HWND window);

}  // namespace quillon
