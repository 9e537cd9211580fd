# quelmor-VERSION-linux-x86_64.tar.gz: the statically linked converter (the package-static preset
# links with -static) in the tree of `cmake --install`, in one folder of that name; beside the
# documents in share/doc/quelmor/, the example models and THIRD-PARTY.txt, which names the C and
# C++ libraries linked into it and what their licences ask of that.
quelmor_write_notices(static ${quelmor_package_texts}/THIRD-PARTY.txt)
install(FILES ${quelmor_package_texts}/THIRD-PARTY.txt DESTINATION ${quelmor_doc_dir}
        ${quelmor_package_files})
file(GLOB quelmor_example_models ${CMAKE_SOURCE_DIR}/examples/*.mdl)
install(FILES ${quelmor_example_models} DESTINATION ${quelmor_doc_dir}/examples
        ${quelmor_package_files})
quelmor_package_archive(${PROJECT_NAME}-${QUELMOR_VERSION}-linux-x86_64 tar.gz
                        INSTALL ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} quelmor_package
                        DEPENDS quelmor)
