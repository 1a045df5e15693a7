# Chooses the extended arithmetic: the x87 unit where long double is the
# x87 80-bit format, gpsum's software arithmetic elsewhere.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#error no x87 unit
#endif
int main() { return 0; }" gpsum_host_has_x87)

# The software arithmetic is built everywhere: it is the backend where the
# host has no x87 unit, and on x87 hosts the unit is its reference in tests.
add_library(gpsum_softfloat STATIC
  src/platform/soft/arithmetic.cpp
  src/platform/soft/convert.cpp
  src/platform/soft/round_pack.cpp
  src/platform/soft/soft_state.cpp
  src/platform/soft/unpack.cpp)
target_include_directories(gpsum_softfloat PUBLIC src)

if(GPSUM_SOFTFLOAT OR NOT gpsum_host_has_x87)
  set(gpsum_use_softfloat ON)
  set(gpsum_platform_sources src/platform/soft/fpu_soft.cpp)
  set(gpsum_platform_libraries gpsum_softfloat)
  message(STATUS "gpsum arithmetic: software")
else()
  set(gpsum_use_softfloat OFF)
  set(gpsum_platform_sources src/platform/x87/fpu_x87_linux.cpp)
  set(gpsum_platform_libraries)
  message(STATUS "gpsum arithmetic: x87 unit")
endif()
list(APPEND gpsum_platform_sources src/platform/posix/dos_files_posix.cpp)
