# quelmor_VERSION_amd64.deb (VERSION in Debian's spelling, ~dev for -dev), laid out as Debian's
# policy asks: the manual page compressed with gzip -9n, the copyright file in Debian's machine-readable form, the upstream change log
# as changelog.gz and the package's own as changelog.Debian.gz, the README beside them,
# Depends found by dpkg-shlibdeps, the binary stripped as dh_strip strips it.
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_VERSION ${QUELMOR_DEBIAN_VERSION})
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
# Debian's machine-readable copyright file, from LICENSE: its copyright line and its terms; its
# Comment holds the notices of what the binary carries besides (cmake/notices.cmake).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
quelmor_write_notices(deb ${quelmor_package_texts}/THIRD-PARTY.txt)
file(READ ${quelmor_package_texts}/THIRD-PARTY.txt notices)
string(REGEX REPLACE "\n+$" "" notices "${notices}")
string(REGEX REPLACE "\n\n+" "\n.\n" notices "${notices}")
string(REPLACE "\n" "\n " notices "${notices}")
file(WRITE ${quelmor_package_texts}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "Upstream-Contact: ${QUELMOR_PACKAGE_CONTACT}\n"
     "Comment: ${notices}\n\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     " ${terms}\n")
install(TARGETS quelmor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${quelmor_package_files})
# CPack strips the binary; Debian also drops the compiler's notes that nothing reads.
install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
              --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quelmor\"
              COMMAND_ERROR_IS_FATAL ANY)" ${quelmor_package_files})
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
install(FILES ${quelmor_package_texts}/copyright ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${quelmor_doc_dir} ${quelmor_package_files})
# The compressed texts, with gzip -9n as Debian compresses them; without gzip the package holds the
# converter and its notices all the same, and lintian tells what it lacks.
if(QUELMOR_GZIP)
  quelmor_gzip(${CMAKE_BINARY_DIR}/man/quelmor.1 ${quelmor_package_texts}/quelmor.1.gz)
  quelmor_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${quelmor_package_texts}/changelog.gz)
  # The package's own change log: one entry, dated when the release was made.
  string(TIMESTAMP quelmor_debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${quelmor_package_texts}/changelog.Debian
       "${PROJECT_NAME} (${QUELMOR_DEBIAN_VERSION}) unstable; urgency=medium\n\n"
       "  * Upstream release ${QUELMOR_VERSION}, packaged with CPack.\n"
       "  * Its changes are in changelog.gz beside this file.\n\n"
       " -- ${QUELMOR_PACKAGE_CONTACT}  ${quelmor_debian_date}\n")
  quelmor_gzip(${quelmor_package_texts}/changelog.Debian
               ${quelmor_package_texts}/changelog.Debian.gz)
  install(FILES ${quelmor_package_texts}/quelmor.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${quelmor_package_files})
  install(FILES ${quelmor_package_texts}/changelog.gz ${quelmor_package_texts}/changelog.Debian.gz
          DESTINATION ${quelmor_doc_dir} ${quelmor_package_files})
else()
  message(WARNING "No gzip: the Debian package lacks its manual page and change logs")
endif()
# The .deb as dpkg-deb would write it in two points that CPack takes from the machine: the
# members' modes, and the installed size (packaging/deb_normalise.py).
find_program(QUELMOR_PYTHON python3 HINTS /usr/bin)
file(WRITE ${CMAKE_BINARY_DIR}/deb_normalise.cmake
     "execute_process(COMMAND \"${QUELMOR_PYTHON}\" \"${CMAKE_SOURCE_DIR}/packaging/deb_normalise.py\"
                      \${CPACK_PACKAGE_FILES} COMMAND_ERROR_IS_FATAL ANY)\n")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/deb_normalise.cmake)
