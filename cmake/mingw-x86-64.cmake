# Cross-compiles the Windows console executable with Debian's mingw-w64 (x86_64):
#   cmake -S . -B build-win-x86-64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86-64.cmake \
#     -DQUELMOR_BUILD_TESTS=OFF
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUELMOR_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
