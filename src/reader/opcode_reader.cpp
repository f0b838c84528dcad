#include "reader/opcode_reader.hpp"

#include "reader/loop_test_scan.hpp"

#include <algorithm>
#include <cstring>

namespace kovrin {

OpcodeReader::OpcodeReader(std::span<const std::uint8_t> code, PositionWatch* watch)
    : code_(code), watch_(watch) {}

void OpcodeReader::restart(std::span<const std::uint8_t> code, PositionWatch* watch) {
    code_ = code;
    pos_ = 0;
    watch_ = watch;
    watchNext_ = 0;
    fastEnd_ = 0;
    // Emptied, not freed: the first scan sets them up again for this code.
    scanned_.clear();
    reaches_.clear();
    scanTrail_.clear();
}

std::size_t OpcodeReader::readCounted(std::uint8_t* buffer, std::size_t n) {
    std::size_t got = std::min(n, code_.size() - std::min(pos_, code_.size()));
    if (got > 0) std::memcpy(buffer, code_.data() + pos_, got);
    pos_ += got;
    return got;
}

std::uint16_t OpcodeReader::readU16Slow() {
    std::uint8_t b[2] = {0, 0};
    readCounted(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::int32_t OpcodeReader::readI32Slow() {
    std::uint8_t b[4] = {0, 0, 0, 0};
    readCounted(b, 4);
    std::uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void OpcodeReader::readText(std::size_t n, std::string& text) {
    std::size_t avail = code_.size() - std::min(pos_, code_.size());
    std::size_t got = std::min(n, avail);
    const std::uint8_t* p = code_.data() + pos_;
    // A stored string is mostly the zero bytes that pad it to its declared
    // size: they are passed over eight at a time from the end, and the rest
    // is copied in the runs between the zero bytes it may still hold.
    std::size_t end = got;
    for (std::uint64_t group = 0; end >= 8; end -= 8) {
        std::memcpy(&group, p + end - 8, 8);
        if (group != 0) break;
    }
    while (end > 0 && p[end - 1] == 0) --end;
    for (std::size_t i = 0; i < end;) {
        const void* zero = std::memchr(p + i, 0, end - i);
        const std::size_t stop = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - p) : end;
        text.append(reinterpret_cast<const char*>(p + i), stop - i);
        i = stop + 1;
    }
    pos_ += got;
}

std::span<const std::uint8_t> OpcodeReader::readSpan(std::size_t n) {
    const std::size_t at = std::min(pos_, code_.size());
    const std::size_t got = std::min(n, code_.size() - at);
    pos_ += got;
    return code_.subspan(at, got);
}

Instruction OpcodeReader::completeInstruction(Opcode opcode, std::uint16_t offset, std::size_t position) {
    Instruction in;
    in.opcode = opcode;
    in.offset = offset;
    in.position = position;
    const std::size_t from = pos_;
    std::size_t expected = 0;
    if (opcode == op::Return) {
        if (peekByte() == kJumpByte) {
            std::uint8_t jump[3] = {0, 0, 0};
            readCounted(jump, 3);
            in.operand = static_cast<std::uint16_t>(jump[1] | (jump[2] << 8));
            expected = 3;
        }
    } else if (opcode == op::Continue || opcode == op::Break) {
        // The classification has consumed the jump: '+' at `position`, its
        // target in the two bytes behind it.
        in.operand = static_cast<std::uint16_t>(code_[position + 1] | (code_[position + 2] << 8));
    } else {
        const Operand shape = opcodeInfo(opcode).operand;
        expected = operandFieldSize(shape);
        switch (shape) {
        case Operand::None:
            break;
        case Operand::U8:
            in.operand = readU8();
            break;
        case Operand::U16:
        case Operand::Target:
            in.operand = readU16();
            break;
        case Operand::I16:
            in.operand = readI16();
            break;
        case Operand::I32:
            in.operand = readI32();
            break;
        case Operand::Text8:
        case Operand::Text16: {
            in.operand = shape == Operand::Text16 ? readU16() : readU8();
            const std::size_t storage = static_cast<std::size_t>(in.operand) + 1;
            in.stored = readSpan(storage);
            expected += storage;
            break;
        }
        }
    }
    in.operandBytes = pos_ - from;
    in.cutShort = in.operandBytes < expected;
    return in;
}

std::string OpcodeReader::storedText(std::span<const std::uint8_t> stored) {
    std::string text;
    for (const std::uint8_t b : stored) {
        if (b != 0) text.push_back(static_cast<char>(b));
    }
    return text;
}

std::optional<Opcode> OpcodeReader::readOpcodeSlow() {
    if (pos_ >= fastEnd_) {
        // Short of the end the offset is still below the watcher's next
        // position; only a jump or an '&' came the long way.
        const std::uint16_t offset = codePos();
        if (offset >= watchNext_) watchNext_ = watch_ != nullptr ? watch_->reached(offset) : 0x10000u;
        fastEnd_ = offset < watchNext_ ? std::min(code_.size(), pos_ + (watchNext_ - offset)) : pos_;
    }
    if (pos_ >= code_.size()) return std::nullopt;
    std::uint8_t b = code_[pos_];
    ++pos_;
    if (b == kJumpByte) return classifyJump();
    if (b == kAmpersandByte) {
        int next = peekByte();
        if (next < 0) return std::nullopt;  // the '&' stays counted
        if (next == kCondJumpByte) return op::EmptyValue;
        if (next == kEndByte) {
            ++pos_;
            return op::EndFunction;
        }
        return op::Return;
    }
    return b;
}

// The stream stands just after the '+' byte: position P, code offset K.
Opcode OpcodeReader::classifyJump() {
    const std::size_t P = pos_;
    const std::uint16_t K = codePos();
    std::uint8_t operand[2];
    if (!peekAhead(0, operand, 2)) return op::Goto;
    const std::uint16_t T = static_cast<std::uint16_t>(operand[0] | (operand[1] << 8));

    if (T > K) {
        // The byte at code offset T lies T - K bytes after P.
        const std::size_t targetPos = P + static_cast<std::size_t>(T - K);
        if (targetPos < code_.size()) {
            if (code_[targetPos] == kEndByte) {
                // A jump onto the end of the function is a return; the whole
                // jump, '+' included, stays for the return statement to eat.
                pos_ = P - 1;
                return op::Return;
            }
            if (reachesLoopTest(targetPos)) {
                if (claimed(T)) return op::Goto;
                readU16();
                return op::Continue;
            }
        }
    }

    const std::uint16_t U = static_cast<std::uint16_t>(T - 3);
    if (U > K) {
        std::uint8_t at[1];
        if (peekAhead(static_cast<std::size_t>(U - K), at, 1) && at[0] == kDoTestByte) {
            if (claimed(T)) return op::Goto;
            readU16();
            return op::Break;
        }
    }
    return op::Goto;
}

// Does the code from `at` on run through expression instructions straight
// into a do/while test? Each position the scan passes through is remembered
// with the answer, since a scan from there would end the same way.
bool OpcodeReader::reachesLoopTest(std::size_t at) {
    const std::size_t words = code_.size() / 64 + 1;
    if (scanned_.size() != words) {
        scanned_.assign(words, 0);
        reaches_.assign(words, 0);
    }
    const auto bit = [](std::size_t p) { return std::uint64_t{1} << (p % 64); };
    scanTrail_.clear();
    bool answer = false;
    std::size_t cur = at;
    while (true) {
        if ((scanned_[cur / 64] & bit(cur)) != 0) {
            answer = (reaches_[cur / 64] & bit(cur)) != 0;
            break;
        }
        scanTrail_.push_back(cur);
        const ScanStep step = scanStep(code_, cur);
        if (step.kind != ScanStep::Next) {
            answer = step.kind == ScanStep::LoopTest;
            break;
        }
        cur = step.next;
    }
    for (const std::size_t p : scanTrail_) {
        scanned_[p / 64] |= bit(p);
        if (answer) reaches_[p / 64] |= bit(p);
    }
    return answer;
}

}  // namespace kovrin
