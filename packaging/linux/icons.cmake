# The icon in the hicolor theme: the drawing itself as the scalable icon, and
# PNGs drawn from it at build time, so a change to the drawing cannot leave a
# stale picture behind.
find_program(TAVORI_RSVG_CONVERT rsvg-convert)
set(icon_sizes 16 32 48 64 128 256)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  set(png ${deb_files}/icons/${size}x${size}/tavori.png)
  if(TAVORI_RSVG_CONVERT)
    set(draw ${TAVORI_RSVG_CONVERT} --width ${size} --height ${size} --format png
             --output ${png} ${TAVORI_ICON_SVG})
  else()
    set(draw ${CMAKE_COMMAND} -E echo "rsvg-convert (Debian: librsvg2-bin) draws the icons"
        COMMAND ${CMAKE_COMMAND} -E false)
  endif()
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${deb_files}/icons/${size}x${size}
    COMMAND ${draw}
    DEPENDS ${TAVORI_ICON_SVG}
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TAVORI_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)

add_custom_target(tavori_icons DEPENDS ${icon_pngs})
add_dependencies(tavori_package_files tavori_icons)
