# The one list of what the packages carry besides quelmor's own code, from which every package's
# notices are written (cmake/notices.cmake): each component's name, what it does in quelmor, the
# packages that carry it (deb, static, windows, web), the Debian package whose version it is on
# the build machine (ARCH is the Windows target's, x86-64 or i686), and its notice's texts:
# files of this folder, then any of the build machine's (the licence texts that Debian keeps).
quelmor_component(NAME "CLI11" DEBIAN libcli11-dev TEXTS cli11.txt
  WHAT "the batch mode's command-line parser, compiled into quelmor from its headers"
  PACKAGES deb static windows)
quelmor_component(NAME "JSON for Modern C++ (nlohmann-json)" DEBIAN nlohmann-json3-dev
  TEXTS nlohmann-json.txt
  WHAT "the batch mode's JSON report, compiled into quelmor from its headers"
  PACKAGES deb static windows)
quelmor_component(NAME "The GNU C Library (glibc)" DEBIAN libc6-dev
  TEXTS glibc.txt /usr/share/common-licenses/LGPL-2.1
  WHAT "the C library, linked into quelmor statically"
  PACKAGES static)
quelmor_component(NAME "The GCC runtime libraries (libstdc++, libgcc)" DEBIAN libstdc++-12-dev
  TEXTS gcc-runtime.txt
  WHAT "the C++ standard library and the compiler's support code, linked into quelmor statically"
  PACKAGES static)
quelmor_component(NAME "The GCC runtime libraries (libstdc++, libgcc)"
  DEBIAN g++-mingw-w64-ARCH-posix TEXTS gcc-runtime.txt
  WHAT "the C++ standard library and the compiler's support code, linked into quelmor.exe"
  PACKAGES windows)
quelmor_component(NAME "The mingw-w64 runtime" DEBIAN mingw-w64-ARCH-dev TEXTS mingw-w64-runtime.txt
  WHAT "the start-up code and the C runtime's additions, linked into quelmor.exe"
  PACKAGES windows)
quelmor_component(NAME "gdtoa, in the mingw-w64 runtime" DEBIAN mingw-w64-ARCH-dev TEXTS gdtoa.txt
  WHAT "the conversions of floating-point numbers"
  PACKAGES windows)
quelmor_component(NAME "mingw_pformat, in the mingw-w64 runtime" DEBIAN mingw-w64-ARCH-dev
  TEXTS mingw-pformat.txt
  WHAT "the formatted output of the printf functions"
  PACKAGES windows)
quelmor_component(NAME "winpthreads, the mingw-w64 POSIX threads library"
  DEBIAN mingw-w64-ARCH-dev TEXTS winpthreads.txt
  WHAT "the threads of the batch mode's parallel jobs"
  PACKAGES windows)
quelmor_component(NAME "The emscripten runtime" DEBIAN emscripten TEXTS emscripten.txt
  WHAT "the converter's JavaScript glue and system library, in the page's worker and quelmor.wasm"
  PACKAGES web)
quelmor_component(NAME "musl, as emscripten's C library" DEBIAN emscripten TEXTS musl.txt
  WHAT "the C library, compiled into quelmor.wasm"
  PACKAGES web)
quelmor_component(NAME "libc++ and libc++abi, as emscripten's C++ library" DEBIAN emscripten
  TEXTS libcxx.txt
  WHAT "the C++ standard library, compiled into quelmor.wasm"
  PACKAGES web)
