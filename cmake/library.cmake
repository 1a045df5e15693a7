# libgpsum: the run, check and explain as C calls (include/gpsum.h), as
# libgpsum.so.1 and libgpsum.a, with gpsum.pc and a CMake package.  Its
# objects are the core's and the folder jobs' sources built once more,
# position-independent, on the software arithmetic whatever the host has:
# a call touches no floating-point unit and no signal of its caller.  The
# gpsum command is not built on it.  GPSUM_LIBRARY=OFF leaves it out; it is
# built where the software arithmetic is (64-bit hosts) and not for Windows.
option(GPSUM_LIBRARY "Build and install libgpsum, the C library" ON)
set(gpsum_library_built OFF)
if(NOT GPSUM_LIBRARY)
  return()
endif()
if(WIN32 OR NOT gpsum_host_has_int128)
  message(STATUS "libgpsum: not built (it needs the software arithmetic, a 64-bit host, and is not built for Windows)")
  return()
endif()
set(gpsum_library_built ON)
enable_language(C)
include(GNUInstallDirs)
# Debian's multiarch directory where the toolchain names one (GNUInstallDirs
# picks it for the prefix /usr alone, and the packages install there).
set(gpsum_library_dir ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(gpsum_library_dir lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()

add_library(gpsum_objects OBJECT
  ${gpsum_core_sources}
  ${gpsum_softfloat_sources}
  src/platform/soft/fpu_soft.cpp
  ${gpsum_host_sources}
  src/platform/archive_sniff.cpp
  src/jobs/capture_files.cpp
  src/report/exact_decimal.cpp
  src/jobs/explain.cpp
  src/jobs/folder_job.cpp
  src/jobs/held_folder_files.cpp
  src/jobs/lost_input_guard.cpp
  src/report/report_printer.cpp
  src/report/text_forms.cpp
  src/lib/c_api.cpp
  src/lib/c_records.cpp
  src/lib/file_size_signal.cpp
  src/lib/memory_folder.cpp)
set_target_properties(gpsum_objects PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(gpsum_objects PRIVATE src include)
target_compile_definitions(gpsum_objects PRIVATE GPSUM_SOFTFLOAT=1 _FILE_OFFSET_BITS=64)
target_compile_options(gpsum_objects PRIVATE ${gpsum_warnings} ${gpsum_lean})
# The software unit's words are the thread's, read and written in every
# operation: as initial-exec TLS they are one load from the thread pointer,
# not a call into the dynamic loader (a tenth of a call's time).  They are
# 18 bytes, which a library opened later with dlopen takes from the spare
# static TLS that the C library keeps for such (tests/library_dlopen.c).
target_compile_options(gpsum_objects PRIVATE -ftls-model=initial-exec)
if(GPSUM_HARDEN AND NOT GPSUM_SANITIZE)
  target_compile_options(gpsum_objects PRIVATE ${gpsum_hardening_flags}
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
endif()

# wasm32: the page's module (web/) is built on these objects; there is no
# library to load or install there.
if(EMSCRIPTEN)
  set(gpsum_library_built OFF)
  return()
endif()

set(gpsum_public_header ${CMAKE_SOURCE_DIR}/include/gpsum.h)

add_library(gpsum_shared SHARED $<TARGET_OBJECTS:gpsum_objects>)
# Only the calls of gpsum.h leave the library, under one version node: the
# C++ inside (and the library templates it instantiates) stays local.
set(gpsum_version_script ${CMAKE_SOURCE_DIR}/src/lib/libgpsum.map)
set_target_properties(gpsum_shared PROPERTIES OUTPUT_NAME gpsum VERSION ${PROJECT_VERSION} SOVERSION 1
  EXPORT_NAME gpsum PUBLIC_HEADER ${gpsum_public_header} LINK_DEPENDS ${gpsum_version_script})
target_include_directories(gpsum_shared INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_options(gpsum_shared PRIVATE -Wl,--version-script=${gpsum_version_script} -Wl,-z,relro -Wl,-z,now)
if(NOT GPSUM_SANITIZE)
  target_link_options(gpsum_shared PRIVATE -Wl,--no-undefined)
endif()
target_link_libraries(gpsum_shared PRIVATE Threads::Threads)

# The same objects in an archive, for programs and modules that take the
# library in whole (the Python module does).  They are linked into one
# object first, whose hidden symbols and C++ names of gpsum's own are then
# made local: the archive offers the calls of gpsum.h and none of the names
# inside, which could meet a program's own.  The compiler's own linker
# (GNU ld) makes the whole object, with its section groups made plain
# sections, so that a program's own copy of a template cannot discard the
# library's.  Its users link the C++ runtime it calls.
set(gpsum_static_object ${CMAKE_CURRENT_BINARY_DIR}/libgpsum_whole.o)
# GCC makes the constants of headers (inline variables) unique symbols,
# which stay global whatever objcopy is told: plain weak ones become local.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique gpsum_has_no_gnu_unique)
if(gpsum_has_no_gnu_unique)
  target_compile_options(gpsum_objects PRIVATE -fno-gnu-unique)
endif()
add_custom_command(OUTPUT ${gpsum_static_object}
  COMMAND ${CMAKE_CXX_COMPILER} -r -nostdlib -Wl,--force-group-allocation -o ${gpsum_static_object}
    $<TARGET_OBJECTS:gpsum_objects>
  COMMAND ${CMAKE_OBJCOPY} --localize-hidden --wildcard --localize-symbol=_ZN5gpsum* --localize-symbol=_ZZN5gpsum*
    ${gpsum_static_object}
  DEPENDS gpsum_objects $<TARGET_OBJECTS:gpsum_objects> COMMAND_EXPAND_LISTS VERBATIM)
add_library(gpsum_static STATIC ${gpsum_static_object})
set_target_properties(gpsum_static PROPERTIES LINKER_LANGUAGE C)
set_target_properties(gpsum_static PROPERTIES OUTPUT_NAME gpsum EXPORT_NAME gpsum_static
  PUBLIC_HEADER ${gpsum_public_header})
target_include_directories(gpsum_static INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(gpsum_static INTERFACE stdc++ m Threads::Threads)

# Installed by default: the runtime library alone in the component lib,
# the rest for building against it in dev.
install(TARGETS gpsum_shared EXPORT gpsum_targets
  LIBRARY DESTINATION ${gpsum_library_dir} COMPONENT lib NAMELINK_COMPONENT dev
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS gpsum_static EXPORT gpsum_targets
  ARCHIVE DESTINATION ${gpsum_library_dir} COMPONENT dev
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
set(gpsum_cmake_dir ${gpsum_library_dir}/cmake/gpsum)
install(EXPORT gpsum_targets NAMESPACE gpsum:: DESTINATION ${gpsum_cmake_dir} FILE gpsum-targets.cmake
  COMPONENT dev)
include(CMakePackageConfigHelpers)
configure_package_config_file(packaging/gpsum-config.cmake.in ${CMAKE_BINARY_DIR}/gpsum-config.cmake
  INSTALL_DESTINATION ${gpsum_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/gpsum-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/gpsum-config.cmake ${CMAKE_BINARY_DIR}/gpsum-config-version.cmake
  DESTINATION ${gpsum_cmake_dir} COMPONENT dev)
# pkg-config finds the prefix from where the file lies, so that the same
# file serves /usr and any prefix the tree is installed to.
file(RELATIVE_PATH gpsum_pc_to_prefix /prefix/${gpsum_library_dir}/pkgconfig /prefix)
set(GPSUM_PC_LIBDIR ${gpsum_library_dir})
configure_file(packaging/gpsum.pc.in ${CMAKE_BINARY_DIR}/gpsum.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/gpsum.pc DESTINATION ${gpsum_library_dir}/pkgconfig COMPONENT dev)
