#include "decoder/jump_check.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "names/symbol_table.hpp"
#include "reader/loop_test_scan.hpp"

namespace kovrin {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

enum BlockKind : std::uint8_t { Plain, While, DoWhile };
using Block = JumpCheckScratch::Block;  // a while loop: its index in whileLoops; a do/while loop: its test's in doTests

// The blocks of the text and, for each jump line that a loop keyword wrote,
// the innermost loop around it (scratch.loopOf). False when the braces do
// not pair.
bool readLoops(const FunctionBody& body, const RecordsByOffset& recordAt, JumpCheckScratch& scratch) {
    // The do lines, by the record they stand in front of, in the order
    // they were recorded (as the printer places them).
    auto& dos = scratch.dos;
    dos.clear();
    for (std::size_t k = 0; k < body.insertions.size(); ++k) {
        if (!body.insertions[k].label.empty()) continue;
        if (const std::optional<int> line = recordAt.lookup(body.insertions[k].offset)) {
            if (*line >= 0) dos.emplace_back(*line, k);
        }
    }
    std::sort(dos.begin(), dos.end());

    // The while loops by their heads' records.
    auto& heads = scratch.heads;
    heads.clear();
    for (std::size_t k = 0; k < body.whileLoops.size(); ++k) {
        heads.emplace_back(body.whileLoops[k].head, static_cast<std::uint32_t>(k));
    }
    std::sort(heads.begin(), heads.end());

    auto& blocks = scratch.blocks;
    auto& open = scratch.open;    // indices into blocks
    auto& loops = scratch.loops;  // the loops among them
    auto& loopOf = scratch.loopOf;
    blocks.clear();
    open.clear();
    loops.clear();
    loopOf.assign(body.jumps.size(), kNone);
    // A plain block is only a place on the stack of open blocks; a loop
    // is also a block in `blocks`, which the jumps' loops point into.
    constexpr std::uint32_t kPlainBlock = kNone;
    const auto openLoop = [&](BlockKind kind, std::uint32_t loop) {
        const auto index = static_cast<std::uint32_t>(blocks.size());
        blocks.push_back(Block{kind, loop});
        open.push_back(index);
        loops.push_back(index);
    };
    // The kind of the block closed; Plain also when none was open.
    const auto closeBlock = [&]() -> BlockKind {
        if (open.empty()) return Plain;
        const std::uint32_t index = open.back();
        open.pop_back();
        if (index == kPlainBlock) return Plain;
        loops.pop_back();
        return static_cast<BlockKind>(blocks[index].kind);
    };

    // Only the records that open or close a block, and the jump lines,
    // matter: they are walked in the order of the text, each do line
    // before the record it stands in front of. Each kind comes in the order
    // of its records, and a record is of one kind.
    const Line* const lines = body.lines.data();
    const std::size_t count = body.lines.size();
    const std::pair<int, std::size_t>* doAt = dos.data();
    const std::pair<int, std::size_t>* const dosEnd = doAt + dos.size();
    const std::uint32_t* brace = body.braces.data();
    const std::uint32_t* const bracesEnd = brace + body.braces.size();
    const DoTest* const tests = body.doTests.data();
    const std::size_t testCount = body.doTests.size();
    std::size_t nextTest = 0;
    const JumpLine* const jumps = body.jumps.data();
    const std::size_t jumpCount = body.jumps.size();
    std::size_t nextJump = 0;
    // The do lines, tests and jumps are few beside the braces: the walk
    // goes from brace to brace and takes the others in between.
    const std::size_t noRecord = count;
    const auto doRecord = [&] { return doAt != dosEnd ? static_cast<std::size_t>(doAt->first) : noRecord; };
    const auto testRecord = [&] { return nextTest < testCount ? tests[nextTest].record : noRecord; };
    const auto jumpRecord = [&] { return nextJump < jumpCount ? jumps[nextJump].record : noRecord; };
    std::size_t nextOther = std::min({doRecord(), testRecord(), jumpRecord()});
    // Everything in front of record `limit`, and the do lines in front of
    // it; `nextOther` is then the record of the next of them.
    const auto takeOthers = [&](std::size_t limit) -> bool {
        while (nextOther <= limit && nextOther < count) {
            const std::size_t i = nextOther;
            for (; doAt != dosEnd && static_cast<std::size_t>(doAt->first) <= i; ++doAt) openLoop(DoWhile, kNone);
            if (i == limit) {
                nextOther = std::min({doRecord(), testRecord(), jumpRecord()});
                break;
            }
            if (nextTest < testCount && tests[nextTest].record == i) {
                if (!open.empty()) {
                    const std::uint32_t index = open.back();
                    if (index == kPlainBlock || blocks[index].kind != DoWhile) return false;
                    blocks[index].loop = static_cast<std::uint32_t>(nextTest);
                    closeBlock();
                }
                ++nextTest;
            }
            for (; nextJump < jumpCount && jumps[nextJump].record == i; ++nextJump) {
                loopOf[nextJump] = loops.empty() ? kNone : loops.back();
            }
            nextOther = std::min({doRecord(), testRecord(), jumpRecord()});
        }
        return true;
    };
    // The while heads come in the order of their records, as the braces do.
    const std::pair<std::uint32_t, std::uint32_t>* headAt = heads.data();
    const std::pair<std::uint32_t, std::uint32_t>* const headsEnd = headAt + heads.size();
    for (; brace != bracesEnd; ++brace) {
        const std::size_t i = *brace & ~FunctionBody::kClosingBrace;
        if (i >= count) break;
        if (nextOther <= i && !takeOthers(i)) return false;
        if ((*brace & FunctionBody::kClosingBrace) == 0) {
            // A block is a while loop when its "{" follows a while head.
            while (headAt != headsEnd && headAt->first + 1 < i) ++headAt;
            if (headAt != headsEnd && headAt->first + 1 == i && lines[i - 1].kind == LineKind::WhileHead) {
                openLoop(While, headAt->second);
            } else {
                open.push_back(kPlainBlock);
            }
        } else if (closeBlock() == DoWhile) {
            return false;
        }
    }
    if (!takeOthers(count)) return false;
    return open.empty();
}

// The code area's position of `target`, reached from a jump at `offset`
// that stands at `position`; nullopt outside the code area.
std::optional<std::size_t> positionOf(std::span<const std::uint8_t> code, const JumpLine& jump) {
    const long long at = static_cast<long long>(jump.position) + (static_cast<long long>(jump.target) - jump.offset);
    if (at < 0 || static_cast<unsigned long long>(at) >= code.size()) return std::nullopt;
    return static_cast<std::size_t>(at);
}

// The position of the do/while test the continue scan from `at` reaches,
// or nullopt when it stops elsewhere, remembered
// for every position it passes inside the function that begins at `base`
// and is `length` bytes long (a scan that leaves it is not remembered
// beyond it).
std::optional<std::size_t> cachedScanStop(std::span<const std::uint8_t> code, std::size_t at, std::size_t base,
                                          std::size_t length, JumpCheckScratch& scratch) {
    auto& stops = scratch.scanStops;
    if (stops.size() < length) stops.resize(length, 0);
    const auto inside = [&](std::size_t p) { return p >= base && p - base < length; };
    auto& trail = scratch.scanTrail;
    trail.clear();
    std::uint32_t answer = 1;
    for (std::size_t cur = at;;) {
        if (inside(cur) && stops[cur - base] != 0) {
            answer = stops[cur - base];
            break;
        }
        trail.push_back(cur);
        const ScanStep step = scanStep(code, cur);
        if (step.kind == ScanStep::LoopTest) {
            answer = inside(cur) ? static_cast<std::uint32_t>(2 + (cur - base)) : 0;
            if (answer == 0) {
                // A test outside the function: answered, not remembered.
                return cur;
            }
        }
        if (step.kind != ScanStep::Next) break;
        cur = step.next;
    }
    for (const std::size_t p : trail) {
        if (!inside(p)) continue;
        stops[p - base] = answer;
        scratch.scanWritten.push_back(static_cast<std::uint32_t>(p - base));
    }
    if (answer == 1) return std::nullopt;
    return base + (answer - 2);
}

// The keyword that names `jump`'s target from inside `loop`, or Goto.
JumpWord wordFor(const FunctionBody& body, std::span<const std::uint8_t> code, const JumpLine& jump,
                 const Block& loop, std::size_t base, std::size_t length, JumpCheckScratch& scratch) {
    if (loop.kind == While) {
        const WhileLoop& w = body.whileLoops[loop.loop];
        if (jump.target == w.continueTarget) return JumpWord::Continue;
        if (jump.target == w.breakTarget) return JumpWord::Break;
        return JumpWord::Goto;
    }
    const DoTest& test = body.doTests[loop.loop];
    if (const std::optional<std::size_t> at = positionOf(code, jump)) {
        if (cachedScanStop(code, *at, base, length, scratch) == test.position) return JumpWord::Continue;
    }
    if (jump.target == static_cast<std::uint16_t>(test.offset + 3)) return JumpWord::Break;
    return JumpWord::Goto;
}

// Whether `jump`'s target begins its line, whose first instruction is at
// `first`: it is that instruction, or only statement marks stand in front
// of it on the line. A mark does nothing, and a compiler writes one where a
// statement begins (a while loop's condition, the jumps back to it, follow
// it): a label in front of the line stands for the target.
bool beginsItsLine(std::span<const std::uint8_t> code, const JumpLine& jump, std::uint32_t first) {
    if (first == jump.target) return true;
    if (first == kNone || first > jump.target) return false;
    const std::optional<std::size_t> at = positionOf(code, jump);
    const std::size_t marks = jump.target - first;
    if (!at || *at < marks) return false;
    return std::all_of(code.begin() + static_cast<std::ptrdiff_t>(*at - marks),
                       code.begin() + static_cast<std::ptrdiff_t>(*at),
                       [](std::uint8_t b) { return b == 0; });
}

// Makes record `record` the jump line `word`, to `label` for a goto.
void setJumpLine(FunctionBody& body, std::size_t record, JumpWord word, std::string_view label = {}) {
    const std::uint32_t begin = body.textSize();
    body.text.append(label);
    Line& line = body.lines[record];
    line.kind = jumpLineKind(word);
    line.textBegin = begin;
    line.textSize = body.textSize() - begin;
}

}  // namespace

