# SHA-256 for inventories (gpsum inventory, check --inventory): nettle,
# linked statically like the archive readers where the toolchain has its
# static library; otherwise gpsum is built without inventories and says so
# when asked for one.  GPSUM_DIGESTS=OFF leaves them out on purpose.
# nettle's dispatch of the processor's code comes with its digests and
# runs a constructor at every start: a few CPUID instructions, no system
# call.
option(GPSUM_DIGESTS "Make inventories' SHA-256 digests with nettle where the toolchain has it" ON)
set(gpsum_makes_digests OFF)
if(GPSUM_DIGESTS AND NOT WIN32 AND NOT EMSCRIPTEN)
  # A cross build takes the target architecture's multiarch package alone,
  # as archives.cmake does.
  set(gpsum_digest_find_headers)
  set(gpsum_digest_find_libraries)
  if(CMAKE_CROSSCOMPILING AND GPSUM_DEBIAN_MULTIARCH)
    set(gpsum_digest_find_headers NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
      PATHS /usr/include/${GPSUM_DEBIAN_MULTIARCH} /usr/include)
    set(gpsum_digest_find_libraries NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
      PATHS /usr/lib/${GPSUM_DEBIAN_MULTIARCH})
  endif()
  find_path(gpsum_digest_include nettle/sha2.h ${gpsum_digest_find_headers})
  find_library(gpsum_lib_nettle NAMES libnettle.a ${gpsum_digest_find_libraries})
  if(gpsum_digest_include AND gpsum_lib_nettle)
    set(gpsum_makes_digests ON)
  else()
    message(STATUS "gpsum digests: no nettle/sha2.h or libnettle.a; built without inventories")
  endif()
endif()
if(gpsum_makes_digests)
  message(STATUS "gpsum digests: nettle")
  target_sources(gpsum_command_objects PRIVATE src/platform/sha256_nettle.cpp)
  if(gpsum_digest_find_headers)
    # After the sysroot's headers, as the archive readers' (archives.cmake).
    set_source_files_properties(src/platform/sha256_nettle.cpp PROPERTIES COMPILE_OPTIONS
      "-idirafter;${gpsum_digest_include}")
  endif()
  target_link_libraries(gpsum_cli PUBLIC ${gpsum_lib_nettle})
  if(TARGET gpsum_archive_startup)
    target_compile_definitions(gpsum_archive_startup PRIVATE GPSUM_NETTLE_LINKED=1)
  endif()
else()
  target_sources(gpsum_command_objects PRIVATE src/platform/sha256_none.cpp)
endif()
