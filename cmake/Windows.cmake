# What a Windows build adds (see cmake/mingw-w64-x86_64.cmake for the cross
# build): a test that every tool imports only DLLs that Windows itself has,
# so that the .exe files run on a machine where nothing was installed.
#
# Included at the end of the top-level CMakeLists.txt, so that it sees every
# tool: each executable target defined there is checked.

if(KOVRIN_TESTS AND CMAKE_OBJDUMP)
  get_property(kovrin_targets DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  set(kovrin_tool_files "")
  foreach(target IN LISTS kovrin_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND kovrin_tool_files "$<TARGET_FILE:${target}>")
    endif()
  endforeach()
  add_test(NAME Packaging.WindowsImportsOnlySystemDlls
           COMMAND ${CMAKE_COMMAND}
                   -DOBJDUMP=${CMAKE_OBJDUMP}
                   "-DTOOLS=${kovrin_tool_files}"
                   -P ${PROJECT_SOURCE_DIR}/tests/packaging/check_windows_imports.cmake)
endif()
