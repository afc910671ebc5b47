cmake_minimum_required(VERSION 3.25)

# Fails unless every DLL the program imports ships with Windows itself: one
# static .exe, no libstdc++, libgcc or winpthread beside it.
#   cmake -DOBJDUMP=<mingw objdump> -DPROGRAM=<tavori.exe> -P check_imports.cmake
set(system_dlls
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
  ntdll.dll ole32.dll oleaut32.dll shcore.dll shell32.dll user32.dll uxtheme.dll
  version.dll winmm.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${PROGRAM}: not a Windows program?")
endif()

set(foreign)
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll_lower)
  message(STATUS "imports ${dll}")
  if(NOT dll_lower IN_LIST system_dlls AND NOT dll_lower MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()
file(SIZE ${PROGRAM} size)
message(STATUS "${PROGRAM}: ${size} bytes")
if(foreign)
  message(FATAL_ERROR "imports DLLs that Windows does not ship: ${foreign}")
endif()
