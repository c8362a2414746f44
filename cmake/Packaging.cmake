# CPack settings for the Debian package (cpack -G DEB) and the source archive.
# The package holds what `cmake --install` lays out: the four programs and
# vuno-areas, the manual pages and the examples. Its dependencies are found
# by dpkg-shlibdeps from the programs themselves, never listed by hand.
set(CPACK_PACKAGE_NAME vuno)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the vuno project")
set(VUNO_PACKAGE_CONTACT "the vuno project <vuno@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${VUNO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "writer ranking and message statistics for Squish, JAM and *.MSG areas")
set(CPACK_PACKAGE_DESCRIPTION
    "vuno counts the messages that arrived in the Squish, JAM and *.MSG message
areas of a FidoNet-style bulletin board since its previous run, per writer and per day.
It ranks the board's own users by their number of messages and writes the
ranking as a plain list and as a MECCA bulletin, writes the daily, monthly
and yearly totals, and can post the ranking into an echo area.
.
Four programs: vuno and vuno-de (English and German texts, post the ranking),
vuno-dos and vuno-dos-de (single-tasking, no posting). The helper vuno-areas
lists the areas of a husky or Squish tosser configuration.
.
vuno reads and writes JAM message bases. JAM(mbp) - Copyright 1993 Joaquim
Homrighausen, Andrew Milner, Mats Birch, Mats Wallin. ALL RIGHTS RESERVED.")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vuno-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/_CPack_Packages/")

include(CPack)
