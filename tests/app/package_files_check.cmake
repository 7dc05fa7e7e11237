# SPDX-License-Identifier: MIT
# Checks the installed desktop entry and AppStream metadata with the validators that
# desktops and software centres trust, and that the changelog and the metadata's list of
# releases both name this version.
#   cmake -DPREFIX=... -DVERSION=... -P package_files_check.cmake
execute_process(COMMAND desktop-file-validate "${PREFIX}/share/applications/dervala.desktop"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
# Hints are suggestions; errors and warnings are faults a desktop may act on.
if(NOT result EQUAL 0 OR output MATCHES "(error|warning):")
  message(FATAL_ERROR "desktop-file-validate (${result}):\n${output}")
endif()
# validate-tree also finds the desktop entry that the metadata names as its launchable.
execute_process(COMMAND appstreamcli validate-tree --no-net "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree (${result}):\n${output}")
endif()

execute_process(COMMAND gzip -dc "${PREFIX}/share/doc/dervala/changelog.gz"
                RESULT_VARIABLE result OUTPUT_VARIABLE changelog)
if(NOT result EQUAL 0 OR NOT changelog MATCHES "^dervala \\(${VERSION}\\) ")
  message(FATAL_ERROR "the changelog's first entry is not version ${VERSION}")
endif()
file(READ "${PREFIX}/share/metainfo/com.kestrome.dervala.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the metadata's newest release is not version ${VERSION}")
endif()
message(STATUS "desktop entry and metadata valid, changelog and releases at ${VERSION}")
