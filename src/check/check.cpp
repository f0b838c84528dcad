#include "check/check.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "check/canonical.hpp"
#include "check/compare.hpp"
#include "compiler/compile.hpp"
#include "dis/flow_graph.hpp"
#include "dis/listing.hpp"
#include "names/format.hpp"
#include "names/symbol_table.hpp"
#include "script/decompile.hpp"
#include "script/script_decoder.hpp"

namespace kovrin::check {

namespace {

constexpr const char* kRebuiltSource = "the rebuilt source";
constexpr const char* kNotAScript = "not a compiled SALT script";

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::vector<std::pair<std::uint16_t, std::uint32_t>> linesOf(const Compiled& compiled) {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> pairs;
    pairs.reserve(compiled.lines.size());
    for (const InstructionLine& l : compiled.lines) pairs.emplace_back(l.offset, l.line);
    return pairs;
}

std::vector<std::pair<std::uint16_t, std::uint32_t>> linesOf(const LineMap& map) {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> pairs;
    for (std::size_t line = 0; line < map.lineCount(); ++line) {
        for (std::uint16_t offset : map.offsetsOf(line)) {
            pairs.emplace_back(offset, static_cast<std::uint32_t>(line + 1));
        }
    }
    return pairs;
}

// "line 14 of the rebuilt source ("Gint1 = ??UNKNOWN_GLOBAL??;") does not
// compile: MESSAGE".
std::string doesNotCompile(const Diagnostic& error, const SourceLines& lines) {
    std::string text;
    formatTo(text, "line %u of %s", error.line, lines.label().c_str());
    const std::string quoted = lines.quote(error.line);
    if (!quoted.empty()) text += " (\"" + quoted + "\")";
    return text + " does not compile: " + error.message;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

ItemVerdict* findItem(ScriptVerdict& verdict, const std::string& name, bool isFunction) {
    for (ItemVerdict& item : verdict.items) {
        if (item.name == name && item.isFunction == isFunction) return &item;
    }
    return nullptr;
}

void notRebuilt(ItemVerdict& item, DifferenceKind kind, std::string why) {
    item = ItemVerdict{item.name, item.isFunction, Verdict::NotRebuilt, kind, std::move(why),
                       std::nullopt, std::nullopt, 0, 0, {}};
}

// Names the blocks where each function that differs does so, from the
// control-flow graphs of the compiled script's listing. The listing is made
// only when a function differs, so a faithful script costs nothing more.
void nameBlocks(ScriptVerdict& verdict, const CanonicalScript& original, const CanonicalScript& rebuilt,
                std::span<const std::uint8_t> file) {
    std::optional<dis::Listing> listing;
    for (std::size_t f = 0; f < original.functions.size(); ++f) {
        const Function& function = original.functions[f];
        ItemVerdict* item = findItem(verdict, function.name, true);
        if (item == nullptr || item->verdict != Verdict::Differs) continue;
        if (!listing) listing = dis::listScript(file);
        // The listing walks the records the canonical form walks, and on
        // past where it stops: the functions pair in order.
        if (f >= listing->functions.size() || listing->functions[f].offset != function.offset) continue;
        const dis::FunctionGraph graph = dis::functionGraph(*listing, listing->functions[f]);
        if (f >= rebuilt.functions.size()) {
            for (const dis::Block& block : graph.blocks) item->blocks.push_back(block.start);
            continue;
        }
        for (const std::size_t k :
             differingInstructions(function, static_cast<std::uint32_t>(f), rebuilt.functions[f])) {
            const std::optional<std::size_t> block = graph.blockHolding(function.code[k].offset);
            if (block) item->blocks.push_back(graph.blocks[*block].start);
        }
        std::sort(item->blocks.begin(), item->blocks.end());
        item->blocks.erase(std::unique(item->blocks.begin(), item->blocks.end()), item->blocks.end());
    }
}

}  // namespace

namespace {

// The four steps of checkRebuilt, in their order.

// 1. The script as kovrin decompiles it, for an output named as kovrin
// names it.
Decompiled decompileAsKovrin(ScriptDecoder& decoder, std::span<const std::uint8_t> file,
                             std::string_view fileName) {
    std::string outputName(fileName);
    const std::size_t dot = outputName.find_last_of("./\\");
    if (dot != std::string::npos && outputName[dot] == '.') outputName.resize(dot);
    outputName += ".slt";
    return decompile(decoder, file, fileName, outputName);
}

// 2. Kovrin's text compiled. Every function whose text holds an error gets
// an empty body and the text is compiled again, until it compiles or an
// error lies outside every function.
struct Rebuild {
    Compiled compiled;
    std::vector<std::optional<Diagnostic>> firstError;  // by function of the layout
    std::optional<Diagnostic> outside;                  // the first error outside every function
};

Rebuild compileText(const std::string& source, const ScriptLayout& layout) {
    const std::vector<FunctionPlace>& functions = layout.functions;
    const std::optional<RecordLine>& unknownTag = layout.unknownTag;
    // The text is split into lines only once one has to change: most texts
    // compile as they are.
    std::vector<std::string> editable;
    bool edited = false;
    const auto edit = [&]() -> std::vector<std::string>& {
        if (!edited) {
            const std::vector<std::string_view> textLines = splitLines(source);
            editable.assign(textLines.begin(), textLines.end());
            edited = true;
        }
        return editable;
    };
    if (!source.empty() && source.back() != '\n') edit();
    Rebuild rebuild;
    rebuild.firstError.resize(functions.size());
    for (std::size_t round = 0; round <= functions.size() + 1; ++round) {
        rebuild.compiled = edited ? compile(joinLines(editable)) : compile(source);
        if (rebuild.compiled.ok()) break;
        bool progress = false;
        for (const Diagnostic& error : rebuild.compiled.errors) {
            const std::size_t line = error.line == 0 ? 0 : error.line - 1;
            std::optional<std::size_t> owner;
            for (std::size_t f = 0; f < functions.size(); ++f) {
                // A function written only in part is the last one: what
                // follows it in the text is its own.
                const bool last = functions[f].end != FunctionEnd::Closed && f + 1 == functions.size();
                if (line >= functions[f].firstLine && (line < functions[f].endLine || last)) {
                    owner = f;
                }
            }
            if (!owner) {
                // The line kovrin writes where a record cannot be read stands
                // outside every function; the records behind it are lost
                // anyway. Every error the compiler finds on it is that
                // line's own ("Unknown tag 007E" holds two).
                if (unknownTag && line == unknownTag->line) {
                    std::string& tagLine = edit()[line];
                    if (!tagLine.empty()) {
                        tagLine.clear();
                        progress = true;
                    }
                    continue;
                }
                if (!rebuild.outside) rebuild.outside = error;
                continue;
            }
            if (rebuild.firstError[*owner]) continue;
            rebuild.firstError[*owner] = error;
            const FunctionPlace& f = functions[*owner];
            edit();
            if (line == f.firstLine) {
                const std::size_t paren = editable[f.firstLine].find('(');
                editable[f.firstLine] = editable[f.firstLine].substr(0, paren) + "()";
            }
            editable[f.firstLine + 1] = "{ }";
            for (std::size_t i = f.firstLine + 2; i < f.endLine; ++i) editable[i].clear();
            progress = true;
        }
        if (rebuild.outside || !progress) break;
    }
    return rebuild;
}

// 3. The compiled script and the rebuilt one compared, item by item
// (compare.hpp): rebuild.compiled compiles. Most scripts are rebuilt
// faithfully, so the rebuilt one is first read against the compiled one's
// canonical form (`original`, walked without names), which tells that
// every item is the same without a form of its own (`rebuilt` is then
// left empty). Otherwise it is walked and compared in full. The lines of
// both scripts' instructions, and the names of what they refer to, are
// only read to tell a difference: the scripts are compared without them
// first, and again with them only when something was told, when
// `original` and `rebuilt` become the named forms.
ScriptVerdict compareRebuilt(std::span<const std::uint8_t> file, CanonicalScript& original,
                             CanonicalScript& rebuilt, const std::string& source, const LineMap& sourceLines,
                             const Compiled& compiled) {
    if (hasCanonicalForm(compiled.bytes, original)) return everyItemFaithful(original);
    rebuilt = canonicalForm(compiled.bytes, InstructionNames::Left);
    ScriptVerdict verdict = compareScripts(original, SourceLines("the compiled script", source, {}), rebuilt,
                                           SourceLines(kRebuiltSource, source, {}));
    const bool told = !verdict.others.empty() ||
                      std::any_of(verdict.items.begin(), verdict.items.end(),
                                  [](const ItemVerdict& item) { return item.verdict != Verdict::Faithful; });
    if (!told) return verdict;
    original = canonicalForm(file);
    rebuilt = canonicalForm(compiled.bytes);
    return compareScripts(original, SourceLines("the compiled script", source, linesOf(sourceLines)), rebuilt,
                          SourceLines(kRebuiltSource, source, linesOf(compiled)));
}

// 4. What kovrin did not rebuild: the functions and globals it did not
// reach or could not decode, those whose text does not compile, and those
// that first differ where kovrin could not name what they refer to. Those
// are not differences of the text but limits of the decoding, and are told
// as such.
void markNotRebuilt(ScriptVerdict& verdict, const CanonicalScript& original, const ScriptLayout& layout,
                    const Rebuild& rebuild, const SourceLines& quoting) {
    const std::vector<FunctionPlace>& functions = layout.functions;
    // Functions in the text are kovrin's functions in their order; what the
    // text lacks, kovrin did not reach.
    bool stopped = false;
    for (std::size_t f = 0; f < original.functions.size(); ++f) {
        ItemVerdict* item = findItem(verdict, original.functions[f].name, true);
        if (item == nullptr) continue;
        if (f >= functions.size()) {
            notRebuilt(*item, DifferenceKind::NotDecoded, "kovrin stopped decoding the script before it");
            stopped = true;
            continue;
        }
        std::string why;
        const bool closed = functions[f].end == FunctionEnd::Closed;
        if (!closed) {
            why = "kovrin could not decode it";
            stopped = true;
        }
        if (rebuild.firstError[f]) {
            if (!why.empty()) why += "; ";
            why += doesNotCompile(*rebuild.firstError[f], quoting);
        }
        if (!why.empty()) {
            notRebuilt(*item, closed ? DifferenceKind::DoesNotCompile : DifferenceKind::NotDecoded, std::move(why));
        }
    }
    // A reference kovrin could not name (a global whose record lies behind
    // it) is printed as a name that compiles to a reference to nothing: the
    // function is not rebuilt when that is where it first differs.
    for (const Function& function : original.functions) {
        ItemVerdict* item = findItem(verdict, function.name, true);
        if (item == nullptr || item->verdict != Verdict::Differs || !item->originalOffset) continue;
        for (const Instruction& in : function.code) {
            if (in.offset != *item->originalOffset) continue;
            if (in.name == kUnknownGlobal || in.name == kUnknownLocal) {
                item->verdict = Verdict::NotRebuilt;
                item->kind = DifferenceKind::Unnamed;
                item->difference = "kovrin could not name what it refers to: " + item->difference;
            }
            break;
        }
    }
    const std::size_t written = layout.globals.size();
    for (std::size_t g = written; g < original.globals.size(); ++g) {
        ItemVerdict* item = findItem(verdict, original.globals[g].name, false);
        if (item != nullptr) {
            notRebuilt(*item, DifferenceKind::NotDecoded, "kovrin stopped decoding the script before it");
        }
        stopped = true;
    }
    if (stopped || original.stoppedAt) {
        // What only follows from the missing records is no difference of
        // its own.
        std::erase_if(verdict.others, [](const std::string& other) {
            return other.starts_with("main is ");
        });
    }
    if (original.stoppedBetweenRecords) {
        // Nothing behind a byte that begins no record can be read: what
        // lies there is unknown, and was not rebuilt.
        std::string text;
        formatTo(text,
                 "at %04X kovrin stopped decoding the script: no record begins with %04X, and "
                 "nothing behind it was rebuilt",
                 static_cast<unsigned>(*original.stoppedAt),
                 static_cast<unsigned>(original.stoppedOn));
        verdict.others.push_back(std::move(text));
    }
}

}  // namespace

RebuildCheck checkRebuilt(std::span<const std::uint8_t> file, std::string_view fileName) {
    ScriptDecoder decoder;
    return checkRebuilt(decoder, file, fileName);
}

RebuildCheck checkRebuilt(ScriptDecoder& decoder, std::span<const std::uint8_t> file,
                          std::string_view fileName) {
    RebuildCheck result;
    if (!isCompiledScript(file)) {
        result.verdict.notCompared = kNotAScript;
        return result;
    }
    // Named only if a difference is to be told (compareRebuilt).
    CanonicalScript original = canonicalForm(file, InstructionNames::Left);
    Decompiled decompiled = decompileAsKovrin(decoder, file, fileName);
    result.source = std::move(decompiled.text);
    const SourceLines quoting(kRebuiltSource, result.source, {});

    const Rebuild rebuild = compileText(result.source, decompiled.layout);
    ScriptVerdict& verdict = result.verdict;
    if (!rebuild.compiled.ok()) {
        verdict.functions = original.functions.size();
        verdict.globals = original.globals.size();
        const Diagnostic& error = rebuild.outside ? *rebuild.outside : rebuild.compiled.errors.front();
        verdict.notCompared = doesNotCompile(error, quoting);
        return result;
    }

    CanonicalScript rebuilt;
    verdict = compareRebuilt(file, original, rebuilt, result.source, decompiled.lines, rebuild.compiled);
    markNotRebuilt(verdict, original, decompiled.layout, rebuild, quoting);
    nameBlocks(verdict, original, rebuilt, file);
    return result;
}

ScriptVerdict checkSource(std::span<const std::uint8_t> file, std::string_view source,
                          std::string_view sourceName) {
    if (!isCompiledScript(file)) {
        ScriptVerdict verdict;
        verdict.notCompared = kNotAScript;
        return verdict;
    }
    const CanonicalScript original = canonicalForm(file);
    const Compiled compiled = compile(source);
    const SourceLines lines(std::string(sourceName), source, linesOf(compiled));
    if (!compiled.ok()) {
        ScriptVerdict verdict;
        verdict.functions = original.functions.size();
        verdict.globals = original.globals.size();
        verdict.notCompared = doesNotCompile(compiled.errors.front(), lines);
        return verdict;
    }
    const CanonicalScript rebuilt = canonicalForm(compiled.bytes);
    ScriptVerdict verdict = compareScripts(original, SourceLines("the compiled script", "", {}), rebuilt, lines);
    nameBlocks(verdict, original, rebuilt, file);
    return verdict;
}

}  // namespace kovrin::check
