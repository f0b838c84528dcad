# Checks that Windows executables import only DLLs that come with Windows.
#
#   cmake -DOBJDUMP=<objdump for the target> -DTOOLS=<exe;exe...>
#         -P check_windows_imports.cmake
#
# `objdump -p` lists each DLL an executable imports ("DLL Name: X"). A DLL of
# the compiler's runtime (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll) or any other that a user would have to install makes
# the check fail, with the executable's whole list of imports.

cmake_minimum_required(VERSION 3.18)

foreach(var OBJDUMP TOOLS)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "check_windows_imports.cmake: ${var} is not set")
  endif()
endforeach()

# Part of every Windows since XP, in the case objdump writes them.
set(system_dlls KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll ADVAPI32.dll ntdll.dll)
string(TOLOWER "${system_dlls}" system_dlls)

foreach(tool IN LISTS TOOLS)
  execute_process(COMMAND ${OBJDUMP} -p ${tool}
                  RESULT_VARIABLE status OUTPUT_VARIABLE dump ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${tool} failed: ${err}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  set(imports "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    list(APPEND imports "${dll}")
  endforeach()
  if(imports STREQUAL "")
    message(FATAL_ERROR "${tool}: objdump lists no imported DLL at all")
  endif()
  foreach(dll IN LISTS imports)
    string(TOLOWER "${dll}" key)
    if(NOT key IN_LIST system_dlls)
      message(FATAL_ERROR "${tool} imports ${dll}, which Windows does not have "
                          "(all its imports: ${imports})")
    endif()
  endforeach()
  message(STATUS "${tool}: ${imports}")
endforeach()
