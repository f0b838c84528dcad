# Installs the build into a scratch prefix and checks what arrives there.
#
#   cmake -DBUILD_DIR=<build> -DCONFIG=<config> -DPREFIX=<scratch prefix>
#         -DEXPECTED=<file> -DBINDIR=<bin dir> -DKOVRIN_NAME=<file name>
#         -DEXAMPLES=<examples dir> -P check_install.cmake
#
# EXPECTED lists every path that the install must create below the prefix,
# one a line; nothing else may arrive there. The installed kovrin is then run
# on a copy of examples/hello.slc in a directory of its own, where its output
# must equal examples/hello.slt byte for byte. The prefix is made afresh and
# removed when every check has passed (kept for a look when one fails).
#
# A cross build passes -DEMULATOR=<command list> (Wine) to run the installed
# tool with, and -DCRLF=ON when the tool writes its source files with CR LF
# line endings (Windows' text mode): the expected file is compared in that
# form then.

cmake_minimum_required(VERSION 3.18...3.25)

foreach(var BUILD_DIR PREFIX EXPECTED BINDIR KOVRIN_NAME EXAMPLES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake: ${var} is not set")
  endif()
endforeach()

# An install writes its file list to install_manifest.txt in the build
# directory, which is what a user removes an install of their own by; it is
# put back as it was.
set(manifest "${BUILD_DIR}/install_manifest.txt")
set(manifest_saved FALSE)
if(EXISTS "${manifest}")
  file(READ "${manifest}" manifest_content)
  set(manifest_saved TRUE)
endif()

file(REMOVE_RECURSE "${PREFIX}")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE install_log
  ERROR_VARIABLE install_log)
if(manifest_saved)
  file(WRITE "${manifest}" "${manifest_content}")
else()
  file(REMOVE "${manifest}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${install_log}")
endif()

# Every regular file and link below the prefix, against the list.
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT found)
file(STRINGS "${EXPECTED}" expected)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found_text "${found}")
  string(REPLACE ";" "\n  " expected_text "${expected}")
  message(FATAL_ERROR "installed files differ from the expected ones.\n"
                      "expected:\n  ${expected_text}\nfound:\n  ${found_text}")
endif()

foreach(path IN LISTS expected)
  file(SIZE "${PREFIX}/${path}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "installed file ${path} is empty")
  endif()
endforeach()

# The installed tool works from where it was installed.
set(work "${PREFIX}/run")
file(MAKE_DIRECTORY "${work}")
file(COPY "${EXAMPLES}/hello.slc" DESTINATION "${work}")
set(no_input "")
if(EXISTS /dev/null)
  set(no_input INPUT_FILE /dev/null)  # a question would be answered N, not wait
endif()
execute_process(
  COMMAND ${EMULATOR} "${PREFIX}/${BINDIR}/${KOVRIN_NAME}" hello.slc
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  ${no_input})
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "installed kovrin failed (status ${status}), stdout:\n${out}\nstderr:\n${err}")
endif()
file(READ "${work}/hello.slt" produced HEX)
file(READ "${EXAMPLES}/hello.slt" wanted HEX)
if(CRLF)
  string(REGEX MATCHALL ".." wanted_bytes "${wanted}")
  list(TRANSFORM wanted_bytes REPLACE "^0a$" "0d0a")
  list(JOIN wanted_bytes "" wanted)
endif()
if(NOT produced STREQUAL wanted)
  file(READ "${work}/hello.slt" produced_text)
  message(FATAL_ERROR "installed kovrin wrote another hello.slt:\n${produced_text}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
