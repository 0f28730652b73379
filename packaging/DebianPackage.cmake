# CPack: one Debian package "pelmar" from the install rules, made by
# scripts/package.sh (cpack -G DEB in a configured and built tree): the two
# programs in /usr/bin, the udev rule's helper in /usr/lib/udev and what
# packaging/ installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pelmar developers")
set(CPACK_PACKAGE_CONTACT ${PELMAR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PELMAR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PELMAR_HOMEPAGE})
# CPack puts the summary on the first line, before the long description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for a wireless gaming mouse")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Pelmar configures a wireless gaming mouse that connects by USB cable or
through its 2.4 GHz receiver: DPI levels, button assignments, macros,
report rate, sleep time and sensor options. Every change is written at
once to the mouse's own memory. Named profiles are kept on the computer.

The package holds the desktop program pelmar, the command-line tool
pelmarctl, and a udev rule that lets the user at the seat open the
mouse's configuration interface without root, and no other device: its
helper pelmar-hid-classify tells that interface from the mouse's others
and from keyboards of the same vendors by their report descriptors.]=])

# Libraries the programs link come from dpkg-shlibdeps; what Qt loads at run
# time does not show there: the QML modules the screens import, the SQLite
# driver of the data store, and the SVG image plugin for the interface's icons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(pelmar_runtime_packages
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-templates
    qml6-module-qtquick-controls
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qtquick-dialogs
    qml6-module-qtquick-shapes
    qml6-module-qt-labs-folderlistmodel
    libqt6sql6-sqlite
    libqt6svg6)
list(JOIN pelmar_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Without a Wayland platform plugin Qt falls back to X11 (XWayland); without
# Qt's translations the standard dialogs (the export's save dialog) speak
# English in the Chinese interface.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
