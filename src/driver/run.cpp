#include "driver/run.hpp"

#include "driver/dir_listing.hpp"
#include "driver/options.hpp"
#include "driver/process_argument.hpp"
#include "support/ruled_line.hpp"

namespace kovrin {

namespace {

constexpr int kBannerWidth = 79;
constexpr const char* kBannerTitle = "Kovrin v1.00";
constexpr const char* kBannerNotice = "Telix SALT decompiler: compiled .slc back to .slt source";

}  // namespace

int runKovrin(std::vector<std::string> args, std::istream& input, std::ostream& console) {
    writeRuledLine(kBannerTitle, kBannerWidth, console);
    writeRuledLine(kBannerNotice, kBannerWidth, console);
    console << '\n';

    bool overwriteAll = false;
    const std::size_t count = scanOptions(args, overwriteAll);
    if (count < 2) {
        console << "usage: Kovrin filename.slc [...]\n";
        return 1;
    }

    // Each directory is read once for the whole run, however many
    // arguments search it.
    DirectoryListings listings;
    int failed = 0;
    for (std::size_t i = 1; i < count; ++i) {
        failed |= processArgument(args[i], overwriteAll, listings, input, console);
    }

    console << "\r    \n" << (failed != 0 ? "There were errors.\n" : "No errors.\n");
    console.flush();
    return failed;
}

}  // namespace kovrin
