# Archive reading (check and explain inside .zip, .tar, .7z): libarchive
# and the libraries of the readers gpsum uses, linked statically where the
# toolchain has them all as static libraries; otherwise gpsum is built
# without archives and says so when given one.  GPSUM_ARCHIVES=OFF leaves
# them out on purpose.
option(GPSUM_ARCHIVES "Read archives with libarchive where the toolchain has it" ON)
set(gpsum_archive_libraries)
set(gpsum_reads_archives OFF)
if(GPSUM_ARCHIVES AND NOT WIN32)
  # A cross toolchain's sysroot has no libarchive.  Debian's packages of the
  # target architecture, installed through multiarch, put their static
  # libraries in /usr/lib/TRIPLET, searched alone so that no host library is
  # taken, and their headers, the same for every architecture, in
  # /usr/include.
  set(gpsum_archive_find_headers)
  set(gpsum_archive_find_libraries)
  if(CMAKE_CROSSCOMPILING AND GPSUM_DEBIAN_MULTIARCH)
    set(gpsum_archive_find_headers NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
      PATHS /usr/include/${GPSUM_DEBIAN_MULTIARCH} /usr/include)
    set(gpsum_archive_find_libraries NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
      PATHS /usr/lib/${GPSUM_DEBIAN_MULTIARCH})
  endif()
  find_path(gpsum_archive_include archive.h ${gpsum_archive_find_headers})
  set(gpsum_archive_missing)
  # libarchive, then what its zip, 7z and filter readers call; nettle only
  # for its headers (see archive_startup.cpp).
  find_path(gpsum_nettle_include nettle/aes.h ${gpsum_archive_find_headers})
  if(NOT gpsum_nettle_include)
    list(APPEND gpsum_archive_missing nettle/aes.h)
  endif()
  foreach(name archive lzma zstd lz4 bz2 z)
    find_library(gpsum_lib_${name} NAMES lib${name}.a ${gpsum_archive_find_libraries})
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
  target_sources(gpsum_command_objects PRIVATE src/platform/archive_libarchive.cpp src/platform/gzip_trailers.cpp
    src/platform/tar_headers.cpp
    src/platform/zip_directory.cpp)
  # Archives past 2 GiB are opened and read by offset on 32-bit systems too.
  set_source_files_properties(src/platform/archive_libarchive.cpp src/platform/gzip_trailers.cpp
    src/platform/zip_directory.cpp
    PROPERTIES COMPILE_DEFINITIONS _FILE_OFFSET_BITS=64)
  # What the readers call beside their own code, in every program that
  # links them, ahead of the libraries, so that what it defines is not
  # taken from them: its object on the link line, not in gpsum_cli's
  # archive, before the readers' libraries.
  add_library(gpsum_archive_startup OBJECT src/platform/archive_startup.cpp)
  gpsum_product_object(gpsum_archive_startup ${gpsum_program_backend})
  foreach(target gpsum_command_objects gpsum_archive_startup)
    if(gpsum_archive_find_headers)
      # The host's /usr/include also holds its C library's headers: searched
      # after the sysroot's, for those of the archive libraries alone.
      set(gpsum_archive_include_dirs ${gpsum_archive_include} ${gpsum_nettle_include})
      list(REMOVE_DUPLICATES gpsum_archive_include_dirs)
      foreach(dir ${gpsum_archive_include_dirs})
        target_compile_options(${target} PRIVATE "SHELL:-idirafter ${dir}")
      endforeach()
    else()
      target_include_directories(${target} SYSTEM PRIVATE ${gpsum_archive_include})
    endif()
  endforeach()
  target_link_libraries(gpsum_cli INTERFACE gpsum_archive_startup $<TARGET_OBJECTS:gpsum_archive_startup>)
  target_link_libraries(gpsum_cli PUBLIC ${gpsum_archive_libraries})
else()
  target_sources(gpsum_command_objects PRIVATE src/platform/archive_none.cpp)
endif()
