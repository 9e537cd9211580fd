# quelmor-VERSION-win32.zip / -win64.zip: one folder of that name, the program at its top, with
# the batch drop script and the example models. README.txt is written for Windows users
# (packaging/windows/README.txt) and names this folder; CHANGELOG.txt is the change log's
# Markdown, which reads as plain text; THIRD-PARTY.txt names what quelmor.exe carries.
if(NOT WIN32)
  message(FATAL_ERROR "The Windows zip comes from a Windows build (a mingw-w64 toolchain file)")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(quelmor_windows_bits 64)
  set(quelmor_windows_arch x86-64)
else()
  set(quelmor_windows_bits 32)
  set(quelmor_windows_arch i686)
endif()
quelmor_write_notices(windows ${quelmor_package_texts}/THIRD-PARTY.lf.txt ${quelmor_windows_arch})
set(quelmor_windows_texts README.txt:${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
    CHANGELOG.txt:${CMAKE_SOURCE_DIR}/CHANGELOG.md LICENSE.txt:${CMAKE_SOURCE_DIR}/LICENSE
    THIRD-PARTY.txt:${quelmor_package_texts}/THIRD-PARTY.lf.txt)
foreach(text IN LISTS quelmor_windows_texts)
  string(REPLACE ":" ";" text "${text}")
  list(GET text 0 name)
  list(GET text 1 source)
  quelmor_crlf_copy(${source} ${quelmor_package_texts}/${name})
  install(FILES ${quelmor_package_texts}/${name} DESTINATION . ${quelmor_package_files})
endforeach()
install(TARGETS quelmor RUNTIME DESTINATION . ${quelmor_package_files})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quelmor-batch.cmd DESTINATION . ${quelmor_package_files})
file(GLOB quelmor_example_models ${CMAKE_SOURCE_DIR}/examples/*.mdl)
install(FILES ${quelmor_example_models} DESTINATION examples ${quelmor_package_files})
quelmor_package_archive(${PROJECT_NAME}-${QUELMOR_VERSION}-win${quelmor_windows_bits} zip
                        INSTALL quelmor_package DEPENDS quelmor)
