# The packages' texts: Markdown made plain, the README's user part with CR LF line ends, and the
# weekday of a Debian change log's date.
# usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P package_texts_test.cmake
include(${SOURCE_DIR}/cmake/package_texts.cmake)

function(expect_plain name markdown expected)
  quelmor_markdown_to_plain("${markdown}" plain)
  if(NOT plain STREQUAL expected)
    message(SEND_ERROR "${name}: got\n[${plain}]\nexpected\n[${expected}]")
  endif()
endfunction()

expect_plain("semicolons and brackets stay"
  "a; b [x] c \\ d;\n[y\n" "a; b [x] c \\ d;\n[y\n")
expect_plain("a code block is indented, a backslash at a line end kept"
  "```sh\ncmd \\\n  -x\n\nnext\n```\n" "    cmd \\\n      -x\n\n    next\n")
expect_plain("headings are underlined"
  "# Title\n\n## Sub part\n### Deep\n" "Title\n=====\n\nSub part\n--------\nDeep\n")
expect_plain("a picture and its caption are left out"
  "Before\n\n![alt](p.png)\n\n*`x` caption\nmore.*\n\nText\n" "Before\n\nText\n")
expect_plain("an emphasis that is no caption stays"
  "*note* this\n" "*note* this\n")
expect_plain("links keep their text, and an address that says more"
  "[here](#a), [f.md](f.md), [site](https://x)\n" "here, f.md, site (https://x)\n")
expect_plain("code and strong marks are removed"
  "**B**: `c` and `d`\n" "B: c and d\n")
expect_plain("runs of blank lines become one"
  "a\n\n\n\nb\n" "a\n\nb\n")

file(WRITE ${WORK_DIR}/README.md "# quelmor\n\nUse it.\r\n\n## Development\n\nBuild it.\n")
quelmor_user_readme(${WORK_DIR}/README.md ${WORK_DIR}/README.txt)
# Compared as bytes: file(READ) of text gives no CR.
file(READ ${WORK_DIR}/README.txt bytes HEX)
string(HEX "quelmor\r\n=======\r\n\r\nUse it.\r\n" expected)
if(NOT bytes STREQUAL expected)
  message(SEND_ERROR "the README's user part: got the bytes ${bytes}")
endif()

foreach(case 2026-12-18:Fri 2000-01-01:Sat 2024-02-29:Thu 1999-03-01:Mon 2026-01-05:Mon
             2100-03-01:Mon)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+):(.*)$" parts ${case})
  set(expected ${CMAKE_MATCH_4})
  quelmor_weekday(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} weekday)
  if(NOT weekday STREQUAL expected)
    message(SEND_ERROR "the weekday of ${case}: got ${weekday}")
  endif()
endforeach()
