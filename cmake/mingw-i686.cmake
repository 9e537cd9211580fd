# Cross-compiles the Windows console executable with Debian's mingw-w64 (i686):
#   cmake -S . -B build-win-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
#     -DQUELMOR_BUILD_TESTS=OFF
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUELMOR_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
