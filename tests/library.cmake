# libgpsum's tests: its calls against the gpsum command, its contract
# (misuse, threads, the caller's floating-point state), the symbols it
# exports, the README's C example, and programs built against an installed
# tree with pkg-config and find_package.  A cross build links the tests
# with the static library, which its emulator runs without a library path.
if(NOT gpsum_library_built)
  return()
endif()
add_executable(library_tests library_calls_test.cpp library_compute_test.cpp library_folder_test.cpp)
if(CMAKE_CROSSCOMPILING)
  target_link_libraries(library_tests PRIVATE gpsum_static)
else()
  target_link_libraries(library_tests PRIVATE gpsum_shared)
endif()
target_link_libraries(library_tests PRIVATE gtest gtest_main Threads::Threads)
target_compile_options(library_tests PRIVATE ${gpsum_warnings} -Wno-missing-field-initializers)
target_compile_definitions(library_tests PRIVATE GPSUM_EXAMPLES_DIR="${CMAKE_SOURCE_DIR}/examples"
  GPSUM_EXPECTED_VERSION="${PROJECT_VERSION}")
add_test(NAME library_tests COMMAND library_tests)
set_tests_properties(library_tests PROPERTIES LABELS e2e
  ENVIRONMENT "GPSUM_BINARY=${gpsum_binary};GPSUM_EMULATOR=${gpsum_emulator}")

# The tests built with the C compiler go without the sanitizer builds,
# whose compile options are the C++ compiler's and whose library needs the
# sanitizers' runtime in every program that loads it.
if(GPSUM_SANITIZE)
  return()
endif()

# The README's example as it is written, built with the C compiler.
add_test(NAME library_readme_example
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library_readme_example.sh ${CMAKE_SOURCE_DIR}/README.md
    ${CMAKE_C_COMPILER} ${CMAKE_SOURCE_DIR}/include $<TARGET_FILE:gpsum_static> "${gpsum_emulator}")
set_tests_properties(library_readme_example PROPERTIES LABELS unit)

if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME library_symbols
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library_symbols.sh $<TARGET_FILE:gpsum_shared>
      $<TARGET_FILE:gpsum_static>)
  set_tests_properties(library_symbols PROPERTIES LABELS unit)
  add_executable(library_dlopen library_dlopen.c)
  set_target_properties(library_dlopen PROPERTIES C_STANDARD 99)
  target_include_directories(library_dlopen PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_compile_options(library_dlopen PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(library_dlopen PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
  add_test(NAME library_dlopen COMMAND library_dlopen $<TARGET_FILE:gpsum_shared>)
  set_tests_properties(library_dlopen PROPERTIES LABELS unit)
  add_test(NAME library_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library_consumer.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_CURRENT_SOURCE_DIR}/library_consumer ${CMAKE_C_COMPILER})
  set_tests_properties(library_consumer PROPERTIES LABELS install)
endif()
