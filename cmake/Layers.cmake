# One static library per layer of src/ (docs/design.md). Each directory
# under src/ is a layer and its library takes every .cpp in it, so that a
# new file lands in its layer without an edit here. The tools' own files
# stay out of the layer they sit in: *_command.cpp is the command of the
# tool beside it (src/check/check_command.cpp is kovrin-check's, not the
# checker's), and *_main.cpp is an executable's entry point (the
# executables are made in the top-level CMakeLists.txt).
#
# The links are written by hand, one line a layer, each naming exactly the
# layers whose headers the layer includes: a link is what lets a layer use
# another, so reading these lines tells the layering. Links are PUBLIC,
# since a layer's headers include the headers of those it links.
# Header-only code needs no link to build, so a link alone stops nothing:
# the test Layering.* (tests/layers/layering_test.cpp) holds the layer order,
# reads every include under src/ and the links written out below
# (kovrin_layer_links.txt), and fails on an include that runs up or
# sideways and on an include and a link that disagree.

set(KOVRIN_LAYER_TARGETS "")
set(KOVRIN_SOURCES "")

# kovrin_layer(NAME DIR [COMMANDS|NO_COMMANDS]): the library kovrin_NAME
# from the .cpp files under src/DIR: all of them, or only the *_command.cpp
# files (COMMANDS), or all but those (NO_COMMANDS).
function(kovrin_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if("COMMANDS" IN_LIST ARGN)
    list(FILTER sources INCLUDE REGEX "_command\\.cpp$")
  elseif("NO_COMMANDS" IN_LIST ARGN)
    list(FILTER sources EXCLUDE REGEX "_command\\.cpp$")
  endif()
  if(NOT sources)
    message(FATAL_ERROR "The layer ${name} (src/${dir}) has no source file")
  endif()
  add_library(kovrin_${name} STATIC ${sources})
  target_include_directories(kovrin_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(KOVRIN_LAYER_TARGETS ${KOVRIN_LAYER_TARGETS} kovrin_${name} PARENT_SCOPE)
  set(KOVRIN_SOURCES ${KOVRIN_SOURCES} ${sources} PARENT_SCOPE)
endfunction()

# A directory under src/ that is no layer would be compiled into nothing.
set(kovrin_layer_dirs support format names reader decoder script compiler dis check
    platform shell driver cc)
file(GLOB kovrin_src_entries LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src
     ${PROJECT_SOURCE_DIR}/src/*)
foreach(entry IN LISTS kovrin_src_entries)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${entry} AND NOT entry IN_LIST kovrin_layer_dirs)
    message(FATAL_ERROR "src/${entry} is no layer: give it a library and its links in "
                        "cmake/Layers.cmake and a place in the order of tests/layers/layering_test.cpp")
  endif()
endforeach()

# The core: bytes or text in, text, messages and maps out.
kovrin_layer(support support)
kovrin_layer(format format)
kovrin_layer(names names)
kovrin_layer(reader reader)
kovrin_layer(decoder decoder)
kovrin_layer(script script)
kovrin_layer(compiler compiler)
kovrin_layer(dis dis NO_COMMANDS)
kovrin_layer(check check NO_COMMANDS)
# The shells: the only code that touches files and consoles.
kovrin_layer(platform platform)
kovrin_layer(shell shell)
# The tools' commands, each a library of its own over the layers it runs.
kovrin_layer(driver driver)
kovrin_layer(cc cc)
kovrin_layer(check_command check COMMANDS)
kovrin_layer(dis_command dis COMMANDS)

target_link_libraries(kovrin_names PUBLIC kovrin_support)
target_link_libraries(kovrin_reader PUBLIC kovrin_format)
target_link_libraries(kovrin_decoder PUBLIC kovrin_reader kovrin_names kovrin_format kovrin_support)
target_link_libraries(kovrin_script PUBLIC kovrin_decoder kovrin_reader kovrin_names kovrin_format kovrin_support)
target_link_libraries(kovrin_compiler PUBLIC kovrin_names kovrin_format kovrin_support)
target_link_libraries(kovrin_dis PUBLIC kovrin_script kovrin_reader kovrin_names kovrin_format kovrin_support)
target_link_libraries(kovrin_check PUBLIC kovrin_compiler kovrin_dis kovrin_script kovrin_reader kovrin_names
                      kovrin_format kovrin_support)
target_link_libraries(kovrin_shell PUBLIC kovrin_platform kovrin_support)
target_link_libraries(kovrin_driver PUBLIC kovrin_shell kovrin_platform kovrin_script kovrin_names kovrin_support)
target_link_libraries(kovrin_cc PUBLIC kovrin_shell kovrin_platform kovrin_compiler kovrin_support)
target_link_libraries(kovrin_check_command PUBLIC kovrin_shell kovrin_check kovrin_script kovrin_support)
target_link_libraries(kovrin_dis_command PUBLIC kovrin_shell kovrin_dis kovrin_support)

# Every layer, for the tests and benchmarks, which reach into all of them.
add_library(kovrin_layers INTERFACE)
target_link_libraries(kovrin_layers INTERFACE ${KOVRIN_LAYER_TARGETS})

# The links as built, one line a layer ("names: support"), for the layering
# test to compare with the includes.
set(kovrin_links_text "")
foreach(target IN LISTS KOVRIN_LAYER_TARGETS)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links "")
  endif()
  string(REPLACE "kovrin_" "" layer ${target})
  string(REPLACE "kovrin_" "" links "${links}")
  string(REPLACE ";" " " links "${links}")
  string(APPEND kovrin_links_text "${layer}: ${links}\n")
endforeach()
set(KOVRIN_LAYER_LINKS ${PROJECT_BINARY_DIR}/kovrin_layer_links.txt)
file(WRITE ${KOVRIN_LAYER_LINKS}.new "${kovrin_links_text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KOVRIN_LAYER_LINKS}.new ${KOVRIN_LAYER_LINKS})
file(REMOVE ${KOVRIN_LAYER_LINKS}.new)
