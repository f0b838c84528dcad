# Static linking of the released tools (kovrin, kovrin-dis, kovrin-cc,
# kovrin-check).
#
# A dynamically linked kovrin spends most of a run on a tiny script in the
# dynamic loader: some 1.8 of its 2.0 million instructions, and half its
# time. Linked statically it starts at once. KOVRIN_STATIC (default ON where
# it can work: GCC or Clang, not on macOS, not with the sanitizers, which
# cannot be linked statically) links them
#   - fully statically where a test program using the C++ library links with
#     -static (glibc on Linux, MinGW-w64 on Windows): the executables then
#     depend on nothing at all. The tools call nothing of glibc that needs
#     its shared parts at run time (no user or host name lookups, no
#     dlopen), so glibc's linker gives no warning;
#   - otherwise with -static-libstdc++ -static-libgcc, leaving the C library
#     shared.
# With KOVRIN_SANITIZE it is ignored. KOVRIN_LINKED_STATICALLY says which
# came of it: FULL, RUNTIME or OFF. The tests, benchmarks and fuzz target
# are linked as usual.

set(kovrin_static_default OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT KOVRIN_SANITIZE)
  set(kovrin_static_default ON)
endif()
option(KOVRIN_STATIC "Link the tools statically where the platform allows"
       ${kovrin_static_default})

set(KOVRIN_LINKED_STATICALLY OFF)
if(KOVRIN_STATIC AND KOVRIN_SANITIZE)
  message(STATUS "KOVRIN_STATIC is ignored with KOVRIN_SANITIZE: "
                 "the sanitizers' run-time libraries are linked dynamically")
elseif(KOVRIN_STATIC)
  include(CheckCXXSourceCompiles)
  set(kovrin_static_probe "
    #include <filesystem>
    #include <fstream>
    #include <iostream>
    int main(int argc, char** argv) {
        std::ifstream in(argc > 1 ? argv[1] : \"x\");
        std::cerr << std::filesystem::exists(argv[0]) << in.is_open();
        return 0;
    }")
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("${kovrin_static_probe}" KOVRIN_CAN_LINK_FULLY_STATIC)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  check_cxx_source_compiles("${kovrin_static_probe}" KOVRIN_CAN_LINK_RUNTIME_STATIC)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)

  if(KOVRIN_CAN_LINK_FULLY_STATIC)
    set(kovrin_static_options -static)
    set(KOVRIN_LINKED_STATICALLY FULL)
  elseif(KOVRIN_CAN_LINK_RUNTIME_STATIC)
    set(kovrin_static_options -static-libstdc++ -static-libgcc)
    set(KOVRIN_LINKED_STATICALLY RUNTIME)
  else()
    message(WARNING "KOVRIN_STATIC: this toolchain links neither -static nor "
                    "-static-libstdc++; the tools are linked dynamically")
  endif()
  foreach(tool IN ITEMS kovrin kovrin-dis kovrin-cc kovrin-check)
    if(TARGET ${tool} AND kovrin_static_options)
      target_link_options(${tool} PRIVATE ${kovrin_static_options})
    endif()
  endforeach()
endif()
message(STATUS "Kovrin tools linked statically: ${KOVRIN_LINKED_STATICALLY}")
