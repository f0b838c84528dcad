#include "dis/listing_lines.hpp"

#include <algorithm>

namespace kovrin::dis {

namespace {

constexpr std::size_t kByteColumnWidth = kBytesPerLine * 3 - 1;

void writeTrimmed(std::ostream& out, std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    out << line;
}

}  // namespace

std::string hex4(std::uint16_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value = static_cast<std::uint16_t>(value >> 4);
    }
    return text;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

void writeEntry(std::ostream& out, std::uint16_t offset, std::span<const std::uint8_t> bytes,
                std::string_view mnemonic, std::string_view text) {
    const std::size_t first = std::min(bytes.size(), kBytesPerLine);
    std::string line = hex4(offset) + "  ";
    std::string column = hexBytes(bytes.first(first));
    column.resize(kByteColumnWidth, ' ');
    line += column;
    line += "  ";
    std::string name(mnemonic);
    if (name.size() < kMnemonicWidth) name.resize(kMnemonicWidth, ' ');
    line += name;
    line += text;
    writeTrimmed(out, std::move(line));

    bool starred = false;
    for (std::size_t at = first; at < bytes.size(); at += kBytesPerLine) {
        const auto chunk = bytes.subspan(at, std::min(kBytesPerLine, bytes.size() - at));
        const bool last = at + kBytesPerLine >= bytes.size();
        const auto before = bytes.subspan(at - kBytesPerLine, kBytesPerLine);
        if (!last && std::equal(chunk.begin(), chunk.end(), before.begin(), before.end())) {
            if (!starred) out << "*\n";
            starred = true;
            continue;
        }
        starred = false;
        writeTrimmed(out, hex4(static_cast<std::uint16_t>(offset + at)) + "  " + hexBytes(chunk));
    }
}

void writeNote(std::ostream& out, std::uint16_t offset, std::string_view text) {
    writeTrimmed(out, hex4(offset) + "  " + std::string(text));
}

}  // namespace kovrin::dis
