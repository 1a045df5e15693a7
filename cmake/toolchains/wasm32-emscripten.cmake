# gpsum.js, the command for node, with Debian's emscripten: wasm32 has no
# x87 unit, so it computes with the software arithmetic; the host's files
# through node (NODERAWFS).  The tests run under node.
set(CMAKE_CROSSCOMPILING_EMULATOR node)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# emscripten's optimiser is a node program whose modules (acorn) Debian
# keeps under /usr/share/nodejs, where the node on PATH may not look.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# Every program is one .js file holding its module, compiled at start-up:
# emscripten 3.1.6 fetches a separate .wasm with fetch(), which node 18 and
# later refuse on a file path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sNODERAWFS=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
