# Manual pages, the copyright file and the changelog, compressed as Debian
# wants them (gzip -9n: no name or time stamp, so the same text packs the same).
set(doc_dir share/doc/${CPACK_PACKAGE_NAME})

# The licence's terms, from LICENSE's "Permission ..." on: the file names the
# licence and holder in fields of its own. Each line is indented by one blank,
# and an empty line is written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(FIND "${license}" "Permission" terms_start)
string(SUBSTRING "${license}" ${terms_start} -1 license)
string(REGEX REPLACE "\n$" "" license "${license}")
string(REGEX REPLACE "\n" "\n " license " ${license}")
string(REGEX REPLACE "\n \n" "\n .\n" TAVORI_LICENSE_TEXT "${license}")
string(REGEX REPLACE "\n \n" "\n .\n" TAVORI_LICENSE_TEXT "${TAVORI_LICENSE_TEXT}")
configure_file(${deb_sources}/copyright.in ${deb_files}/copyright @ONLY)
install(FILES ${deb_files}/copyright DESTINATION ${doc_dir})

set(gzipped)
function(gzip_for_package source compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9n --stdout ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${compressed}")
  set(gzipped ${gzipped} ${compressed} PARENT_SCOPE)
endfunction()

configure_file(${deb_sources}/changelog.Debian.in ${deb_files}/changelog.Debian @ONLY)
gzip_for_package(${deb_files}/changelog.Debian ${deb_files}/changelog.Debian.gz)
install(FILES ${deb_files}/changelog.Debian.gz DESTINATION ${doc_dir})

configure_file(${deb_sources}/tavori.1 ${deb_files}/man/en/tavori.1 @ONLY)
gzip_for_package(${deb_files}/man/en/tavori.1 ${deb_files}/man/en/tavori.1.gz)
install(FILES ${deb_files}/man/en/tavori.1.gz DESTINATION share/man/man1)

configure_file(${deb_sources}/tavori.zh_CN.1 ${deb_files}/man/zh_CN/tavori.1 @ONLY)
gzip_for_package(${deb_files}/man/zh_CN/tavori.1 ${deb_files}/man/zh_CN/tavori.1.gz)
install(FILES ${deb_files}/man/zh_CN/tavori.1.gz DESTINATION share/man/zh_CN/man1)

add_custom_target(tavori_documents DEPENDS ${gzipped})
add_dependencies(tavori_package_files tavori_documents)
