# What a user takes home: the files of `cmake --install`, and the packages made by CPack
# (`cpack` in a build directory; tools/release makes and checks them all). A Windows build gives
# the zip of its architecture, a Linux build the Debian package and, beside it, the configuration
# of the browser page's zip. The version and the names come from project().
#
# `cmake --install` puts the converter in bin/, its manual page in share/man/man1/, the README,
# the change log and the licence in share/doc/quelmor/ and the shell completions where bash,
# zsh and fish look for them. What goes into a package is installed as the component
# quelmor_package, which a plain `cmake --install` leaves out.

set(quelmor_package_files COMPONENT quelmor_package EXCLUDE_FROM_ALL)
set(quelmor_package_texts ${CMAKE_BINARY_DIR}/package)
set(quelmor_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# Who distributes the packages, and where users find the project: packagers set both. Until
# then the contact is an address under .invalid, the name reserved for addresses that reach no
# one (RFC 2606), and there is no home page, whose field is then left out.
set(QUELMOR_PACKAGE_CONTACT "quelmor developers <dev@quelmor.invalid>"
    CACHE STRING "Name and mail address of the packages' maintainer (Debian's Maintainer field)")
set(QUELMOR_HOMEPAGE "" CACHE STRING "The project's home page (Debian's Homepage field); empty: none")

# gzip -9n, as Debian compresses manual pages and change logs: no name and no time stored, so
# the same text always gives the same bytes.
find_program(QUELMOR_GZIP gzip)
function(quelmor_gzip in_file out_file)
  get_filename_component(dir ${out_file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${QUELMOR_GZIP} -9n -c ${in_file} OUTPUT_FILE ${out_file}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${in_file} failed")
  endif()
endfunction()

# A text file with CR LF line ends, for Windows users (the source may hold either).
function(quelmor_crlf_copy in_file out_file)
  configure_file(${in_file} ${out_file} @ONLY NEWLINE_STYLE CRLF)
endfunction()

# --- cmake --install -------------------------------------------------------------------------

# The manual page carries the version of project(), the only place it is written down, and the
# release date: the day of SOURCE_DATE_EPOCH when it is set (tools/release sets it to the
# commit's time), else the day of configuring.
string(TIMESTAMP QUELMOR_RELEASE_DATE "%Y-%m-%d" UTC)
if(QUELMOR_HOMEPAGE)
  set(quelmor_man_homepage "\n.PP\nThe project's home page is\n.UR ${QUELMOR_HOMEPAGE}\n.UE .")
endif()
configure_file(${CMAKE_SOURCE_DIR}/man/quelmor.1.in ${CMAKE_BINARY_DIR}/man/quelmor.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/man/quelmor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
              ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${quelmor_doc_dir})

# The shell completions, written from the built converter's own --help when it is installed
# (packaging/completions/make_completions.sh), so that they cannot drift from its options. A
# cross build cannot run its converter, and its users' shells are not these.
set(quelmor_completions ${CMAKE_BINARY_DIR}/completions)
set(quelmor_make_completions ${CMAKE_SOURCE_DIR}/packaging/completions/make_completions.sh)
if(NOT CMAKE_CROSSCOMPILING)
  foreach(component IN ITEMS ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} quelmor_package)
    if(component STREQUAL quelmor_package)
      set(files ${quelmor_package_files})
    else()
      set(files COMPONENT ${component})
    endif()
    install(CODE "execute_process(COMMAND sh \"${quelmor_make_completions}\"
                  \"$<TARGET_FILE:quelmor>\" \"${quelmor_completions}\" COMMAND_ERROR_IS_FATAL ANY)"
            ${files})
    install(FILES ${quelmor_completions}/quelmor
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions ${files})
    install(FILES ${quelmor_completions}/_quelmor
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions ${files})
    install(FILES ${quelmor_completions}/quelmor.fish
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d ${files})
  endforeach()
endif()

# --- The packages ----------------------------------------------------------------------------

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the quelmor developers")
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
  # README.txt is written for Windows users (packaging/windows/README.txt); CHANGELOG.txt is the
  # change log's Markdown, which reads as plain text.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(quelmor_windows_bits 64)
  else()
    set(quelmor_windows_bits 32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win${quelmor_windows_bits})
  set(quelmor_windows_texts README.txt:packaging/windows/README.txt CHANGELOG.txt:CHANGELOG.md
      LICENSE.txt:LICENSE THIRD-PARTY.txt:packaging/windows/THIRD-PARTY.txt)
  foreach(text IN LISTS quelmor_windows_texts)
    string(REPLACE ":" ";" text "${text}")
    list(GET text 0 name)
    list(GET text 1 source)
    quelmor_crlf_copy(${CMAKE_SOURCE_DIR}/${source} ${quelmor_package_texts}/${name})
    install(FILES ${quelmor_package_texts}/${name} DESTINATION . ${quelmor_package_files})
  endforeach()
  install(TARGETS quelmor RUNTIME DESTINATION . ${quelmor_package_files})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quelmor-batch.cmd DESTINATION . ${quelmor_package_files})
  file(GLOB quelmor_example_models ${CMAKE_SOURCE_DIR}/examples/*.mdl)
  install(FILES ${quelmor_example_models} DESTINATION examples ${quelmor_package_files})
else()
  # quelmor_VERSION_amd64.deb, laid out as Debian's policy asks: the manual page compressed
  # with gzip -9n, the copyright file in Debian's machine-readable form, the upstream change log
  # as changelog.gz and the package's own as changelog.Debian.gz, the README beside them,
  # Depends found by dpkg-shlibdeps, the binary stripped as dh_strip strips it.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(QUELMOR_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUELMOR_HOMEPAGE}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "quelmor reads one binary 3D model file in the MDL format, a stream of records
that each begin with a 16-bit opcode, and writes the object's edges and faces
as an ASCII DXF drawing of LINE, 3DFACE and closed 3D POLYLINE entities, which
CAD and 3D programs open. Beside the drawing it writes a trace log with a line
for every record it decoded, and it lists on standard output every position of
the model file where it recognises no record.")
  if(QUELMOR_GZIP)
    quelmor_gzip(${CMAKE_BINARY_DIR}/man/quelmor.1 ${quelmor_package_texts}/quelmor.1.gz)
    quelmor_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${quelmor_package_texts}/changelog.gz)
    # The package's own change log: one entry, dated when the release was made.
    string(TIMESTAMP quelmor_debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE ${quelmor_package_texts}/changelog.Debian
         "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Upstream release ${PROJECT_VERSION}, packaged with CPack. Its changes are in\n"
         "    changelog.gz beside this file.\n\n"
         " -- ${QUELMOR_PACKAGE_CONTACT}  ${quelmor_debian_date}\n")
    quelmor_gzip(${quelmor_package_texts}/changelog.Debian
                 ${quelmor_package_texts}/changelog.Debian.gz)
    # Debian's machine-readable copyright file, from LICENSE: its copyright line and its terms.
    file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
    if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*)$")
      message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
    endif()
    set(holder "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\n+$" "" terms "${CMAKE_MATCH_2}")
    string(REPLACE "\n\n" "\n.\n" terms "${terms}")
    string(REPLACE "\n" "\n " terms "${terms}")
    file(WRITE ${quelmor_package_texts}/copyright
         "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
         "Upstream-Name: ${PROJECT_NAME}\n"
         "Upstream-Contact: ${QUELMOR_PACKAGE_CONTACT}\n\n"
         "Files: *\n"
         "Copyright: ${holder}\n"
         "License: Expat\n"
         " ${terms}\n")
    install(TARGETS quelmor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${quelmor_package_files})
    # CPack strips the binary; Debian also drops the compiler's notes that nothing reads.
    install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                  --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quelmor\"
                  COMMAND_ERROR_IS_FATAL ANY)" ${quelmor_package_files})
    install(FILES ${quelmor_package_texts}/quelmor.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${quelmor_package_files})
    # Fortified, a call becomes a checked __*_chk call only where the compiler knows the size of
    # its destination. lintian's hardening-no-fortify-functions fires for a binary built with
    # _FORTIFY_SOURCE that calls a function with a checked variant (lintian's own list) and no
    # checked one; only then does the package carry the override that says so
    # (packaging/debian/lintian-overrides). Which functions the binary calls moves with the code,
    # so this is decided on the installed binary, by lintian's rule.
    if(CMAKE_CXX_FLAGS MATCHES "-D_FORTIFY_SOURCE=[1-9]")
      install(CODE "execute_process(COMMAND ${CMAKE_NM} -D --undefined-only
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quelmor\"
                    OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
                    set(unchecked FALSE)
                    set(list /usr/share/lintian/data/binaries/hardened-functions)
                    if(EXISTS \${list})
                      file(STRINGS \${list} functions REGEX \"^[a-z_0-9]+\$\")
                      foreach(function IN LISTS functions)
                        if(imports MATCHES \" U \${function}@\")
                          set(unchecked TRUE)
                        endif()
                      endforeach()
                    endif()
                    if(unchecked AND NOT imports MATCHES \"__[a-z0-9_]+_chk@\")
                      file(INSTALL ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
                           DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides\"
                           RENAME quelmor)
                    endif()" ${quelmor_package_files})
    endif()
    install(FILES ${quelmor_package_texts}/copyright ${quelmor_package_texts}/changelog.gz
                  ${quelmor_package_texts}/changelog.Debian.gz ${CMAKE_SOURCE_DIR}/README.md
            DESTINATION ${quelmor_doc_dir} ${quelmor_package_files})
  endif()

  # The browser page's zip, quelmor-web-VERSION.zip, of web/dist/ as tools/build-web leaves it
  # (its THIRD-PARTY.txt among it), with the licence beside it: cpack --config
  # CPackWebConfig.cmake.
  quelmor_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${quelmor_package_texts}/web/LICENSE.txt)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackWebConfig.cmake.in
                 ${CMAKE_BINARY_DIR}/CPackWebConfig.cmake @ONLY)
endif()

include(CPack)
