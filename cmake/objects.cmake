# The product's object libraries: each source compiled once per arithmetic
# backend, whichever of the program, libgpsum (.so and .a), the Python
# module and the page links it.  On an x87 host the program computes on
# the unit and libgpsum on the software arithmetic, so the run and the jobs
# are built for each; on a host with the software arithmetic alone (or
# GPSUM_SOFTFLOAT) every source is built once.
#
#   gpsum_softfloat_objects   the software arithmetic
#   gpsum_core_<backend>      reading, run and writing, on the host's files
#   gpsum_jobs_<backend>      the folder jobs and their reports
#   gpsum_command_objects     the command line (the program's backend)
#   gpsum_library_objects     libgpsum's C calls (software arithmetic)
#   gpsum_archive_startup     what the archive readers call (see archives.cmake)
#   gpsum_main                main
#
# The program and the tests link the archives gpsum_softfloat, gpsum_core
# and gpsum_cli made of them, which take from the objects only what a
# program reaches, as before.

# libgpsum is built where the software arithmetic is (64-bit hosts), and
# not for Windows; the page's module (wasm32) takes its objects, with no
# library to load or install.
set(gpsum_library_built OFF)
set(gpsum_library_objects_built OFF)
if(NOT GPSUM_LIBRARY)
  message(STATUS "libgpsum: not built (GPSUM_LIBRARY is OFF)")
elseif(WIN32 OR NOT gpsum_host_has_int128)
  message(STATUS "libgpsum: not built (it needs the software arithmetic, a 64-bit host, and is not built for Windows)")
else()
  set(gpsum_library_objects_built ON)
  if(NOT EMSCRIPTEN)
    set(gpsum_library_built ON)
  endif()
endif()

# The backends built: the program's, and the software arithmetic for
# libgpsum where the program has the unit.
set(gpsum_backends ${gpsum_program_backend})
if(gpsum_library_objects_built AND NOT gpsum_program_backend STREQUAL "soft")
  list(APPEND gpsum_backends soft)
endif()

# Every product object library, for the flags they all take (here and in
# hardening.cmake).
set(gpsum_product_objects)

# The compile flags of an object library of the product.  Those of the
# software arithmetic are libgpsum's where it is built (the program shares
# them there): position-independent for the shared library, its C++ hidden,
# and the software unit's words as initial-exec TLS.  The words are the
# thread's, read and written in every operation: initial-exec, they are one
# load from the thread pointer, not a call into the dynamic loader (a tenth
# of a call's time).  They are 18 bytes, which a library opened later with
# dlopen takes from the spare static TLS that the C library keeps for such
# (tests/library_dlopen.c).  In a program the linker turns the model into
# the program's own.
function(gpsum_product_object target backend)
  target_compile_options(${target} PRIVATE ${gpsum_warnings} ${gpsum_lean})
  if(backend STREQUAL "soft" AND gpsum_library_objects_built)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE -ftls-model=initial-exec)
    if(gpsum_library_built)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      # GCC makes the constants of headers (inline variables) unique
      # symbols, which stay global whatever objcopy is told when the static
      # library is made (library.cmake): plain weak ones become local.
      if(gpsum_has_no_gnu_unique)
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
      endif()
    endif()
  endif()
  set(gpsum_product_objects ${gpsum_product_objects} ${target} PARENT_SCOPE)
endfunction()

include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique gpsum_has_no_gnu_unique)

if(gpsum_softfloat_sources)
  add_library(gpsum_softfloat_objects OBJECT ${gpsum_softfloat_sources})
  target_include_directories(gpsum_softfloat_objects PUBLIC src)
  gpsum_product_object(gpsum_softfloat_objects soft)
  add_library(gpsum_softfloat STATIC)
  set_target_properties(gpsum_softfloat PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(gpsum_softfloat PUBLIC gpsum_softfloat_objects)
endif()

foreach(backend ${gpsum_backends})
  add_library(gpsum_core_${backend} OBJECT ${gpsum_core_sources} ${gpsum_${backend}_platform_sources}
    ${gpsum_host_sources})
  target_include_directories(gpsum_core_${backend} PUBLIC src)
  target_compile_definitions(gpsum_core_${backend} PUBLIC GPSUM_SOFTFLOAT=$<STREQUAL:${backend},soft>)
  # Inputs beyond 2 GiB on 32-bit hosts too.
  target_compile_definitions(gpsum_core_${backend} PRIVATE _FILE_OFFSET_BITS=64)
  gpsum_product_object(gpsum_core_${backend} ${backend})

  add_library(gpsum_jobs_${backend} OBJECT ${gpsum_jobs_sources})
  target_link_libraries(gpsum_jobs_${backend} PUBLIC gpsum_core_${backend})
  gpsum_product_object(gpsum_jobs_${backend} ${backend})
endforeach()

# The program's archives.
add_library(gpsum_core STATIC)
set_target_properties(gpsum_core PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(gpsum_core PUBLIC gpsum_core_${gpsum_program_backend})
if(gpsum_use_softfloat)
  target_link_libraries(gpsum_core PUBLIC gpsum_softfloat)
endif()

# The command line over the run, apart from main so that tests and the
# fuzz target can reach it.
add_library(gpsum_command_objects OBJECT ${gpsum_command_sources})
target_link_libraries(gpsum_command_objects PUBLIC gpsum_core_${gpsum_program_backend})
gpsum_product_object(gpsum_command_objects ${gpsum_program_backend})
add_library(gpsum_cli STATIC)
set_target_properties(gpsum_cli PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(gpsum_cli PUBLIC gpsum_command_objects gpsum_jobs_${gpsum_program_backend} gpsum_core
  Threads::Threads)

add_library(gpsum_main OBJECT src/cli/main.cpp)
target_link_libraries(gpsum_main PUBLIC gpsum_core_${gpsum_program_backend})
gpsum_product_object(gpsum_main ${gpsum_program_backend})

if(gpsum_library_objects_built)
  add_library(gpsum_library_objects OBJECT ${gpsum_library_sources})
  target_include_directories(gpsum_library_objects PUBLIC include)
  target_compile_definitions(gpsum_library_objects PRIVATE _FILE_OFFSET_BITS=64)
  target_link_libraries(gpsum_library_objects PUBLIC gpsum_jobs_soft)
  gpsum_product_object(gpsum_library_objects soft)
  # All of libgpsum's objects, in link order.
  set(gpsum_library_object_targets gpsum_library_objects gpsum_jobs_soft gpsum_core_soft gpsum_softfloat_objects)
endif()
