# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64). Programs are linked statically so that they run
# under Wine, or on Windows, without the MinGW runtime DLLs.
#
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKRESMAR_ENGINE_ONLY=ON -DKRESMAR_BUILD_BENCH=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KRESMAR_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "MinGW-w64 tool prefix")
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model
# of Debian's GCC 12 lacks.
set(CMAKE_C_COMPILER ${KRESMAR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KRESMAR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KRESMAR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KRESMAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GoogleTest is not packaged for MinGW: the find module in cmake/mingw
# builds it from Debian's sources in /usr/src/googletest instead.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/mingw)

# Lets CTest and gtest_discover_tests run the test programs under Wine.
# KRESMAR_WINEPREFIX keeps Wine's state inside the build tree.
find_program(KRESMAR_WINE NAMES wine64 wine)
if(KRESMAR_WINE)
  if(NOT KRESMAR_WINEPREFIX)
    set(KRESMAR_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX=${KRESMAR_WINEPREFIX}
      ${KRESMAR_WINE})
endif()

# List the tests when CTest runs rather than after each link: a Wine start
# can take longer than the discovery timeout on a busy machine, and the
# build should not depend on Wine at all.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
