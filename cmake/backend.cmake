# Chooses the extended arithmetic: the x87 unit where long double is the
# x87 80-bit format, gpsum's software arithmetic elsewhere.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#error no x87 unit
#endif
int main() { return 0; }" gpsum_host_has_x87)

if(GPSUM_SOFTFLOAT OR NOT gpsum_host_has_x87)
  set(gpsum_use_softfloat ON)
  set(gpsum_platform_sources
    src/platform/soft/extended_soft.cpp
    src/platform/soft/fpu_soft.cpp
    src/platform/posix/dos_files_posix.cpp)
else()
  set(gpsum_use_softfloat OFF)
  set(gpsum_platform_sources
    src/platform/x87/fpu_x87_linux.cpp
    src/platform/posix/dos_files_posix.cpp)
endif()
if(gpsum_use_softfloat)
  message(STATUS "gpsum arithmetic: software")
else()
  message(STATUS "gpsum arithmetic: x87 unit")
endif()
