# quelmor_package_archive(NAME FORMAT [INSTALL COMPONENT...] [PREPARE COMMAND...]
#                         [DEPENDS TARGET...]): the target quelmor_package, which makes
# packages/NAME.FORMAT (zip or tar.gz) of the folder NAME/ in stage/: what `cmake --install`
# puts there for each COMPONENT (stripped), after the PREPARE commands (which may fill it too).
# packaging/make_archive.py writes the archive: entries sorted by name, rwxr-xr-x or rw-r--r--,
# owned by 0:0, all of the time SOURCE_DATE_EPOCH, so that only the files' bytes count.
find_program(QUELMOR_PYTHON python3 HINTS /usr/bin)
set(quelmor_stage ${CMAKE_BINARY_DIR}/stage)
set(quelmor_packages ${CMAKE_BINARY_DIR}/packages)

function(quelmor_package_archive name format)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "INSTALL;PREPARE;DEPENDS")
  if(NOT QUELMOR_PYTHON)
    message(FATAL_ERROR "The package ${name}.${format} needs python3 (packaging/make_archive.py)")
  endif()
  set(epoch $ENV{SOURCE_DATE_EPOCH})
  set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${quelmor_stage}
               COMMAND ${CMAKE_COMMAND} -E make_directory ${quelmor_stage}/${name} ${quelmor_packages})
  if(arg_PREPARE)
    list(APPEND commands COMMAND ${arg_PREPARE})
  endif()
  foreach(component IN LISTS arg_INSTALL)
    # strip writes SOURCE_DATE_EPOCH into a Windows executable's header, not the time of day.
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
         ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --strip --component ${component}
         --prefix ${quelmor_stage}/${name})
  endforeach()
  list(APPEND commands COMMAND ${QUELMOR_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_archive.py
       ${format} ${quelmor_packages}/${name}.${format} ${quelmor_stage} ${name} ${epoch})
  add_custom_target(quelmor_package ${commands} VERBATIM
                    COMMENT "The package ${name}.${format}")
  if(arg_DEPENDS)
    add_dependencies(quelmor_package ${arg_DEPENDS})
  endif()
endfunction()
