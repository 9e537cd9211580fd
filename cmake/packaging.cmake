# The packages a user takes home, made by CPack (`cpack` in a build directory; tools/release
# makes and checks them all). A Windows build gives the zip of its architecture, a Linux build
# the Debian package and, beside it, the configuration of the browser page's zip. The version
# and the names come from project().
#
# What goes into a package is installed as the component quelmor_package, left out of a plain
# `cmake --install`, which keeps its own layout (bin/, share/man/man1/quelmor.1).

set(quelmor_package_files COMPONENT quelmor_package EXCLUDE_FROM_ALL)
set(quelmor_package_texts ${CMAKE_BINARY_DIR}/package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/packaging/THIRD-PARTY-windows.txt)

include(${CMAKE_CURRENT_LIST_DIR}/package_texts.cmake)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the quelmor developers")
# The maintainer's address that the Debian package and its change log carry.
set(QUELMOR_PACKAGE_CONTACT "the quelmor developers <dev@quelmor.example.org>"
    CACHE STRING "Name and mail address of the packages' maintainer")
set(CPACK_PACKAGE_CONTACT "${QUELMOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL quelmor_package)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)

if(WIN32)
  # quelmor-VERSION-win32.zip / -win64.zip: one folder of that name, the program at its top.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(quelmor_windows_bits 64)
  else()
    set(quelmor_windows_bits 32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win${quelmor_windows_bits})
  quelmor_user_readme(${CMAKE_SOURCE_DIR}/README.md ${quelmor_package_texts}/README.txt)
  quelmor_plain_text(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${quelmor_package_texts}/CHANGELOG.txt)
  quelmor_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${quelmor_package_texts}/LICENSE.txt)
  quelmor_crlf_copy(${CMAKE_SOURCE_DIR}/packaging/THIRD-PARTY-windows.txt
                    ${quelmor_package_texts}/THIRD-PARTY.txt)
  install(TARGETS quelmor RUNTIME DESTINATION . ${quelmor_package_files})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quelmor-batch.cmd DESTINATION . ${quelmor_package_files})
  install(FILES ${quelmor_package_texts}/README.txt ${quelmor_package_texts}/LICENSE.txt
                ${quelmor_package_texts}/CHANGELOG.txt ${quelmor_package_texts}/THIRD-PARTY.txt
          DESTINATION . ${quelmor_package_files})
  file(GLOB quelmor_example_models ${CMAKE_SOURCE_DIR}/examples/*.mdl)
  install(FILES ${quelmor_example_models} DESTINATION examples ${quelmor_package_files})
else()
  # quelmor_VERSION_amd64.deb, laid out as Debian's policy asks: the manual page compressed
  # with gzip -9n, the copyright file in Debian's machine-readable form, the change log of a
  # native package, Depends found by dpkg-shlibdeps.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "quelmor reads one binary 3D model file in the MDL format, a stream of records
that each begin with a 16-bit opcode, and writes the object's edges and faces
as an ASCII DXF drawing of LINE, 3DFACE and closed 3D POLYLINE entities, which
CAD and 3D programs open. Beside the drawing it writes a trace log with a line
for every record it decoded, and it lists on standard output every position of
the model file where it recognises no record.")
  find_program(QUELMOR_GZIP gzip)
  if(QUELMOR_GZIP)
    quelmor_gzip(${CMAKE_BINARY_DIR}/man/quelmor.1 ${quelmor_package_texts}/quelmor.1.gz)
    quelmor_debian_changelog(${CMAKE_SOURCE_DIR}/CHANGELOG.md "${CPACK_PACKAGE_CONTACT}"
                             ${quelmor_package_texts}/changelog)
    quelmor_gzip(${quelmor_package_texts}/changelog ${quelmor_package_texts}/changelog.gz)
    quelmor_debian_copyright(${CMAKE_SOURCE_DIR}/LICENSE ${quelmor_package_texts}/copyright)
    install(TARGETS quelmor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${quelmor_package_files})
    install(FILES ${quelmor_package_texts}/quelmor.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${quelmor_package_files})
    install(FILES ${quelmor_package_texts}/copyright ${quelmor_package_texts}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME} ${quelmor_package_files})
  endif()

  # The browser page's zip, quelmor-web-VERSION.zip, of web/dist/ as tools/build-web leaves it,
  # with the licence beside it: cpack --config CPackWebConfig.cmake.
  quelmor_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${quelmor_package_texts}/web/LICENSE.txt)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackWebConfig.cmake.in
                 ${CMAKE_BINARY_DIR}/CPackWebConfig.cmake @ONLY)
endif()

include(CPack)

if(QUELMOR_BUILD_TESTS)
  add_test(NAME package.texts_made_plain
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -DWORK_DIR=${CMAKE_BINARY_DIR}/package-texts-test
                   -P ${CMAKE_SOURCE_DIR}/tests/packaging/package_texts_test.cmake)
endif()
