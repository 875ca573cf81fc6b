# Install rules and the Debian package of the desktop program.
#
#   cmake -S . -B build-package -DKRESMAR_BUILD_TESTS=OFF -DKRESMAR_BUILD_BENCH=OFF
#   cmake --build build-package
#   (cd build-package && cpack -G DEB)
#
# Included from the top-level CMakeLists.txt after the executable target
# `kresmar` has been defined.

include(GNUInstallDirs)

set(KRESMAR_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(KRESMAR_ICON_SIZES 16 32 48 64 128 256)
# The id the desktop entry and the AppStream metadata share.
set(KRESMAR_APP_ID "io.github.kresmar.Kresmar")
# Debian's place for the package's documentation (GNUInstallDirs would use
# the project's capitalised name).
set(KRESMAR_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/kresmar")

# Directories in the package are rwxr-xr-x whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Manual pages and the changelog are installed gzip-compressed, made at build
# time. Without gzip (a Windows build) they are left out.
find_program(KRESMAR_GZIP gzip)
if(NOT KRESMAR_GZIP)
  message(STATUS "gzip not found: manual pages and the changelog will not be installed")
endif()

# kresmar_install_gzipped(SOURCE DESTINATION NAME): compresses SOURCE into
# the build tree and installs it as DESTINATION/NAME.
function(kresmar_install_gzipped source destination name)
  if(NOT KRESMAR_GZIP)
    return()
  endif()
  set(output "${CMAKE_BINARY_DIR}/packaging/${destination}/${name}")
  get_filename_component(output_dir "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${output_dir}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DGZIP=${KRESMAR_GZIP} -DINPUT=${source} -DOUTPUT=${output}
            -P "${PROJECT_SOURCE_DIR}/cmake/gzip.cmake"
    DEPENDS "${source}" "${PROJECT_SOURCE_DIR}/cmake/gzip.cmake"
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "kresmar_gzip_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${output}")
  install(FILES "${output}" DESTINATION "${destination}")
endfunction()

# kresmar_install_man_page(PAGE): installs packaging/PAGE (for example
# kresmar.1) compressed into the manual section its suffix names.
function(kresmar_install_man_page page)
  string(REGEX MATCH "[0-9]$" section "${page}")
  kresmar_install_gzipped("${KRESMAR_PACKAGING_DIR}/${page}"
                          "${CMAKE_INSTALL_MANDIR}/man${section}" "${page}.gz")
endfunction()

# kresmar_install_program(TARGET): installs an executable of the package.
function(kresmar_install_program target)
  # Qt's project setup gives executables an install RUNPATH of $ORIGIN and
  # $ORIGIN/../lib for bundled libraries; the installed programs use the
  # system's Qt only, so they need none.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "")
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # A stripped install (the package) also drops the compilers' .comment
  # section, as Debian's own stripping does.
  if(CMAKE_OBJCOPY AND NOT WIN32)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endfunction()

# The renderer's manual page and the shells' completions are written from
# its option table at build time. A cross build cannot run the writer (a
# Windows build has no use for them): it leaves them out.
set(KRESMAR_RENDER_DOCS_DIR "${CMAKE_BINARY_DIR}/packaging/render")
set(KRESMAR_RENDER_DOCS
    "${KRESMAR_RENDER_DOCS_DIR}/kresmar-render.1" "${KRESMAR_RENDER_DOCS_DIR}/kresmar-render"
    "${KRESMAR_RENDER_DOCS_DIR}/_kresmar-render" "${KRESMAR_RENDER_DOCS_DIR}/kresmar-render.fish")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "cross build: the renderer's manual page and completions will not be written")
  set(KRESMAR_RENDER_DOCS_WRITTEN OFF)
else()
  set(KRESMAR_RENDER_DOCS_WRITTEN ON)
  file(MAKE_DIRECTORY "${KRESMAR_RENDER_DOCS_DIR}")
  add_custom_command(
    OUTPUT ${KRESMAR_RENDER_DOCS}
    COMMAND kresmar-render-docs "${KRESMAR_PACKAGING_DIR}/kresmar-render.1.in"
            "${KRESMAR_RENDER_DOCS_DIR}"
    DEPENDS kresmar-render-docs "${KRESMAR_PACKAGING_DIR}/kresmar-render.1.in"
    COMMENT "Writing the renderer's manual page and completions from its options"
    VERBATIM)
  add_custom_target(kresmar_render_docs ALL DEPENDS ${KRESMAR_RENDER_DOCS})
endif()

kresmar_install_program(kresmar)
kresmar_install_man_page(kresmar.1)
kresmar_install_program(kresmar-render)
if(KRESMAR_RENDER_DOCS_WRITTEN)
  kresmar_install_gzipped("${KRESMAR_RENDER_DOCS_DIR}/kresmar-render.1"
                          "${CMAKE_INSTALL_MANDIR}/man1" "kresmar-render.1.gz")
  # Where Debian's bash-completion, zsh and fish look for them.
  install(FILES "${KRESMAR_RENDER_DOCS_DIR}/kresmar-render"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
  install(FILES "${KRESMAR_RENDER_DOCS_DIR}/_kresmar-render"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
  install(FILES "${KRESMAR_RENDER_DOCS_DIR}/kresmar-render.fish"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d")
endif()

install(FILES "${KRESMAR_PACKAGING_DIR}/${KRESMAR_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${KRESMAR_PACKAGING_DIR}/${KRESMAR_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

foreach(size IN LISTS KRESMAR_ICON_SIZES)
  install(FILES "${KRESMAR_PACKAGING_DIR}/icons/kresmar-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME kresmar.png)
endforeach()
install(FILES "${KRESMAR_PACKAGING_DIR}/icons/kresmar.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# The licence in Debian's machine-readable form, and the changelog.
install(FILES "${KRESMAR_PACKAGING_DIR}/debian/copyright"
        DESTINATION "${KRESMAR_INSTALL_DOCDIR}")
kresmar_install_gzipped("${KRESMAR_PACKAGING_DIR}/debian/changelog"
                        "${KRESMAR_INSTALL_DOCDIR}" changelog.gz)

# Debian package. The .deb installs under /usr whatever CMAKE_INSTALL_PREFIX
# the build tree was configured with.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kresmar")
set(CPACK_PACKAGE_VENDOR "The Kresmar developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The Kresmar developers <kresmar@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Drawing figures from points driven by trigonometric formulas")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_PACKAGE_NAME "kresmar")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Kresmar developers <kresmar@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/kresmar/kresmar")
# Control files 0644 (0755 for scripts), as dpkg-deb would make them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary above this text and indents every line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kresmar draws figures made of single points: two steadily advancing
counters drive a point through selectable trigonometric formulas for the
X and Y axes, with colour schemes, zoom, centre and random scatter, and the
trail of points forms the figure. The picture can be saved as BMP or as
PNG with the settings that made it, and kresmar-render draws such a figure
again, or any other, without a window; the Python module kresmar gives the
same figures as numpy arrays. The user interface is in Czech.")

# Library dependencies (Qt, the C++ runtime) come from dpkg-shlibdeps. The
# Qt platform plugins are loaded at run time rather than linked, so they are
# declared by hand: without them the program cannot open a window.
find_program(KRESMAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KRESMAR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
else()
  message(STATUS "dpkg-shlibdeps not found: declaring the Qt dependencies by hand")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins, "
      "qt6-translations-l10n")
  if(KRESMAR_VIDEO_FOUND)
    # The video of kresmar-render: FFmpeg's libraries of Debian 12.
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libavcodec59, libavformat59, libavfilter8, "
           "libswscale6, libavutil57")
  endif()
endif()

if(KRESMAR_PYTHON_FOUND)
  # The Python module is built for Debian's python3 of this version, and
  # hands its pictures over as numpy arrays.
  math(EXPR KRESMAR_PYTHON_NEXT "${Python3_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), "
         "python3 (<< ${Python3_VERSION_MAJOR}.${KRESMAR_PYTHON_NEXT}), python3-numpy")
endif()

# Qt's own buttons and dialogs (file, colour and message boxes) in Czech, as
# the rest of the program: the program loads Qt's Czech translations.

include(CPack)
