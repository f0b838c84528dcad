#include "reader/script_decoder.hpp"

#include <cstdint>
#include <cstring>
#include <memory>

#include "decoder/decode_context.hpp"
#include "decoder/function_decoder.hpp"
#include "decoder/printer.hpp"
#include "names/format.hpp"
#include "names/literal.hpp"
#include "names/symbol_table.hpp"
#include "reader/opcode_reader.hpp"
#include "format/record_tags.hpp"
#include "format/slc_header.hpp"
#include "support/display_path.hpp"
#include "support/ruled_line.hpp"
#include "support/uninitialized_array.hpp"

namespace kovrin {

void writeHeaderComment(std::string_view inputName, std::ostream& out) {
    // Made whole and written in one step, as every output file begins with it.
    const std::string shown = displayPath(inputName);
    std::string text = "//";
    appendRuledLine(shown, 76, text);
    text += "// ";
    text += shown;
    text +=
        "\n"
        "//\n"
        "// As decompiled by Kovrin v1.00 -- Telix SALT Decompiler\n"
        "// Rebuilt from compiled code: names are invented, comments are lost.\n"
        "//\n"
        "// Kovrin is a recovery tool; check the rebuilt source before you rely on it.\n"
        "// Telix and SALT are trademarks of deltaComm Development, Inc.\n"
        "//\n"
        "// For informational and recovery purposes only.  Decompilation does *not*\n"
        "// give you the right to use someone else's work as your own.  The original\n"
        "// author of a compiled SALT file retains all rights to his or her work after\n"
        "// decompilation.\n"
        "//";
    text.append(76, '-');
    text += "\n//\n\n";
    out << text;
}

int decodeScript(std::istream& in, std::ostream& out, std::string_view inputName,
                 std::string_view outputName, std::ostream& console) {
    return decodeScriptToEnd(in, out, inputName, outputName, console) == ScriptEnd::Decoded ? 0 : 1;
}

ScriptEnd decodeScriptToEnd(std::istream& in, std::ostream& out, std::string_view inputName,
                            std::string_view outputName, std::ostream& console) {
    writeHeaderComment(inputName, out);
    console << ("De-Compiling: " + displayPath(inputName) + "\n          to: " + displayPath(outputName) +
                "...\n");

    std::uint8_t headerBytes[kSlcHeaderSize];
    in.read(reinterpret_cast<char*>(headerBytes), kSlcHeaderSize);
    SlcHeader header;
    if (static_cast<std::size_t>(in.gcount()) != kSlcHeaderSize || !header.parse(headerBytes) ||
        !header.isValid()) {
        console << " Not a valid .SLC file.\n";
        return ScriptEnd::NotACompiledScript;
    }

    // Only a compiled script is read beyond its header. Its buffer is not
    // cleared before it is read into: only the bytes read are ever looked at.
    std::unique_ptr<std::uint8_t[]> code;
    std::size_t size = 0;
    for (std::size_t chunk = 65536;; chunk *= 2) {
        auto grown = makeUninitializedArray<std::uint8_t>(size + chunk);
        if (size != 0) std::memcpy(grown.get(), code.get(), size);
        code = std::move(grown);
        in.read(reinterpret_cast<char*>(code.get() + size), static_cast<std::streamsize>(chunk));
        size += static_cast<std::size_t>(in.gcount());
        if (!in) break;
    }
    return walkRecords(header, std::span<const std::uint8_t>(code.get(), size), out, console);
}

int decodeRecords(const SlcHeader& header, std::span<const std::uint8_t> code, std::ostream& out,
                  std::ostream& console) {
    return walkRecords(header, code, out, console) == ScriptEnd::Decoded ? 0 : 1;
}

ScriptEnd walkRecords(const SlcHeader& header, std::span<const std::uint8_t> code, std::ostream& out,
                      std::ostream& console) {
    OpcodeReader reader(code, &console);
    // A file cut short (a broken transfer) decodes as far as it goes, and
    // then fails: its code area is shorter than the header says, or a record
    // runs into the end of the file. Bytes behind the code area (padding
    // added in transfer) are never read.
    bool cutShort = code.size() < header.codeSize;
    auto runsShort = [&](std::size_t n) { return reader.position() + n > code.size(); };
    SymbolTable globalNames;
    SymbolTable functionNames;
    FunctionDecoder functionDecoder;
    Printer printer;
    std::uint16_t recordStart = 0;
    std::string line;

    reader.progressStart(header.codeSize);
    while (reader.codePos() < header.codeSize) {
        const std::optional<Opcode> tag = reader.readOpcode();
        if (!tag) break;
        const Opcode opcode = *tag;
        line.clear();
        if (opcode == 0) {
            // filler
        } else if (opcode == op::GlobalStr8 || opcode == op::GlobalStr16) {
            const unsigned size = opcode == op::GlobalStr8 ? reader.readU8() : reader.readU16();
            // (A size cut short leaves no storage, which takes at least a byte.)
            if (runsShort(static_cast<std::size_t>(size) + 1)) cutShort = true;
            std::string value;
            reader.readText(static_cast<std::size_t>(size) + 1, value);
            const std::string name(generateName("Gstring", globalNames, recordStart));
            if (opcode == op::GlobalStr8) {
                strDeclaration(line, "", name, static_cast<int>(size), escapeLiteral(value));
            } else {
                formatTo(line, "str       %s[ %u ] = \"%s\";\n", name.c_str(), size,
                         escapeLiteral(value).c_str());
            }
        } else if (opcode == op::GlobalInt) {
            if (runsShort(4)) cutShort = true;
            const std::int32_t value = reader.readI32();
            intDeclaration(line, "", generateName("Gint", globalNames, recordStart), value);
        } else if (recordKind(opcode) == RecordKind::Function) {
            const std::string name =
                functionRecordName(functionNames, recordStart, header.mainOffset);
            out << '\n';
            const DecodeContext context{reader, functionNames, globalNames, header.mainOffset};
            const FunctionResult result = functionDecoder.decode(context, opcode, recordStart, false);
            printer.print(name, functionDecoder.body(), out, nullptr);
            if (result == FunctionResult::Failed) {
                // The failing instruction's line is in the output only; the
                // console names the function, which has been written out.
                console << (" Function " + name + " could not be decoded.\n");
                return ScriptEnd::Failed;
            }
            if (!functionDecoder.metEndOfFunction() && reader.atEnd()) cutShort = true;
        } else {
            formatTo(line, "Unknown tag %04X\n", static_cast<unsigned>(opcode));
            out << line;
            console << line;
            return ScriptEnd::Failed;
        }
        if (!line.empty()) out << line;
        recordStart = reader.codePos();
    }
    reader.progressUpdate(reader.codePos());
    if (cutShort) {
        console << " File ends before its code does.\n";
        out << "// File ends before its code does.\n";
        return ScriptEnd::CutShort;
    }
    return ScriptEnd::Decoded;
}

}  // namespace kovrin
