# quelmor-web-VERSION.zip: the browser page as tools/build-web builds it into web/dist/ (without
# source maps), in one folder of that name, with a short README.txt, the licence and
# THIRD-PARTY.txt: the components of the list (the emscripten runtime, its C and C++ libraries),
# then, numbered on under the same title, the npm packages that the bundle holds
# (web/third_party_notices.mjs, after build-web's npm ci).
set(name ${PROJECT_NAME}-web-${QUELMOR_VERSION})
quelmor_write_notices(web ${quelmor_package_texts}/web/THIRD-PARTY.components.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/README.txt.in ${quelmor_package_texts}/web/README.txt
               @ONLY NEWLINE_STYLE CRLF)
quelmor_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${quelmor_package_texts}/web/LICENSE.txt)
set(page ${quelmor_stage}/${name})
quelmor_package_archive(${name} zip PREPARE
  ${CMAKE_COMMAND} -E env QUELMOR_WEB_SOURCEMAP=0 bash ${CMAKE_SOURCE_DIR}/tools/build-web
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/web/dist ${page}
  COMMAND ${CMAKE_COMMAND} -E copy ${quelmor_package_texts}/web/README.txt
          ${quelmor_package_texts}/web/LICENSE.txt ${page}
  COMMAND sh -c "cp \"$1\" \"$3\" && cd \"$2\" && node third_party_notices.mjs --after \"$4\" >>\"$3\""
          - ${quelmor_package_texts}/web/THIRD-PARTY.components.txt ${CMAKE_SOURCE_DIR}/web
          ${page}/THIRD-PARTY.txt ${quelmor_notice_sections})
