# GoogleTest for the MinGW-w64 cross build: Debian ships GoogleTest only as
# a host library and as sources, so the sources are built as part of the
# cross build. Provides the same imported names as CMake's own FindGTest.
#
# A GoogleTest installed for the target (under CMAKE_FIND_ROOT_PATH) is
# preferred when there is one.
find_package(GTest CONFIG QUIET)
if(GTest_FOUND)
  return()
endif()

set(KRESMAR_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources built for the cross build")

if(NOT TARGET gtest)
  if(NOT EXISTS ${KRESMAR_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    if(GTest_FIND_REQUIRED)
      message(FATAL_ERROR "GoogleTest sources not found in ${KRESMAR_GOOGLETEST_SOURCE_DIR} "
                          "(Debian package googletest)")
    endif()
    set(GTest_FOUND FALSE)
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KRESMAR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
endif()

foreach(lib IN ITEMS gtest gtest_main gmock gmock_main)
  if(TARGET ${lib} AND NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
# The older names that CMake's FindGTest also offers.
if(NOT TARGET GTest::GTest)
  add_library(GTest::GTest ALIAS gtest)
endif()
if(NOT TARGET GTest::Main)
  add_library(GTest::Main ALIAS gtest_main)
endif()

set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
set(GTEST_LIBRARIES GTest::gtest)
set(GTEST_MAIN_LIBRARIES GTest::gtest_main)
set(GTEST_BOTH_LIBRARIES GTest::gtest GTest::gtest_main)
set(GTEST_INCLUDE_DIRS ${KRESMAR_GOOGLETEST_SOURCE_DIR}/googletest/include)
