// The plug-in's module entry and exported lister-plugin functions. Every
// exported function catches everything: nothing may leave it as an exception.
#include <windows.h>

#include "FileSystem.h"
#include "SettingsStore.h"

using namespace quillon;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetPluginModule(module);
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
