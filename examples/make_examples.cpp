// Writes the bundled example scripts, NAME.slc, into the directory given as
// the only argument (the current directory without one).
#include <fstream>
#include <iostream>
#include <string>

#include "example_scripts.hpp"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    for (const auto& script : kovrin::examples::exampleScripts()) {
        const std::string path = dir + script.name + ".slc";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(script.bytes.data()),
                  static_cast<std::streamsize>(script.bytes.size()));
        if (!out.flush()) {
            std::cerr << "make_examples: " << path << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
