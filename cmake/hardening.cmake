# Hardening of the gpsum executable, where the toolchain has it: the stack
# protector and stack clash protection, control-flow protection on x86,
# _FORTIFY_SOURCE in optimised builds, full RELRO with immediate binding,
# and a position-independent executable: static-pie when linked statically
# (GPSUM_STATIC_PIE, on by default; its relocations cost a few percent of
# start-up), -pie when linked dynamically.  Windows and the sanitizer
# builds go without.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
set(gpsum_static_pie OFF)
if(GPSUM_HARDEN AND NOT WIN32 AND NOT GPSUM_SANITIZE)
  if(NOT GPSUM_STATIC OR GPSUM_STATIC_PIE)
    foreach(target ${gpsum_product_objects} gpsum)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endforeach()
  endif()
  set(gpsum_hardening_flags)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "gpsum_has${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND gpsum_hardening_flags ${flag})
    endif()
  endforeach()
  # libgpsum's objects among them.
  foreach(target ${gpsum_product_objects})
    target_compile_options(${target} PRIVATE ${gpsum_hardening_flags}
      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  endforeach()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  check_cxx_source_compiles("int main() { return 0; }" gpsum_links_static_pie)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_FLAGS)
  if(GPSUM_STATIC AND GPSUM_STATIC_PIE AND gpsum_links_static_pie)
    set(gpsum_static_pie ON)
    target_link_options(gpsum PRIVATE -static-pie)
  elseif(NOT GPSUM_STATIC)
    target_link_options(gpsum PRIVATE -pie)
  endif()
  target_link_options(gpsum PRIVATE -Wl,-z,relro -Wl,-z,now)
  # A static gpsum holds the archive libraries whole: the sections nothing
  # reaches are dropped, so that start-up touches fewer pages.
  if(GPSUM_STATIC)
    target_link_options(gpsum PRIVATE -Wl,--gc-sections)
  endif()
endif()
