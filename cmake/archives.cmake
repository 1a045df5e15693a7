# Archive reading (check and explain inside .zip, .tar, .7z): libarchive
# and the libraries of the readers gpsum uses, linked statically where the
# toolchain has them all as static libraries; otherwise gpsum is built
# without archives and says so when given one.  GPSUM_ARCHIVES=OFF leaves
# them out on purpose.
option(GPSUM_ARCHIVES "Read archives with libarchive where the toolchain has it" ON)
set(gpsum_archive_libraries)
set(gpsum_reads_archives OFF)
if(GPSUM_ARCHIVES AND NOT WIN32)
  find_path(gpsum_archive_include archive.h)
  set(gpsum_archive_missing)
  # libarchive, then what its zip, 7z and filter readers call; nettle only
  # for its headers (see archive_startup.cpp).
  find_path(gpsum_nettle_include nettle/aes.h)
  if(NOT gpsum_nettle_include)
    list(APPEND gpsum_archive_missing nettle/aes.h)
  endif()
  foreach(name archive lzma zstd lz4 bz2 z)
    find_library(gpsum_lib_${name} NAMES lib${name}.a)
    if(gpsum_lib_${name})
      list(APPEND gpsum_archive_libraries ${gpsum_lib_${name}})
    else()
      list(APPEND gpsum_archive_missing lib${name}.a)
    endif()
  endforeach()
  if(gpsum_archive_include AND NOT gpsum_archive_missing)
    set(gpsum_reads_archives ON)
  else()
    string(JOIN ", " gpsum_archive_missing_text ${gpsum_archive_missing})
    message(STATUS "gpsum archives: no ${gpsum_archive_missing_text}; built without")
  endif()
endif()
if(gpsum_reads_archives)
  message(STATUS "gpsum archives: libarchive")
  target_sources(gpsum_cli PRIVATE src/platform/archive_libarchive.cpp)
  target_include_directories(gpsum_cli SYSTEM PRIVATE ${gpsum_archive_include})
  target_link_libraries(gpsum_cli PUBLIC ${gpsum_archive_libraries})
  # In every program that links the readers, ahead of the libraries, so
  # that what it defines is not taken from them.
  target_sources(gpsum_cli INTERFACE ${CMAKE_SOURCE_DIR}/src/platform/archive_startup.cpp)
else()
  target_sources(gpsum_cli PRIVATE src/platform/archive_none.cpp)
endif()
