# What a user takes home: the files of `cmake --install`, and the package of the build's kind,
# QUELMOR_PACKAGE (the package presets of CMakePresets.json set it; tools/release runs them all
# and checks what they make):
#   deb      quelmor_VERSION_amd64.deb, by CPack (`cpack`; the default of a Linux build)
#   static   quelmor-VERSION-linux-x86_64.tar.gz, the tree of `cmake --install` with its notices
#   windows  quelmor-VERSION-win32.zip or -win64.zip (the default of a Windows build)
#   web      quelmor-web-VERSION.zip, the browser page (tools/build-web)
#   source   quelmor-VERSION-src.tar.gz, `git archive` of the commit
# All but the Debian package are made by the target quelmor_package into packages/ of the build
# folder, with fixed modes, sorted entries and SOURCE_DATE_EPOCH's time (packaging/make_archive.py,
# gzip -9n), so that the same source gives the same bytes whatever the umask, the file system or
# the user. The version is QUELMOR_VERSION (cmake/version.cmake).
#
# `cmake --install` puts the converter in bin/, its manual page in share/man/man1/, the README,
# the change log and the licence in share/doc/quelmor/ and the shell completions where bash,
# zsh and fish look for them. What goes into a package is installed as the component
# quelmor_package, which a plain `cmake --install` leaves out.

if(WIN32)
  set(quelmor_default_package windows)
else()
  set(quelmor_default_package deb)
endif()
set(QUELMOR_PACKAGE ${quelmor_default_package}
    CACHE STRING "The package that this build makes: deb, static, windows, web or source")
set_property(CACHE QUELMOR_PACKAGE PROPERTY STRINGS deb static windows web source)
# Directories are made rwxr-xr-x whatever the umask (files are rw-r--r-- or rwxr-xr-x anyway).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(quelmor_package_files COMPONENT quelmor_package EXCLUDE_FROM_ALL)
set(quelmor_package_texts ${CMAKE_BINARY_DIR}/package)
set(quelmor_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# Who distributes the packages, and where users find the project: packagers set both (as cache
# variables, or in the environment of the first configuring, as tools/release passes them). Until
# then the contact is an address under .invalid, the name reserved for addresses that reach no
# one (RFC 2606), and there is no home page, whose field is then left out.
set(quelmor_contact "quelmor developers <dev@quelmor.invalid>")
if(DEFINED ENV{QUELMOR_PACKAGE_CONTACT} AND NOT "$ENV{QUELMOR_PACKAGE_CONTACT}" STREQUAL "")
  set(quelmor_contact "$ENV{QUELMOR_PACKAGE_CONTACT}")
endif()
set(QUELMOR_PACKAGE_CONTACT "${quelmor_contact}" CACHE STRING "Name and mail address of the packages' maintainer (Debian's Maintainer field)")
set(QUELMOR_HOMEPAGE "$ENV{QUELMOR_HOMEPAGE}" CACHE STRING "The project's home page (Debian's Homepage field); empty: none")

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

# The shell completions, written at build time from the table of options
# (src/cli/make_completions.cc), so that they cannot drift from the options. A cross build makes
# none: its users' shells are not these.
set(quelmor_completions ${CMAKE_BINARY_DIR}/completions)
if(NOT CMAKE_CROSSCOMPILING)
  foreach(component IN ITEMS ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} quelmor_package)
    if(component STREQUAL quelmor_package)
      set(files ${quelmor_package_files})
    else()
      set(files COMPONENT ${component})
    endif()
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
set(CPACK_PACKAGE_VERSION ${QUELMOR_VERSION})
set(CPACK_PACKAGE_VENDOR "the quelmor developers")
set(CPACK_PACKAGE_CONTACT "${QUELMOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL quelmor_package)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# cpack's own time stamps: the commit's, unless SOURCE_DATE_EPOCH is set when it runs.
file(WRITE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} $ENV{SOURCE_DATE_EPOCH})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/package_archive.cmake)
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/package_${QUELMOR_PACKAGE}.cmake)
  message(FATAL_ERROR "QUELMOR_PACKAGE is ${QUELMOR_PACKAGE}: none of deb, static, windows, web, source")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package_${QUELMOR_PACKAGE}.cmake)
include(CPack)
