# Installation of the manual pages, and the Debian package.
#
# `cmake --install <build> [--prefix <dir>]` puts the executables (their
# install rules stand beside their targets) in CMAKE_INSTALL_BINDIR and the
# manual pages in CMAKE_INSTALL_MANDIR/man1, below any prefix. When gzip is
# found the pages are installed compressed with `gzip -9n`, as Debian wants
# them and as man reads them; otherwise as they are.
#
# `cpack --config <build>/CPackConfig.cmake -G DEB` makes kovrin_1.00_<arch>.deb
# with everything installed below /usr. Its dependencies are not written down
# here: dpkg-shlibdeps (dpkg-dev) computes them from the executables, with the
# help of file(1).
#
# With the tests enabled, two tests check this: an install into a scratch
# prefix that must yield exactly the expected files and a kovrin that works,
# and a lint of the manual pages (skipped when neither groff nor mandoc is
# installed).

include(GNUInstallDirs)

set(KOVRIN_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/kovrin.1)
if(TARGET kovrin-dis)
  list(APPEND KOVRIN_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/kovrin-dis.1)
endif()
if(TARGET kovrin-cc)
  list(APPEND KOVRIN_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/kovrin-cc.1)
endif()
if(TARGET kovrin-check)
  list(APPEND KOVRIN_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/kovrin-check.1)
endif()

find_program(KOVRIN_GZIP gzip DOC "gzip, to compress the installed manual pages")
mark_as_advanced(KOVRIN_GZIP)

set(KOVRIN_MAN_INSTALLED "")
if(KOVRIN_GZIP)
  set(KOVRIN_MAN_BUILT "")
  foreach(page IN LISTS KOVRIN_MAN_SOURCES)
    get_filename_component(name ${page} NAME)
    set(copy ${PROJECT_BINARY_DIR}/man/${name})
    # -n leaves the name and the time stamp out, so the result depends on the
    # page alone; -f replaces the copy and its earlier .gz.
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
      COMMAND ${KOVRIN_GZIP} -9 -n -f ${copy}
      DEPENDS ${page}
      COMMENT "Compressing manual page ${name}"
      VERBATIM)
    list(APPEND KOVRIN_MAN_BUILT ${copy}.gz)
    list(APPEND KOVRIN_MAN_INSTALLED ${CMAKE_INSTALL_MANDIR}/man1/${name}.gz)
  endforeach()
  add_custom_target(kovrin_man_pages ALL DEPENDS ${KOVRIN_MAN_BUILT})
  install(FILES ${KOVRIN_MAN_BUILT} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  foreach(page IN LISTS KOVRIN_MAN_SOURCES)
    get_filename_component(name ${page} NAME)
    list(APPEND KOVRIN_MAN_INSTALLED ${CMAKE_INSTALL_MANDIR}/man1/${name})
  endforeach()
  install(FILES ${KOVRIN_MAN_SOURCES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(KOVRIN_TESTS)
  # What an install must put below its prefix, one relative path a line.
  set(expected "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kovrin>\n")
  if(TARGET kovrin-dis)
    string(APPEND expected "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kovrin-dis>\n")
  endif()
  if(TARGET kovrin-cc)
    string(APPEND expected "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kovrin-cc>\n")
  endif()
  if(TARGET kovrin-check)
    string(APPEND expected "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kovrin-check>\n")
  endif()
  foreach(path IN LISTS KOVRIN_MAN_INSTALLED)
    string(APPEND expected "${path}\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/expected-install.txt
       CONTENT "${expected}")

  add_test(NAME Packaging.InstallIntoPrefix
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DCONFIG=$<CONFIG>
                   -DEXPECTED=${PROJECT_BINARY_DIR}/packaging/expected-install.txt
                   "-DPREFIX=${PROJECT_BINARY_DIR}/packaging/install root"
                   -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DKOVRIN_NAME=$<TARGET_FILE_NAME:kovrin>
                   -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
                   "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DCRLF=${WIN32}
                   -P ${PROJECT_SOURCE_DIR}/tests/packaging/check_install.cmake)
  add_test(NAME Packaging.ManPagesLint
           COMMAND ${CMAKE_COMMAND}
                   -DMAN_DIR=${PROJECT_SOURCE_DIR}/man
                   -P ${PROJECT_SOURCE_DIR}/tests/packaging/lint_man_pages.cmake)
  set_tests_properties(Packaging.ManPagesLint PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP: ")
endif()

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME kovrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kovrin developers")
set(CPACK_PACKAGE_CONTACT "Kovrin developers <kovrin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Kovrin turns compiled Telix SALT scripts (.slc files) back into SALT
source text (.slt files). It rebuilds global declarations, functions with
their parameters and locals, expressions, if/else, while, do/while, break,
continue, return, and goto with generated labels. The compiled code keeps no
names, so the names are invented; the names of Telix's own variables and
built-in functions are known to the tool.")
if(TARGET kovrin-dis)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

kovrin-dis lists a compiled script record by record and instruction by
instruction, with the names the decompiled source uses.")
endif()
if(TARGET kovrin-cc)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

kovrin-cc compiles SALT source, the decompiled text or source as people
write it, back into a compiled script that Telix runs.")
endif()
if(TARGET kovrin-check)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

kovrin-check tells which functions of a decompiled script can be relied
on: it compiles the decompiled text (or an edited source) back and names
the first instruction where the code differs from the compiled script.")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/out/")

include(CPack)
