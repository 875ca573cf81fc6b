# The Python module (python/) needs Python 3 and pybind11. On Debian the
# module is for Debian's own python3, whose numpy and pytest come from
# Debian too, whatever other Python is first on the PATH.
set(KRESMAR_WITH_PYTHON AUTO CACHE STRING "Build the Python module kresmar: ON, OFF or AUTO")
set(KRESMAR_PYTHON_FOUND OFF)
# With the sanitizers, the module's tests load GCC's address sanitizer
# runtime into the interpreter; other compilers' builds have no module.
if(KRESMAR_SANITIZE AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   KRESMAR_WITH_PYTHON STREQUAL "AUTO")
  set(KRESMAR_WITH_PYTHON OFF)
endif()
if(NOT KRESMAR_ENGINE_ONLY AND NOT KRESMAR_WITH_PYTHON STREQUAL "OFF")
  if(NOT DEFINED Python3_EXECUTABLE AND NOT WIN32 AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
  endif()
  find_package(Python3 COMPONENTS Interpreter Development.Module)
  if(Python3_FOUND)
    find_package(pybind11 CONFIG QUIET)
  endif()
  if(Python3_FOUND AND pybind11_FOUND)
    set(KRESMAR_PYTHON_FOUND ON)
  elseif(KRESMAR_WITH_PYTHON STREQUAL "ON" OR NOT WIN32)
    message(FATAL_ERROR "Python 3 with its headers and pybind11 were not found; install them "
                        "(scripts/install-deps.sh) or build without the Python module: "
                        "-DKRESMAR_WITH_PYTHON=OFF")
  else()
    message(STATUS "pybind11 not found: no Python module")
  endif()
endif()
if(KRESMAR_PYTHON_FOUND)
  # The libraries go into the module as well as into the programs.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Code for a shared object that still inlines and calls its own
    # functions directly, as the programs' code does.
    add_compile_options(-fno-semantic-interposition)
  endif()
endif()
