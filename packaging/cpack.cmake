# The Debian package (scripts/package): everything installed above, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamarel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tamarel maintainers")
set(CPACK_PACKAGE_CONTACT "Tamarel maintainers <maintainers@tamarel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser for C++ standard library example programs")
set(CPACK_PACKAGE_DESCRIPTION [=[
Tamarel is a small desktop program with one window that lists the example
programs in its folder, runs the one picked and shows its output, or its
source. It comes with seventeen small examples of containers, iterators,
algorithms, strings and numerics.

Each user browses a program folder of their own, where the examples are
linked and their output is kept. The package also holds nulstrip, the
filter the browser pipes every example's output through: it copies a
stream, drops its zero bytes and writes its line ends as CR LF.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; what they load or use without linking
# is written here: Qt's X11 platform and SVG icon plugins, the fonts the window names (Liberation
# stands in for Times New Roman and Courier New with the same metrics).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-liberation")
# The package installs the default component and the debian one (changelog, copyright), which a
# plain cmake --install leaves out.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};Tamarel;Unspecified;/"
  "${CMAKE_BINARY_DIR};Tamarel;debian;/")

# The changelog's newest entry is the package's version.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tamarel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()

include(CPack)
