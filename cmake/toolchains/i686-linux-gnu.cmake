# Build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu, on the x87
# backend.  The x86-64 host runs the programs natively through the cross
# packages' dynamic loader; an emulator would not deliver the unit's
# exceptions as the kernel does.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
# Where Debian multiarch puts the i386 packages (libarchive and its readers
# for archives, see cmake/archives.cmake).
set(GPSUM_DEBIAN_MULTIARCH i386-linux-gnu)
