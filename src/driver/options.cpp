#include "driver/options.hpp"

namespace kovrin {

namespace {

bool isOverwriteOption(const std::string& entry) {
    return entry.size() == 2 && (entry[0] == '-' || entry[0] == '/') &&
           (entry[1] == 'o' || entry[1] == 'O');
}

}  // namespace

std::size_t scanOptions(std::vector<std::string>& args, bool& overwriteAll) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (isOverwriteOption(args[i])) {
            overwriteAll = true;
        } else {
            if (kept != i) args[kept] = std::move(args[i]);
            ++kept;
        }
    }
    args.resize(kept);
    return kept;
}

}  // namespace kovrin
