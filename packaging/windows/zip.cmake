# The Windows .zip: one folder holding tavori.exe, LICENSE.txt and 使用说明.txt.
# The texts are written for Notepad: UTF-8 with a byte order mark (older
# Notepads take BOM-less files for the ANSI code page) and CRLF line ends.
set(zip_files ${CMAKE_BINARY_DIR}/packaging/zip)
string(ASCII 239 187 191 utf8_bom)

function(write_for_notepad source target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  file(CONFIGURE OUTPUT ${target} CONTENT "${utf8_bom}${text}" @ONLY NEWLINE_STYLE CRLF)
endfunction()

write_for_notepad(${PROJECT_SOURCE_DIR}/LICENSE ${zip_files}/LICENSE.txt)
write_for_notepad(${CMAKE_CURRENT_LIST_DIR}/使用说明.txt ${zip_files}/使用说明.txt)

install(TARGETS tavori RUNTIME DESTINATION .)
install(FILES ${zip_files}/LICENSE.txt ${zip_files}/使用说明.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME Tavori-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
