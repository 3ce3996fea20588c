# Cross build for x86_64 ("Quillon-Win64.dll").
set(QUILLON_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