void checkJumps(FunctionBody& body, const RecordsByOffset& recordAt, int& labelCounter,
                std::span<const std::uint8_t> code, std::uint16_t start, std::uint16_t end,
                JumpCheckScratch& scratch) {
    if (body.jumps.empty()) return;

    if (!readLoops(body, recordAt, scratch)) return;
    // The function's bytes in the code area, for the continue scans.
    const JumpLine& any = body.jumps.front();
    const std::size_t base = any.position - static_cast<std::uint16_t>(any.offset - start);
    const std::size_t length = static_cast<std::uint16_t>(end - start) + std::size_t{1};
    for (const std::uint32_t slot : scratch.scanWritten) scratch.scanStops[slot] = 0;
    scratch.scanWritten.clear();
    const std::vector<Block>& blocks = scratch.blocks;
    const std::vector<std::uint32_t>& loopOf = scratch.loopOf;

    // The lines that are to become gotos, by jump.
    std::vector<std::size_t> gotos;
    for (std::size_t j = 0; j < body.jumps.size(); ++j) {
        JumpLine& jump = body.jumps[j];
        const JumpWord word =
            loopOf[j] == kNone ? JumpWord::Goto : wordFor(body, code, jump, blocks[loopOf[j]], base, length, scratch);
        if (word == jump.word) continue;
        if (word == JumpWord::Goto) {
            gotos.push_back(j);
        } else {
            jump.word = word;
            setJumpLine(body, jump.record, word);
        }
    }
    if (gotos.empty()) return;

    // The first offset of each record's line: a label stands in front of a
    // whole line, so only a target that begins its line can have one.
    std::vector<std::uint32_t> firstOffset(body.lines.size() + 1, kNone);
    recordAt.forEachFrom(start, end, [&](std::uint16_t o, int line) {
        const auto r = static_cast<std::size_t>(line);
        if (line >= 0 && r < firstOffset.size() && firstOffset[r] == kNone) firstOffset[r] = o;
    });

    // The labels the text has, each target's first in the order of the
    // text: an insertion in front of record r comes before the record.
    struct Known {
        std::uint16_t target;
        std::uint64_t place;  // 2r for an insertion in front of record r, 2r + 1 for record r
        std::string name;
    };
    std::vector<Known> known;
    for (const Insertion& insertion : body.insertions) {
        if (insertion.label.empty()) continue;
        if (const std::optional<int> line = recordAt.lookup(insertion.offset)) {
            known.push_back(Known{insertion.offset, 2 * static_cast<std::uint64_t>(std::max(*line, 0)),
                                  insertion.label});
        }
    }
    for (const LabelLine& label : body.labelLines) {
        known.push_back(Known{label.target, 2 * static_cast<std::uint64_t>(label.record) + 1,
                              std::string(body.textOf(body.lines[label.record]))});
    }
    const auto byPlace = [](const Known& a, const Known& b) {
        return a.target != b.target ? a.target < b.target : a.place < b.place;
    };
    std::sort(known.begin(), known.end(), byPlace);
    const auto labelOf = [&](std::uint16_t target) -> const std::string* {
        const auto it = std::lower_bound(known.begin(), known.end(), target,
                                         [](const Known& k, std::uint16_t t) { return k.target < t; });
        return it != known.end() && it->target == target ? &it->name : nullptr;
    };

    // New labels, one per target, numbered in the order of their lines.
    std::vector<std::pair<int, std::uint16_t>> fresh;
    std::vector<std::size_t> labelled;
    for (const std::size_t j : gotos) {
        const std::uint16_t target = body.jumps[j].target;
        const std::optional<int> line = recordAt.lookup(target);
        if (!line || *line < 0 || static_cast<std::size_t>(*line) >= firstOffset.size() ||
            !beginsItsLine(code, body.jumps[j], firstOffset[static_cast<std::size_t>(*line)])) {
            continue;
        }
        labelled.push_back(j);
        if (labelOf(target) == nullptr) fresh.emplace_back(*line, target);
    }
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    for (const auto& [line, target] : fresh) {
        labelCounter += 1;
        std::string name = numberedName("Label", labelCounter);
        body.insertions.push_back(Insertion{target, 0, name});
        known.push_back(Known{target, 2 * static_cast<std::uint64_t>(line), std::move(name)});
    }
    std::sort(known.begin(), known.end(), byPlace);

    for (const std::size_t j : labelled) {
        JumpLine& jump = body.jumps[j];
        jump.word = JumpWord::Goto;
        setJumpLine(body, jump.record, JumpWord::Goto, *labelOf(jump.target));
    }
}

}  // namespace kovrin
