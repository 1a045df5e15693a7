# The code the bare run executes, gathered at the start of the text of a
# static gpsum (startup_path.ld, written by scripts/startup_path.py): its
# first touches then fault in a few 64 KiB windows of text, not a dozen
# spread over the archive readers.  Only the order of sections changes.
# The compiler's own -T, not -Wl,-T,: -Wl splits at commas, and a source
# path holding one would fail the check and lose the layout without a word.
include(CheckLinkerFlag)
if(GPSUM_STATIC AND NOT WIN32 AND NOT EMSCRIPTEN)
  set(gpsum_startup_script ${CMAKE_SOURCE_DIR}/cmake/startup_path.ld)
  check_linker_flag(CXX "-T${gpsum_startup_script}" gpsum_links_startup_path)
  if(gpsum_links_startup_path)
    target_link_options(gpsum PRIVATE "-T${gpsum_startup_script}")
    set_property(TARGET gpsum APPEND PROPERTY LINK_DEPENDS ${gpsum_startup_script})
  endif()
endif()
