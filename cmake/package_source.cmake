# quelmor-VERSION-src.tar.gz: `git archive` of the commit checked out (not of changes that are
# not committed), in one folder quelmor-VERSION/, with cmake/source-commit.txt filled in so that
# the unpacked tree builds the same version. Its tar is git's, with modes of a umask of 022
# whatever git is set to; gzip -9n stores neither name nor time, so that the bytes depend on the
# commit alone (git's own gzip differs from version to version).
find_package(Git REQUIRED)
find_program(QUELMOR_GZIP_PROGRAM gzip REQUIRED)
set(name ${PROJECT_NAME}-${QUELMOR_VERSION})
add_custom_target(quelmor_package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
  COMMAND sh -c "\"$1\" -C \"$2\" -c tar.umask=022 archive --format=tar --prefix=\"$3/\" HEAD | \"$4\" -9n >\"$5\""
          - ${GIT_EXECUTABLE} ${PROJECT_SOURCE_DIR} ${name} ${QUELMOR_GZIP_PROGRAM}
          ${CMAKE_BINARY_DIR}/packages/${name}-src.tar.gz
  VERBATIM COMMENT "The package ${name}-src.tar.gz")
