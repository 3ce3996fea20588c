/*
 * Registers and creates the plug-in's child window and routes its messages to the window's
 * browser. Every message except WM_NCDESTROY reaches ActOnMessage only while the registry holds a
 * controller for the window, so messages before the browser is ready, or after it is removed, get
 * default handling alone. Exported functions deliver commands through SendListerCommand as
 * WM_COPYDATA, and CarryOutCommand turns them into a shown file or a script.
 */
#include "ListerWindow.h"

#include "BrowserHost.h"
#include "DocumentDispatch.h"
#include "FileSystem.h"

namespace quillon {
namespace {

constexpr wchar_t kListerWindowClass[] = L"DocPane";

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

void CarryOutCommand(HWND window, ICoreWebView2Controller* controller, const COPYDATASTRUCT* data) {
    if (!data) return;
    ComRef<ICoreWebView2> browser;
    // Without a browser object the command is dropped.
    if (FAILED(controller->get_CoreWebView2(browser.Receive())) || !browser) return;
    const std::u16string payload = ReadCopyDataPayload(data->lpData, data->cbData);
    // A dwData value outside the three commands matches no case and does nothing.
    switch (static_cast<CopyDataCommand>(data->dwData)) {
        case CopyDataCommand::LoadFile:
            ShowDocument(browser.Get(), window, payload);
            break;
        case CopyDataCommand::Print:
            browser->ExecuteScript(Wide(kPrintScript), nullptr);
            break;
        case CopyDataCommand::Search:
            if (auto request = ParseSearchPayload(payload)) {
                browser->ExecuteScript(Wide(BuildFindScript(request->text, request->flags)), nullptr);
            }
            break;
    }
}

void ActOnMessage(HWND window, ICoreWebView2Controller* controller, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE: {
            RECT bounds{};
            GetClientRect(window, &bounds);
            // The browser is kept at the window's full client area; the window starts at zero
            // size, so it shows nothing until a WM_SIZE arrives.
            controller->put_Bounds(bounds);
            break;
        }
        case WM_SETFOCUS:
            controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            break;
        case WM_COPYDATA:
            CarryOutCommand(window, controller, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            break;
        case WM_USER:
            // Reposts wParam as a key press to the host window, with lParam zero.
            PostMessageW(GetParent(window), WM_KEYDOWN, wParam, 0);
            break;
        default:
            break;
    }
}

// A window destroyed without ListCloseWindow: its browser is closed and
// nothing of it stays behind for a later window with the same handle.
void ForgetDestroyedWindow(HWND window) {
    ControllerRegistry& registry = TheControllerRegistry();
    if (auto controller = registry.Find(window)) controller->Close();
    registry.Remove(window);
    RemovePageFiles(window);
}

LRESULT CALLBACK ListerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_NCDESTROY) {
            // WM_NCDESTROY is the window's last message, so its entry and page files go here even
            // when ListCloseWindow never ran.
            ForgetDestroyedWindow(window);
        } else if (auto controller = TheControllerRegistry().Find(window)) {
            ActOnMessage(window, controller.Get(), message, wParam, lParam);
        }
    } catch (...) {
    }
    // Default handling runs for every message, the handled ones included.
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterListerWindowClass(HINSTANCE module) {
    WNDCLASSW windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = ListerWindowProcedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kListerWindowClass;
    RegisterClassW(&windowClass);
}

HWND CreateListerWindow(HWND hostWindow) {
    // Created at zero size; WS_CLIPCHILDREN keeps the window from painting over the browser.
    return CreateWindowExW(0, kListerWindowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                           hostWindow, nullptr, static_cast<HINSTANCE>(PluginModule()), nullptr);
}

void SendListerCommand(HWND listerWindow, HWND hostWindow, CopyDataCommand command, const std::u16string& payload) {
    // cbData is a DWORD holding (size + 1) * 2 bytes, so longer payloads are not sent at all.
    if (payload.size() >= MAXDWORD / sizeof(wchar_t) - 1) return;
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(command);
    // The +1 sends the terminating zero, at which ReadCopyDataPayload stops.
    data.cbData = static_cast<DWORD>((payload.size() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<char16_t*>(payload.c_str());
    // SendMessageW returns only after the window has handled the message, so the payload's buffer
    // stays valid throughout.
    SendMessageW(listerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(hostWindow), reinterpret_cast<LPARAM>(&data));
}

}  // namespace quillon
