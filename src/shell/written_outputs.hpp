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
//
// The record is an open-addressing table of entry numbers by the hash of
// that name, the names and paths one after the other in one buffer: a map
// of strings (a node and two or three allocations for each output, scattered
// over the heap) cost a batch of small scripts some 4,000 instructions an
// output to fill, search and free, most of it cache misses in a run of
// 10,000; this costs a few hundred.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovrin {

class WrittenOutputs {
public:
    // The input, as the directory search found it, for which `output` was
    // written earlier in this run, when that was another file than `input`;
    // nullopt when it was not written or was written for `input` itself.
    // The view lasts until the next add(). `mayBeLink` false says that a
    // look at `output` found no symbolic link there, so its name is the name
    // of the file it leads to.
    std::optional<std::string_view> writtenForAnother(const std::string& output, const std::string& input,
                                                      bool mayBeLink = true) const;

    // Notes that `output` now holds the source decoded from `input`.
    void add(const std::string& output, const std::string& input);

private:
    struct Entry {
        std::uint64_t hash;  // of the key
        std::uint32_t key;   // where the key, the output and the input begin in texts_
        std::uint32_t output;
        std::uint32_t input;
        std::uint32_t end;  // and where the input ends
    };
    std::string_view key(const Entry& entry) const { return text(entry.key, entry.output); }
    std::string_view text(std::uint32_t from, std::uint32_t to) const {
        return std::string_view(texts_).substr(from, to - from);
    }
    void grow();

    std::vector<Entry> entries_;
    std::string texts_;
    std::vector<std::uint32_t> slots_;  // entry number + 1, 0 for a free slot; at most half are taken
    // The key of the output asked about last, which is usually the one
    // added next.
    mutable std::string lastOutput_;
    mutable std::string lastKey_;
    mutable std::uint64_t lastHash_ = 0;
};

}  // namespace kovrin
