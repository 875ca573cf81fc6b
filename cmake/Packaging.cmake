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

# Qt's project setup gives executables an install RUNPATH of $ORIGIN and
# $ORIGIN/../lib for bundled libraries; the installed program uses the
# system's Qt only, so it needs none.
set_target_properties(kresmar PROPERTIES INSTALL_RPATH "")
install(TARGETS kresmar RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${KRESMAR_PACKAGING_DIR}/kresmar.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

foreach(size IN LISTS KRESMAR_ICON_SIZES)
  install(FILES "${KRESMAR_PACKAGING_DIR}/icons/kresmar-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME kresmar.png)
endforeach()
install(FILES "${KRESMAR_PACKAGING_DIR}/icons/kresmar.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# Debian package. The .deb installs under /usr whatever CMAKE_INSTALL_PREFIX
# the build tree was configured with.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kresmar")
set(CPACK_PACKAGE_VENDOR "Kresmar developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Kresmar developers <kresmar@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Drawing figures from points driven by trigonometric formulas")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME "kresmar")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kresmar developers <kresmar@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# CPack puts the summary above this text and indents every line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kresmar draws figures made of single points: two steadily advancing
counters drive a point through selectable trigonometric formulas for the
X and Y axes, with colour schemes, zoom, centre and random scatter, and the
trail of points forms the figure. The picture can be saved as BMP.
The user interface is in Czech.")

# Library dependencies (Qt, the C++ runtime) come from dpkg-shlibdeps. The
# Qt platform plugins are loaded at run time rather than linked, so they are
# declared by hand: without them the program cannot open a window.
find_program(KRESMAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KRESMAR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
  message(STATUS "dpkg-shlibdeps not found: declaring the Qt dependencies by hand")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins")
endif()

# Qt's own buttons and dialogs in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
