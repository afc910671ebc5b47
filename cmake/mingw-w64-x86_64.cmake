# Cross build of the Windows program with mingw-w64 (posix threads, so
# std::thread and std::mutex work) into one static .exe. Tests built with this
# toolchain run under Wine through scripts/windows/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libstdc++, libgcc or winpthread DLLs beside the program: everything static.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every Windows test program runs under Wine, in one throwaway prefix and on a
# private X server, both kept in the build tree for the whole test run.
get_filename_component(tavori_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run"
                       ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${tavori_wine_run};--state;${CMAKE_BINARY_DIR}/wine")
