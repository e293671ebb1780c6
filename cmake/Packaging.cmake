# Installation at a site and the Debian package.
#
#   cmake --install build --prefix /usr     # or, in the build tree: cpack -G DEB
#
# puts staffomat and staffomat-admin into bin/, the schemas into
# share/staffomat/ (db init carries them compiled in; these are for reading),
# the manual pages into share/man/man1/ and copyright, changelog and the
# example systemd units into share/doc/staffomat/. The programs read nothing
# from the source or build tree at run time.
include(GNUInstallDirs)

install(TARGETS staffomat staffomat-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (cpack, cmake --install --strip) runs plain strip; the
# compiler's .comment and .note sections go too, as dh_strip removes them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program staffomat staffomat-admin)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(FILES sql/sqlite.sql sql/postgresql.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/staffomat)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/staffomat.service packaging/staffomat.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Debian ships manual pages and changelogs compressed; gzip -n leaves out
# name and time, so that the same text gives the same file.
find_program(STAFFOMAT_GZIP gzip REQUIRED)
set(STAFFOMAT_COMPRESSED_DIR "${CMAKE_CURRENT_BINARY_DIR}/compressed")
function(staffomat_compressed source name destination)
  set(plain "${STAFFOMAT_COMPRESSED_DIR}/${name}")
  add_custom_command(OUTPUT "${plain}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
    COMMAND ${STAFFOMAT_GZIP} -9nf "${plain}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY STAFFOMAT_COMPRESSED_FILES "${plain}.gz")
  install(FILES "${plain}.gz" DESTINATION "${destination}")
endfunction()
file(MAKE_DIRECTORY "${STAFFOMAT_COMPRESSED_DIR}")
staffomat_compressed("${CMAKE_CURRENT_SOURCE_DIR}/man/staffomat.1" staffomat.1
  ${CMAKE_INSTALL_MANDIR}/man1)
staffomat_compressed("${CMAKE_CURRENT_SOURCE_DIR}/man/staffomat-admin.1" staffomat-admin.1
  ${CMAKE_INSTALL_MANDIR}/man1)
staffomat_compressed("${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog" changelog
  ${CMAKE_INSTALL_DOCDIR})
get_property(compressed GLOBAL PROPERTY STAFFOMAT_COMPRESSED_FILES)
add_custom_target(staffomat_compressed_docs ALL DEPENDS ${compressed})

# The Debian package: cpack -G DEB in the build tree writes
# staffomat_<version>_<architecture>.deb. Its dependencies are the packages
# of the shared libraries the programs link (dpkg-shlibdeps).
set(STAFFOMAT_PACKAGE_MAINTAINER "Staffomat maintainers <maintainers@staffomat.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME staffomat)
set(CPACK_PACKAGE_VENDOR "The Staffomat developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch planner for staff deployment plans")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Staffomat plans the staff deployment of plan groups in a relational database\n"
  "(SQLite or PostgreSQL): for every person and working day it decides which\n"
  "requirement bands the person covers, checks qualification, working time,\n"
  "rest time and overlap, writes plan rows with cost, sums the staffing per\n"
  "band and day, records every inconsistency as an error row and, when asked,\n"
  "writes re-staffing proposals.\n"
  "\n"
  "The package holds the planner staffomat, the admin tool staffomat-admin\n"
  "(configuration file, schema, calendar, demo plans, summaries, work marks),\n"
  "their manual pages and a systemd service and timer for a nightly run.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STAFFOMAT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
