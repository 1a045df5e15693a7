# The end-to-end runners of a wasm32 build start gpsum.js under node as
# processes, which a program under node cannot do: they are built for the
# build host, from the same sources, in a host build of their own.  The
# host's gpsum there gives the page's test its expected bytes.
include(ExternalProject)
set(gpsum_host_runners_dir ${CMAKE_BINARY_DIR}/host-runners)
set(gpsum_host_end_to_end ${gpsum_host_runners_dir}/tests/end_to_end_tests)
set(gpsum_host_cli ${gpsum_host_runners_dir}/tests/cli_tests)
set(gpsum_host_gpsum ${gpsum_host_runners_dir}/gpsum)
ExternalProject_Add(host_runners
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${gpsum_host_runners_dir}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=c++ -DCMAKE_BUILD_TYPE=Release -DGPSUM_WERROR=${GPSUM_WERROR}
    -DGPSUM_BENCH=OFF -DGPSUM_ARCHIVES=OFF -DGPSUM_STATIC=OFF -DGPSUM_HARDEN=OFF -DGPSUM_LIBRARY=OFF
    -DGPSUM_GTEST_SOURCE=${GPSUM_GTEST_SOURCE}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${gpsum_host_runners_dir} --target end_to_end_tests cli_tests gpsum
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${gpsum_host_end_to_end} ${gpsum_host_cli} ${gpsum_host_gpsum}
  USES_TERMINAL_BUILD ON)
add_test(NAME end_to_end_tests COMMAND ${gpsum_host_end_to_end})
# node's file system takes names as UTF-8 text: a folder whose name holds
# other bytes cannot be reached under it.
add_test(NAME cli_tests COMMAND ${gpsum_host_cli}
  --gtest_filter=-command_line.odd_folder_names:json_folder_names.utf8_as_it_is_other_bytes_one_escape_each:text_folder_names.*)
