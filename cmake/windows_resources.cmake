# The version resource and the manifest of quelmor.exe (packaging/windows/): file and product
# version from project(), the description, the copyright line of LICENSE; the manifest asks for
# the rights of the caller (asInvoker), long paths and UTF-8 as the ANSI code page. Compiled by
# the toolchain's windres and linked into the executable. Included where quelmor is declared.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE quelmor_copyright_line REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
if(NOT quelmor_copyright_line MATCHES "^Copyright \\(c\\) ([0-9]+) (.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
set(quelmor_copyright_year ${CMAKE_MATCH_1})
set(quelmor_copyright_holder ${CMAKE_MATCH_2})
set(quelmor_resources ${CMAKE_BINARY_DIR}/windows)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quelmor.manifest.in
               ${quelmor_resources}/quelmor.manifest @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quelmor.rc.in
               ${quelmor_resources}/quelmor.rc @ONLY)
target_sources(quelmor PRIVATE ${quelmor_resources}/quelmor.rc)
# windres reads the manifest when it compiles the resource script.
set_property(SOURCE ${quelmor_resources}/quelmor.rc APPEND PROPERTY OBJECT_DEPENDS
             ${quelmor_resources}/quelmor.manifest)
