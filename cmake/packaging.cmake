# Installation and packages: a Debian package on Linux (lintian-clean and
# reproducible: every date comes from SOURCE_DATE_EPOCH, by default the last
# commit's), a zip on Windows.
include(GNUInstallDirs)

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE gpsum_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT gpsum_epoch)
    set(gpsum_epoch 1798156800)  # 2026-12-22
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${gpsum_epoch})
endif()
set(GPSUM_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})

set(GPSUM_MAINTAINER "gpsum developers <developers@gpsum.org>")
find_program(GPSUM_GZIP gzip)

if(WIN32)
  # Everything at the top of the zip: the program, its documents, the
  # manual page as plain text where groff can render it, the examples and
  # the JSON Schemas.
  install(TARGETS gpsum RUNTIME DESTINATION .)
  install(FILES README.md LICENSE NEWS DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)
  install(DIRECTORY schema/ DESTINATION schema)
  find_program(GPSUM_GROFF_RENDER groff)
  if(GPSUM_GROFF_RENDER)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gpsum.1.txt
      COMMAND ${GPSUM_GROFF_RENDER} -man -Tascii -P-c -P-b -P-u ${CMAKE_SOURCE_DIR}/man/gpsum.1 > ${CMAKE_BINARY_DIR}/gpsum.1.txt
      DEPENDS ${CMAKE_SOURCE_DIR}/man/gpsum.1 VERBATIM)
    add_custom_target(manpage_text ALL DEPENDS ${CMAKE_BINARY_DIR}/gpsum.1.txt)
    install(FILES ${CMAKE_BINARY_DIR}/gpsum.1.txt DESTINATION .)
  else()
    install(FILES man/gpsum.1 DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME gpsum)
  set(CPACK_PACKAGE_FILE_NAME gpsum-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  configure_file(packaging/cpack_project.cmake.in ${CMAKE_BINARY_DIR}/cpack_project.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)
  include(CPack)
  return()
endif()

# What follows is the command's package, gpsum; libgpsum's files carry
# components of their own (lib, dev: cmake/library.cmake).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME command)
install(TARGETS gpsum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page and the documents, compressed as Debian installs them.
set(gpsum_compressed)
macro(gpsum_gzip source output)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${output}
    COMMAND ${GPSUM_GZIP} -9nc ${source} > ${CMAKE_BINARY_DIR}/${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND gpsum_compressed ${CMAKE_BINARY_DIR}/${output})
endmacro()
# The Debian changelogs and lintian overrides mean something only in the
# packages: CPack installs each package's component by name, which takes
# them; a plain cmake --install into a prefix leaves them out.
string(TIMESTAMP gpsum_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(GPSUM_DEB_RELEASE 1)
set(GPSUM_DEB_VERSION ${PROJECT_VERSION}-${GPSUM_DEB_RELEASE})
set(GPSUM_CHANGELOG_DATE ${gpsum_changelog_date})
configure_file(packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
if(GPSUM_GZIP)
  gpsum_gzip(${CMAKE_SOURCE_DIR}/man/gpsum.1 gpsum.1.gz)
  gpsum_gzip(${CMAKE_BINARY_DIR}/changelog.Debian changelog.Debian.gz)
  gpsum_gzip(${CMAKE_SOURCE_DIR}/NEWS NEWS.gz)
  add_custom_target(compressed_documents ALL DEPENDS ${gpsum_compressed})
  install(FILES ${CMAKE_BINARY_DIR}/gpsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/NEWS.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} EXCLUDE_FROM_ALL)
else()
  install(FILES man/gpsum.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Each library package has its own copyright and changelog, and so has the
# Python module's.
if(gpsum_library_built)
  set(gpsum_library_packages lib=libgpsum1 dev=libgpsum-dev)
  if(gpsum_python_built)
    list(APPEND gpsum_library_packages python=python3-gpsum)
  endif()
  foreach(pair ${gpsum_library_packages})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    if(GPSUM_GZIP)
      install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
    endif()
  endforeach()
  if(GPSUM_GZIP)
    gpsum_gzip(${CMAKE_SOURCE_DIR}/man/gpsum.3 gpsum.3.gz)
    add_custom_target(compressed_library_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/gpsum.3.gz)
    install(FILES ${CMAKE_BINARY_DIR}/gpsum.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  else()
    install(FILES man/gpsum.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  endif()
endif()
# A static-pie executable is of ELF type DYN, like a shared library, but
# it is a program that needs nothing: no interpreter and no library.
if(gpsum_static_pie)
  set(GPSUM_STATIC_OVERRIDE "gpsum: shared-library-lacks-prerequisites [usr/bin/gpsum]")
else()
  set(GPSUM_STATIC_OVERRIDE "gpsum: statically-linked-binary [usr/bin/gpsum]")
endif()
# The archive readers come with the compression libraries they call,
# linked in as the rest of gpsum is.
if(gpsum_reads_archives)
  string(APPEND GPSUM_STATIC_OVERRIDE "\ngpsum: embedded-library bzip2 [usr/bin/gpsum]\ngpsum: embedded-library zlib [usr/bin/gpsum]")
endif()
if(GPSUM_STATIC)
  configure_file(packaging/lintian-overrides.in ${CMAKE_BINARY_DIR}/lintian-overrides @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME gpsum EXCLUDE_FROM_ALL)
endif()
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The JSON Schemas of the records of run, check and explain --json.
install(DIRECTORY schema/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gpsum)
install(FILES completion/gpsum.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gpsum)
install(FILES completion/_gpsum DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completion/gpsum.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Debian's names for the processors gpsum is built for.
set(gpsum_deb_architectures x86_64=amd64 AMD64=amd64 aarch64=arm64 arm64=arm64 i686=i386 i386=i386
  s390x=s390x riscv64=riscv64)
set(gpsum_deb_architecture)
foreach(pair ${gpsum_deb_architectures})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 processor)
  list(GET pair 1 architecture)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
    set(gpsum_deb_architecture ${architecture})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gpsum)
# One package per component: gpsum (the command), libgpsum1 (the shared
# library) and libgpsum-dev (what building against it needs), from the
# one source gpsum.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL command)
set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME gpsum)
if(gpsum_library_built)
  list(APPEND CPACK_COMPONENTS_ALL lib dev)
  set(CPACK_DEBIAN_LIB_PACKAGE_NAME libgpsum1)
  set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIB_PACKAGE_SOURCE gpsum)
  # dpkg-shlibdeps reads the host's package database, which knows no other
  # architecture's libraries: a cross build names what it found natively.
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_LIB_PACKAGE_DEPENDS "libc6 (>= 2.33), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
  else()
    set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS ON)
  endif()
  # Only a package with a shared library gets a shlibs file.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  # dpkg runs ldconfig on the trigger; CPack adds calls of its own to the
  # maintainer scripts, which the override lets be.
  configure_file(packaging/libgpsum1.triggers ${CMAKE_BINARY_DIR}/libgpsum1-control/triggers COPYONLY)
  set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/libgpsum1-control/triggers)
  install(FILES packaging/libgpsum1.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME libgpsum1 COMPONENT lib EXCLUDE_FROM_ALL)
  set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_LIB_DESCRIPTION "partial sums of geometric progressions, bit for bit (library)
libgpsum computes, runs, checks and explains gpsum's folders as C calls:
the bytes of an ievads.txt to the result gpsum writes, its stop lines and
its status, thread-safe and without touching the caller's floating-point
state. This package holds the shared library.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libgpsum-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_SOURCE gpsum)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libgpsum1 (= ${GPSUM_DEB_VERSION})")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "partial sums of geometric progressions, bit for bit (development files)
libgpsum computes, runs, checks and explains gpsum's folders as C calls.
This package holds the header gpsum.h, the static library, the pkg-config
file, the CMake package (find_package(gpsum)) and the manual page gpsum(3).")
endif()
# The Python module's package, python3-gpsum: the module alone, which holds
# the library; one gpsum.abi3.so serves Debian's python3 3.11 and later.
if(gpsum_python_built)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-gpsum)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE gpsum)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.11~)")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "partial sums of geometric progressions, bit for bit (Python 3 module)
The module gpsum computes, runs, checks and explains gpsum's folders from
Python 3: gpsum.compute takes the bytes of an ievads.txt and returns the
result gpsum writes, its stop lines and its status as a small record; run,
check and explain work on folders as the command does. Every call that can
take long releases the GIL while it computes.")
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GPSUM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GPSUM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GPSUM_DEB_RELEASE})
# Each package's description starts with its own synopsis.  CPack puts
# the summary before each unless it is its own default text, which nothing
# else of a Debian package shows.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "partial sums of geometric progressions, bit for bit
gpsum reads a count, a last-term index and the members of a geometric
progression from ievads.txt and writes the sum of the terms N+1 to M to
izvads.txt, in 80-bit extended arithmetic with single-precision powers and a
fixed text form, so that stored results regenerate byte for byte. It runs,
checks and explains whole archives of such folders in one call.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://gpsum.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The bash completion works without it; with it, bash loads it when needed.
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS bash-completion)
if(gpsum_deb_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${gpsum_deb_architecture})
endif()
# A static binary depends on nothing; dpkg-shlibdeps would only look.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
configure_file(packaging/cpack_project.cmake.in ${CMAKE_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)
include(CPack)
