# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix), whose
# programs run here under Wine (wine64). The posix flavour of the compiler has std::thread.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDERVALA_ENGINE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DERVALA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DERVALA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DERVALA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DERVALA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross compiler's own tree only: the host's
# /usr/include holds glibc's headers, which the Windows compiler must never see.
set(CMAKE_FIND_ROOT_PATH /usr/${DERVALA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that a program runs under Wine or on a bare Windows without the compiler's
# libstdc++, libgcc and winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest and gtest_discover_tests run every program through this.
find_program(DERVALA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT DERVALA_WINE)
  message(FATAL_ERROR "wine64 not found: run scripts/install-windows-deps.sh")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${DERVALA_WINE})
