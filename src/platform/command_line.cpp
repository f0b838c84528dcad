#include "platform/command_line.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/file_names.hpp"
#endif

namespace kovrin::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> args;
        args.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) args.push_back(nameFromPath(std::filesystem::path(wide[i])));
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace kovrin::platform
