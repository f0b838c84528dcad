# Lints every manual page in MAN_DIR (*.1 to *.9).
#
#   cmake -DMAN_DIR=<dir> -P lint_man_pages.cmake
#
# Each page must begin with a .TH line naming itself (title in upper case,
# section from its extension) and hold the sections NAME, SYNOPSIS,
# DESCRIPTION, OPTIONS, EXIT STATUS and EXAMPLES. Then the formatter checks
# it: groff with all warnings (-ww -z -man) or, without groff, mandoc -T lint
# at warning level; any message fails the page. With neither formatter
# installed the test prints a line beginning "SKIP: ", which the test
# registration turns into a skipped test.

cmake_minimum_required(VERSION 3.18...3.25)

if(NOT DEFINED MAN_DIR)
  message(FATAL_ERROR "lint_man_pages.cmake: MAN_DIR is not set")
endif()

file(GLOB pages "${MAN_DIR}/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${MAN_DIR}")
endif()

set(required_sections NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES)
set(problems "")
foreach(page IN LISTS pages)
  get_filename_component(file_name "${page}" NAME)
  string(REGEX MATCH "^(.+)\\.([1-9])$" _ "${file_name}")
  string(TOUPPER "${CMAKE_MATCH_1}" title)
  set(section "${CMAKE_MATCH_2}")
  file(READ "${page}" text)
  if(NOT text MATCHES "^\\.TH ${title} ${section} ")
    string(APPEND problems "${file_name}: the first line is not \".TH ${title} ${section} ...\"\n")
  endif()
  foreach(wanted IN LISTS required_sections)
    if(NOT text MATCHES "\n\\.SH \"?${wanted}\"?\n")
      string(APPEND problems "${file_name}: no section ${wanted}\n")
    endif()
  endforeach()
endforeach()

find_program(GROFF groff)
find_program(MANDOC mandoc)
if(GROFF)
  set(linter "${GROFF}" -ww -z -man)
elseif(MANDOC)
  set(linter "${MANDOC}" -T lint -W warning)
else()
  set(linter "")
endif()

if(linter)
  foreach(page IN LISTS pages)
    get_filename_component(file_name "${page}" NAME)
    execute_process(COMMAND ${linter} "${page}"
                    RESULT_VARIABLE status
                    OUTPUT_VARIABLE messages
                    ERROR_VARIABLE messages)
    if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
      string(JOIN " " command ${linter})
      string(APPEND problems "${file_name}: ${command} (status ${status}):\n${messages}\n")
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
if(NOT linter)
  message("SKIP: neither groff nor mandoc is installed; the pages were not formatted")
endif()
