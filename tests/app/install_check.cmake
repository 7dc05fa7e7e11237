# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks that the programs, the .desktop file,
# the AppStream metadata, the icon, the manual page and the package's documents land where
# desktops, software centres, man and Debian look for them, and that the installed command
# line finds the installed window program.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/dervala libexec/dervala/dervala-window share/applications/dervala.desktop
             share/metainfo/com.kestrome.dervala.metainfo.xml
             share/icons/hicolor/scalable/apps/dervala.svg share/man/man1/dervala.1.gz
             share/doc/dervala/copyright share/doc/dervala/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/dervala.desktop" entry)
foreach(line "Exec=dervala" "Icon=dervala" "Type=Application")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "dervala.desktop lacks ${line}")
  endif()
endforeach()
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/dervala.svg" icon LIMIT 400)
if(NOT icon MATCHES "<svg")
  message(FATAL_ERROR "the installed icon is no SVG")
endif()
execute_process(COMMAND "${PREFIX}/bin/dervala" plot x --output "${PREFIX}/x.png" --size 40x30
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS "${PREFIX}/x.png")
  message(FATAL_ERROR "the installed dervala plot failed (${result}): ${error}")
endif()
message(STATUS "installed: programs, desktop entry, metadata, icon, manual page, documents")
