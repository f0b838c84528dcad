// WrittenOutputs: the outputs one run has written, each with the input it
// was written for.
//
// A run writes one output per input. On a file system that tells letter
// case apart, HOST.SLC, host.slc and Host.Slc are three inputs whose
// outputs are all host.slt; a link, a ".." or a new name typed at the prompt
// can lead two outputs to one file as well, and so can kovrin-cc's sources
// host.slt and host.txt, which both compile to host.slc. The second input
// would replace the first one's output without a word, so kovrin and
// kovrin-cc ask here first.
//
// Files are compared by identity (std::filesystem::equivalent), not by
// name. Comparing every new output with every earlier one would cost two
// file lookups per pair, a million for a run over a thousand files; the
// outputs are kept by the name of the file they lead to (links followed)
// instead, and only those with the same name, in any letter case, are
// compared. Two hard links of one file under different names are the one
// case this does not see.
#pragma once

#include <string>
#include <unordered_map>

namespace kovrin {

class WrittenOutputs {
public:
    // The input, as the directory search found it, for which `output` was
    // written earlier in this run, when that was another file than `input`;
    // nullptr when it was not written or was written for `input` itself.
    // `mayBeLink` false says that a look at `output` found no symbolic link
    // there, so its name is the name of the file it leads to.
    const std::string* writtenForAnother(const std::string& output, const std::string& input,
                                         bool mayBeLink = true) const;

    // Notes that `output` now holds the source decoded from `input`.
    void add(const std::string& output, const std::string& input);

private:
    struct Entry {
        std::string output;
        std::string input;
    };
    std::unordered_multimap<std::string, Entry> byName_;
    // The name key of the output asked about last, which is usually the
    // one added next.
    mutable std::string lastOutput_;
    mutable std::string lastKey_;
};

}  // namespace kovrin
