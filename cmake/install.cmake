# What a Linux user installs, and the Debian package that carries it: the
# native gorax and pakmake into bin/, a manual page for each into
# share/man/man1/. Nothing else of the tree has install rules (the DOS
# programs, the tests, their doubles and the benchmarks' programs stay in
# the build), so `cmake --install` and the package hold exactly these four.
include(GNUInstallDirs)

install(TARGETS gorax pakmake RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pages are written in roff under man/; the build puts in the version
# and the date (SOURCE_DATE_EPOCH when it is set) and compresses them as
# Debian's policy asks (gzip -9n: no name, no time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
string(TIMESTAMP TAVERO_MANUAL_DATE "%Y-%m-%d" UTC)
set(TAVERO_MANUAL_PAGES)
foreach(page gorax pakmake)
  set(page_source ${CMAKE_SOURCE_DIR}/man/${page}.1.in)
  set(page_built ${CMAKE_BINARY_DIR}/man/${page}.1)
  configure_file(${page_source} ${page_built} @ONLY)
  add_custom_command(OUTPUT ${page_built}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${page_built}
    DEPENDS ${page_built} ${page_source}
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND TAVERO_MANUAL_PAGES ${page_built}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${TAVERO_MANUAL_PAGES})
install(FILES ${TAVERO_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# `cpack -G DEB` in the build folder. The dependencies are what the two
# programs link, found by dpkg-shlibdeps (dpkg-dev).
set(TAVERO_PACKAGE_MAINTAINER "Tavero developers <tavero@example.org>" CACHE STRING
    "The Maintainer field of the Debian package: name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gorax)
set(CPACK_PACKAGE_VENDOR Tavero)
set(CPACK_PACKAGE_CONTACT "${TAVERO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unpack, list, test and write .PAK archives of the DOS era")
# The long description, under the summary line; one string, its lines
# broken as the control file shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "gorax unpacks, lists (-l) and tests (-t) .PAK archives: the ZIP local-header\n\
layout with stored, shrunk and reduced members, as DOS archivers of the late\n\
1980s wrote them. It refuses member names that would leave the target\n\
directory or name a DOS device. pakmake writes such archives from files and\n\
whole directory trees, warning about names DOS cannot hold.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVERO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs go in stripped, as Debian's are; the build keeps its own.
set(CPACK_STRIP_FILES ON)
include(CPack)
