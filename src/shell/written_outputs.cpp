#include "shell/written_outputs.hpp"

#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/file_names.hpp"
#include "shell/file_checks.hpp"
#include "shell/name_match.hpp"
#include "support/path_text.hpp"

namespace kovrin {

namespace {

namespace fs = std::filesystem;

// The name of the file a path leads to, folded as the file system folds
// names, put in `key`: the path's own name, or, when it is a symbolic link,
// the name at the end of its links (links among the directories do not
// change the name).
void outputKey(const std::string& path, bool mayBeLink, std::string& key) {
    key.clear();
    if (!mayBeLink) {
        appendNameKey(fileNamePart(path), key);
        return;
    }
    std::error_code ec;
    fs::path at = platform::pathFromName(path);
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    if (at == platform::pathFromName(path)) {
        appendNameKey(fileNamePart(path), key);
    } else {
        appendNameKey(platform::nameFromPath(at.filename()), key);
    }
}

std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

std::optional<std::string_view> WrittenOutputs::writtenForAnother(const std::string& output,
                                                                  const std::string& input,
                                                                  bool mayBeLink) const {
    lastOutput_ = output;
    outputKey(output, mayBeLink, lastKey_);
    lastHash_ = hashOf(lastKey_);
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = lastHash_ & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = entries_[slots_[slot] - 1];
        if (entry.hash != lastHash_ || key(entry) != lastKey_) continue;
        if (!isSameFile(output, std::string(text(entry.output, entry.input)))) continue;
        const std::string_view earlier = text(entry.input, entry.end);
        return isSameFile(input, std::string(earlier)) ? std::nullopt : std::optional<std::string_view>(earlier);
    }
    return std::nullopt;
}

void WrittenOutputs::add(const std::string& output, const std::string& input) {
    if (output != lastOutput_) {
        lastOutput_ = output;
        outputKey(output, true, lastKey_);
        lastHash_ = hashOf(lastKey_);
    }
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    Entry entry{lastHash_, static_cast<std::uint32_t>(texts_.size()), 0, 0, 0};
    texts_ += lastKey_;
    entry.output = static_cast<std::uint32_t>(texts_.size());
    texts_ += output;
    entry.input = static_cast<std::uint32_t>(texts_.size());
    texts_ += input;
    entry.end = static_cast<std::uint32_t>(texts_.size());
    entries_.push_back(entry);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = entry.hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void WrittenOutputs::grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

}  // namespace kovrin
