// The lister window: one child window of the host's per shown file, of class
// "DocPane", whose procedure carries the commands out against its browser.
#pragma once

#include <windows.h>

#include <string>

#include "ListerCommands.h"

namespace quillon {

// Registers the class "DocPane" for the module (once, when it is loaded).
void RegisterListerWindowClass(HINSTANCE module);

// A new lister window inside `hostWindow`, or null.
HWND CreateListerWindow(HWND hostWindow);

// Sends a command with its payload to the lister window as WM_COPYDATA; the
// window procedure has carried it out when this returns.
void SendListerCommand(HWND listerWindow, HWND hostWindow, CopyDataCommand command, const std::u16string& payload);

}  // namespace quillon
