# What the two mingw-w64 toolchain files share; each sets CMAKE_SYSTEM_PROCESSOR and
# QUELMOR_MINGW_PREFIX first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: its libstdc++ has std::thread and std::mutex (the win32 one of
# this compiler version has neither), which the batch mode runs its jobs on; linked statically
# like the rest of the runtime.
set(CMAKE_C_COMPILER ${QUELMOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELMOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELMOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUELMOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: the compiler's runtime libraries are linked in, so it needs no DLL
# besides those that come with Windows. No link time in the PE header, so that one source gives
# one executable, byte for byte.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
