// Runs the built kovrin-dis executable as a user would: in a given working
// directory, with given arguments, capturing its standard output, standard
// error and exit status apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovrin::distest {

struct DisResult {
    int status = -1;  // exit status; -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// `args` excludes the program name.
DisResult runDis(const std::filesystem::path& workDir, const std::vector<std::string>& args);

// A fresh empty directory, removed with everything in it at destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file `name` inside the directory.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);

}  // namespace kovrin::distest
