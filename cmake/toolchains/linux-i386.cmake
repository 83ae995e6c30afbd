# The i386 layout build on an x86-64 Linux machine (Debian's g++-multilib):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-i386.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# Debian's name for the architecture: the multiarch libdir lib/i386-linux-gnu
# of the install and the packages, beside the x86-64 ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
