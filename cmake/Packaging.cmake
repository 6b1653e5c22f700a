# Two Debian packages from the install components (packaging/CMakeLists.txt):
#   kolvex         the client and kolvex-cli, with the desktop integration
#   kolvex-server  the server, its service and settings, and the maintainer scripts that make
#                  its system user
# Build them with `cpack --config <build>/CPackConfig.cmake` from a tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/check-packages does it and checks the result).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvex)
set(CPACK_PACKAGE_VENDOR "Kolvex Otomotiv")
set(CPACK_PACKAGE_CONTACT "Kolvex Otomotiv <b2b@kolvex.com.tr>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${KOLVEX_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Library dependencies come from the binaries (dpkg-shlibdeps); the lists below are only what
# the programs load at run time without linking it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME kolvex)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "ordering program of an automotive spare-parts distributor
Kolvex is the desktop program with which the customers and sales
representatives of the distributor search parts with their own prices and
stock state, fill a cart kept on the distributor's server, send orders and
follow their account.

The package also holds kolvex-cli, a diagnostic command for support staff.")
# (The web engine's helper process, libqt6webenginecore6-bin, comes with its library's shlibs.)
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/debian/client/conffiles)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kolvex-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "distributor server for the Kolvex ordering program
kolvex-server serves the remote methods of the Kolvex ordering program and the
distributor's web side from an SQLite or PostgreSQL database, and administers
the database: users and their computers, the outbox of mails, backups.

The package installs the kolvex-server service (not enabled: systemctl enable
--now kolvex-server) running as the system user kolvex, with its database in
/var/lib/kolvex and its settings in /etc/kolvex/kolvex-server.conf.")
# the maintainer scripts make the user (deb-systemd-invoke is essential); the SQL driver is a
# plugin; the PDFs' font
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, fonts-dejavu-core")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/packaging/debian/server/postinst
    ${PROJECT_BINARY_DIR}/packaging/debian/server/prerm
    ${PROJECT_BINARY_DIR}/packaging/debian/server/postrm
    ${PROJECT_BINARY_DIR}/packaging/debian/server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingCheck.cmake)
include(CPack)
cpack_add_component(client DISPLAY_NAME "Kolvex")
cpack_add_component(server DISPLAY_NAME "Kolvex server")
