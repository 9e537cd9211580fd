# The texts that go into the packages, made from the project's own documents when the build is
# configured: plain text with CR LF line ends for Windows, Debian's copyright and change log for
# the Debian package.

# CMake's lists split at semicolons, unless a backslash escapes them, and keep bracketed
# stretches together; lines of any text are split safely once those characters are stood in
# for.
function(quelmor_text_lines text out_lines)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\\" "@quelmor_backslash@" text "${text}")
  string(REPLACE ";" "@quelmor_semicolon@" text "${text}")
  string(REPLACE "[" "@quelmor_open@" text "${text}")
  string(REPLACE "]" "@quelmor_close@" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_lines} "${lines}" PARENT_SCOPE)
endfunction()

function(quelmor_restore_text text out_text)
  string(REPLACE "@quelmor_backslash@" "\\" text "${text}")
  string(REPLACE "@quelmor_semicolon@" ";" text "${text}")
  string(REPLACE "@quelmor_open@" "[" text "${text}")
  string(REPLACE "@quelmor_close@" "]" text "${text}")
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

function(quelmor_write_crlf text out_file)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(APPEND text "\n")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out_file} "${text}")
endfunction()

function(quelmor_crlf_copy in_file out_file)
  file(READ ${in_file} text)
  quelmor_write_crlf("${text}" ${out_file})
endfunction()

# Markdown made plain: headings underlined, code blocks indented, pictures and their captions
# left out (a text file cannot show them), the marks of code, emphasis and links removed.
function(quelmor_markdown_to_plain markdown out_text)
  quelmor_text_lines("${markdown}" lines)
  set(out "")
  set(in_code FALSE)
  set(in_caption FALSE)
  set(after_picture FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^```")
      if(in_code)
        set(in_code FALSE)
      else()
        set(in_code TRUE)
      endif()
      continue()
    endif()
    if(in_code AND line STREQUAL "")
      string(APPEND out "\n")
      continue()
    elseif(in_code)
      string(APPEND out "    ${line}\n")
      continue()
    endif()
    if(line MATCHES "^!@quelmor_open@")
      set(after_picture TRUE)
      continue()
    endif()
    if(after_picture AND line STREQUAL "")
      continue()
    endif()
    if(after_picture AND line MATCHES "^\\*[^ *]")
      set(in_caption TRUE)
    endif()
    set(after_picture FALSE)
    if(in_caption)
      if(line MATCHES "\\*$")
        set(in_caption FALSE)
      endif()
      continue()
    endif()
    string(REPLACE "`" "" line "${line}")
    string(REPLACE "**" "" line "${line}")
    # A link keeps its text, and its address unless that is a place in the document or the
    # text itself.
    while(line MATCHES "@quelmor_open@([^@]*)@quelmor_close@\\(([^)]*)\\)")
      set(link "${CMAKE_MATCH_0}")
      set(shown "${CMAKE_MATCH_1}")
      set(address "${CMAKE_MATCH_2}")
      if(NOT address MATCHES "^#" AND NOT address STREQUAL shown)
        string(APPEND shown " (${address})")
      endif()
      string(REPLACE "${link}" "${shown}" line "${line}")
    endwhile()
    if(line MATCHES "^(#+) +(.*)$")
      string(LENGTH "${CMAKE_MATCH_1}" level)
      set(heading "${CMAKE_MATCH_2}")
      quelmor_restore_text("${heading}" shown)
      string(LENGTH "${shown}" width)
      if(level EQUAL 1)
        string(REPEAT "=" ${width} rule)
      elseif(level EQUAL 2)
        string(REPEAT "-" ${width} rule)
      else()
        set(rule "")
      endif()
      string(APPEND out "${heading}\n")
      if(NOT rule STREQUAL "")
        string(APPEND out "${rule}\n")
      endif()
      continue()
    endif()
    string(APPEND out "${line}\n")
  endforeach()
  string(REGEX REPLACE "\n\n\n+" "\n\n" out "${out}")
  quelmor_restore_text("${out}" out)
  set(${out_text} "${out}" PARENT_SCOPE)
endfunction()

function(quelmor_plain_text in_file out_file)
  file(READ ${in_file} markdown)
  quelmor_markdown_to_plain("${markdown}" text)
  quelmor_write_crlf("${text}" ${out_file})
endfunction()

# The user's part of the README: everything before its "## Development" heading.
function(quelmor_user_readme in_file out_file)
  file(READ ${in_file} markdown)
  string(FIND "${markdown}" "\n## Development" end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${markdown}" 0 ${end} markdown)
  endif()
  quelmor_markdown_to_plain("${markdown}" text)
  quelmor_write_crlf("${text}" ${out_file})
endfunction()

# gzip -9n, as Debian compresses manual pages and change logs: no name and no time stored, so
# the same text always gives the same bytes.
function(quelmor_gzip in_file out_file)
  get_filename_component(dir ${out_file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${QUELMOR_GZIP} -9n -c ${in_file} OUTPUT_FILE ${out_file}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${in_file} failed")
  endif()
endfunction()

# The day of the week of a date, as Debian's change log writes it (Zeller's congruence).
function(quelmor_weekday year month day out_name)
  math(EXPR month "${month}") # no leading zero, which math() would take for octal
  math(EXPR day "${day}")
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR k "${year} % 100")
  math(EXPR j "${year} / 100")
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out_name} ${name} PARENT_SCOPE)
endfunction()

# The change log of the native Debian package: one entry for this version, dated as
# CHANGELOG.md dates its release, pointing to CHANGELOG.md for what it brings.
function(quelmor_debian_changelog changelog_md maintainer out_file)
  file(READ ${changelog_md} text)
  string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
  if(text MATCHES "\n## \\[${version_pattern}\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])")
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
  else()
    message(WARNING "CHANGELOG.md has no dated section for ${PROJECT_VERSION}: dated today")
    string(TIMESTAMP year "%Y" UTC)
    string(TIMESTAMP month "%m" UTC)
    string(TIMESTAMP day "%d" UTC)
  endif()
  quelmor_weekday(${year} ${month} ${day} weekday)
  math(EXPR month_index "${month} - 1")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${month_index} month_name)
  file(WRITE ${out_file}
       "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
       "  * Release ${PROJECT_VERSION}. What it brings is listed in CHANGELOG.md of the\n"
       "    source archive.\n\n"
       " -- ${maintainer}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n")
endfunction()

# Debian's machine-readable copyright file, from LICENSE: its copyright line and its terms.
function(quelmor_debian_copyright license_file out_file)
  file(READ ${license_file} license)
  if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  set(terms "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${out_file}
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${PROJECT_NAME}\n"
       "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n\n"
       "Files: *\n"
       "Copyright: ${holder}\n"
       "License: Expat\n"
       " ${terms}\n")
endfunction()
