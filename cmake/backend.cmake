# Chooses the extended arithmetic: the x87 unit where long double is the
# x87 80-bit format, gpsum's software arithmetic elsewhere.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#error no x87 unit
#endif
int main() { return 0; }" gpsum_host_has_x87)

# The software arithmetic computes with 128-bit integers, which GCC and
# Clang offer on 64-bit hosts.
check_cxx_source_compiles("
#ifndef __SIZEOF_INT128__
#error no 128-bit integers
#endif
int main() { return 0; }" gpsum_host_has_int128)

# Where it can be built, the software arithmetic always is: it is the
# backend where the host has no x87 unit, and on x87 hosts the unit is its
# reference in tests and libgpsum's arithmetic (cmake/objects.cmake).
if(gpsum_host_has_int128)
  set(gpsum_softfloat_sources
    src/platform/soft/arithmetic.cpp
    src/platform/soft/convert.cpp
    src/platform/soft/round_pack.cpp
    src/platform/soft/soft_state.cpp
    src/platform/soft/unpack.cpp)
endif()

# Each backend's side of fpu.h.
set(gpsum_soft_platform_sources src/platform/soft/fpu_soft.cpp)
set(gpsum_x87_platform_sources src/platform/x87/fpu_x87.cpp)
if(WIN32)
  list(APPEND gpsum_x87_platform_sources src/platform/windows/fault_report_windows.cpp)
else()
  list(APPEND gpsum_x87_platform_sources src/platform/x87/fault_report_linux.cpp)
endif()

if(GPSUM_SOFTFLOAT OR NOT gpsum_host_has_x87)
  if(NOT gpsum_host_has_int128)
    message(FATAL_ERROR "gpsum's software arithmetic needs a 64-bit host with 128-bit integers")
  endif()
  set(gpsum_use_softfloat ON)
  set(gpsum_program_backend soft)
  message(STATUS "gpsum arithmetic: software")
else()
  set(gpsum_use_softfloat OFF)
  set(gpsum_program_backend x87)
  message(STATUS "gpsum arithmetic: x87 unit")
endif()
# The host's files and process, whichever arithmetic computes.
if(WIN32)
  set(gpsum_host_sources src/platform/windows/windows_files.cpp src/platform/windows/process_windows.cpp
    src/platform/windows/interrupts_windows.cpp src/platform/windows/list_source_windows.cpp
    src/platform/windows/directory_reader_windows.cpp src/platform/windows/folder_patterns_windows.cpp
    src/platform/windows/command_words_windows.cpp)
else()
  set(gpsum_host_sources src/platform/posix/posix_files.cpp src/platform/posix/process_posix.cpp
    src/platform/posix/list_source_posix.cpp src/platform/posix/directory_reader_posix.cpp)
  # wasm32 under node has neither the signals nor the thread to watch them.
  if(EMSCRIPTEN)
    list(APPEND gpsum_host_sources src/platform/wasm/interrupts_wasm.cpp)
  else()
    list(APPEND gpsum_host_sources src/platform/posix/interrupts_posix.cpp)
  endif()
endif()
