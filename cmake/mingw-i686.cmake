# Cross build for i686 ("Quillon-Win32.dll").
set(QUILLON_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
