// The bundled example scripts, assembled from readable instruction lists.
//
// Each example is a small compiled SALT script of the kind Telix users
// wrote: together they show every construct the decompiler rebuilds
// (globals of all three kinds, parameters, locals, if/else, while with break
// and continue, do/while with break and continue, nested do/while, goto in
// both directions, return with and without a value, calls of built-ins and
// of script functions, assignments both ways, string escapes).
//
// The committed examples/NAME.slc files are exactly these bytes; the tests
// check that, and the program make_examples.cpp writes them anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kovrin::examples {

struct ExampleScript {
    std::string name;  // file name without extension
    std::vector<std::uint8_t> bytes;
};

std::vector<ExampleScript> exampleScripts();

}  // namespace kovrin::examples
