# The version that the build carries (QUELMOR_VERSION: --version, the manual page, the packages'
# names and fields, the page), from the number in project(), the one place it is written down,
# and from what the source says of itself:
#   X.Y.Z                 on a commit tagged vX.Y.Z whose CHANGELOG.md's top section is X.Y.Z
#   X.Y.Z-dev.N+gHASH     anywhere else: N commits after the newest tag v*, at commit HASH
#   X.Y.Z-dev+gHASH       at commit HASH where no tag is reachable (a clone without tags, or a
#                         shallow one)
#   X.Y.Z-dev             where nothing tells the commit (neither git nor an archive's record)
# X.Y.Z is project()'s number; the -dev forms come before it in Semantic Versioning's order.
# QUELMOR_VERSION_NOTE says in a sentence which case holds, and QUELMOR_SOURCE_EPOCH is the
# commit's time, the packages' default SOURCE_DATE_EPOCH. Both and the version are written to
# version.txt, version-note.txt and source-epoch.txt in the build folder, where tools read them.
#
# In a git checkout the commit is asked of git; in an unpacked source archive (no .git) it is read
# from cmake/source-commit.txt, which `git archive` fills in (export-subst in .gitattributes)
# with the same facts as git gives here: so the archive builds the version its commit had.

set(quelmor_changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${quelmor_changelog} quelmor_top_section REGEX "^## \\[[^]]+\\]" LIMIT_COUNT 1)
string(REGEX REPLACE "^## \\[([^]]+)\\].*" "\\1" quelmor_top_section "${quelmor_top_section}")

find_package(Git QUIET)
set(quelmor_commit "")
set(quelmor_describe "")
set(QUELMOR_SOURCE_EPOCH "")
set(quelmor_toplevel "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE quelmor_toplevel
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
endif()
# The root of a checkout of its own, not a folder inside some other checkout.
if(quelmor_toplevel AND quelmor_toplevel STREQUAL PROJECT_SOURCE_DIR)
  function(quelmor_git out)
    execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  quelmor_git(quelmor_commit rev-parse HEAD)
  quelmor_git(QUELMOR_SOURCE_EPOCH log -1 --format=%ct HEAD)
  quelmor_git(quelmor_describe describe --match "v[0-9]*" --abbrev=12 HEAD)
  # A new commit or tag configures the build again, so that its version is never stale.
  foreach(ref IN ITEMS HEAD packed-refs refs/tags)
    quelmor_git(path rev-parse --path-format=absolute --git-path ${ref})
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    endif()
  endforeach()
  quelmor_git(branch symbolic-ref -q HEAD)
  if(branch)
    quelmor_git(path rev-parse --path-format=absolute --git-path ${branch})
    if(EXISTS "${path}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    endif()
  endif()
  set(quelmor_where "git")
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/source-commit.txt record REGEX "^[a-z]+: ")
  foreach(line IN LISTS record)
    if(line MATCHES "\\$Format:")
      continue()  # not filled in: this tree was not made by git archive
    elseif(line MATCHES "^commit: ([0-9a-f]+)$")
      set(quelmor_commit ${CMAKE_MATCH_1})
    elseif(line MATCHES "^time: ([0-9]+)$")
      set(QUELMOR_SOURCE_EPOCH ${CMAKE_MATCH_1})
    elseif(line MATCHES "^describe: (.*)$")
      set(quelmor_describe "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(quelmor_where "cmake/source-commit.txt, the source archive's record,")
endif()

set(release v${PROJECT_VERSION})
string(SUBSTRING "${quelmor_commit}" 0 12 hash)
if(NOT quelmor_commit)
  set(QUELMOR_VERSION ${PROJECT_VERSION}-dev)
  set(QUELMOR_VERSION_NOTE "not a release: neither git nor cmake/source-commit.txt names the commit")
elseif(quelmor_describe STREQUAL release AND quelmor_top_section STREQUAL PROJECT_VERSION)
  set(QUELMOR_VERSION ${PROJECT_VERSION})
  set(QUELMOR_VERSION_NOTE "the release ${PROJECT_VERSION}: commit ${hash} is tagged ${release} and \
CHANGELOG.md's top section is ${PROJECT_VERSION}")
elseif(quelmor_describe STREQUAL release)
  set(QUELMOR_VERSION ${PROJECT_VERSION}-dev.0+g${hash})
  set(QUELMOR_VERSION_NOTE "not a release: commit ${hash} is tagged ${release}, but CHANGELOG.md's \
top section is [${quelmor_top_section}], not [${PROJECT_VERSION}]")
elseif(quelmor_describe MATCHES "^(v.+)-([0-9]+)-g[0-9a-f]+$")
  set(QUELMOR_VERSION ${PROJECT_VERSION}-dev.${CMAKE_MATCH_2}+g${hash})
  set(QUELMOR_VERSION_NOTE "not a release: commit ${hash} is ${CMAKE_MATCH_2} commit(s) after the \
tag ${CMAKE_MATCH_1}; a release is a commit tagged ${release}")
  if(CMAKE_MATCH_1 STREQUAL release)
    string(APPEND QUELMOR_VERSION_NOTE ", and project() still names the released ${PROJECT_VERSION}: \
give it the next version")
  endif()
elseif(quelmor_describe)
  set(QUELMOR_VERSION ${PROJECT_VERSION}-dev.0+g${hash})
  set(QUELMOR_VERSION_NOTE "not a release: commit ${hash} is tagged ${quelmor_describe}, while \
project() says ${PROJECT_VERSION}")
else()
  set(QUELMOR_VERSION ${PROJECT_VERSION}-dev+g${hash})
  set(QUELMOR_VERSION_NOTE "not a release: no tag v* is reachable from commit ${hash} (as \
${quelmor_where} tells); a release is a commit tagged ${release}")
endif()
# Debian's order puts a ~ before anything, also the end: 1.1.0~dev.3+g... comes before 1.1.0.
string(REPLACE "-dev" "~dev" QUELMOR_DEBIAN_VERSION "${QUELMOR_VERSION}")
if(NOT QUELMOR_SOURCE_EPOCH)
  string(TIMESTAMP QUELMOR_SOURCE_EPOCH "%s" UTC)
endif()
# The configuring's own time stamps (the manual page's and the Debian change log's date).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${QUELMOR_SOURCE_EPOCH})
endif()

file(WRITE ${CMAKE_BINARY_DIR}/version.txt "${QUELMOR_VERSION}\n")
file(WRITE ${CMAKE_BINARY_DIR}/version-note.txt "${QUELMOR_VERSION_NOTE}\n")
file(WRITE ${CMAKE_BINARY_DIR}/source-epoch.txt "$ENV{SOURCE_DATE_EPOCH}\n")
message(STATUS "quelmor ${QUELMOR_VERSION}: ${QUELMOR_VERSION_NOTE}")
