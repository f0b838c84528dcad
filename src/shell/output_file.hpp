// OutputFile: a file that is replaced whole or not at all: kovrin's
// sources and kovrin-cc's compiled scripts.
//
// The text is written under a temporary name in the output's own directory
// and takes the output's name (a rename, which the file system does in one
// step) only when all of it was written and closed without error. A write
// that fails part-way (a full disk, a file-size limit) removes the temporary
// file and leaves a file that had the output's name as it was. Writing the
// output in place would be simpler, but a failure there has already
// destroyed the earlier file; the cost is a rename per output and, for an
// output that exists and that the user does not plainly own and may write
// (platform/path_look.hpp), one open to learn whether the user may write it.
//
// What the output path names decides how it is written:
// - Nothing, or a regular file: replaced as above. A symbolic link (or a
//   chain of them) is kept, and the file it leads to is the one replaced,
//   or created when the link dangles.
// - A regular file that the user may not write is not replaced: that is an
//   output that cannot be opened, as it was when outputs were opened in
//   place (a temporary file and a rename would otherwise replace it behind
//   its permissions' back).
// - Anything else (a device such as /dev/null, a pipe) is opened and
//   written in place: it cannot be renamed over, and a failure there
//   destroys no file.
// The new file gets the permissions a newly created file gets. A text is
// written in the platform's text mode (CR LF on Windows), bytes as they are.
//
// Every failure comes back as the system's error, for the message to name.
// Names of the file system are used as given: the files are opened, renamed
// and removed through platform/file_io.hpp, and the temporary name is made
// in output_file.cpp alone.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <system_error>

#include "platform/path_look.hpp"

namespace kovrin {

class OutputFile {
public:
    enum class Mode : std::uint8_t { Text, Binary };

    // Opens `path` for a new text (or bytes). On failure returns nullptr and
    // sets `error`; nothing has been created or changed then. `look`, when
    // given, is a look just taken at `path`: nothing there, a regular file
    // or a device is then written without looking again, and a regular file
    // that the user owns and may write without the probe that opens it.
    static std::unique_ptr<OutputFile> open(const std::string& path, std::error_code& error,
                                            Mode mode = Mode::Text, const platform::PathLook* look = nullptr);

    // Without commit() (or after a failed one), the text is dropped and the
    // temporary file removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the text goes.
    std::ostream& stream();

    // Flushes and closes the text and puts it in the output's place. Returns
    // the first error met while writing, closing or renaming; then the
    // earlier file under the output's name is as it was (for a device,
    // whatever reached it stays there).
    std::error_code commit();

private:
    struct Impl;
    explicit OutputFile(std::unique_ptr<Impl> impl);
    // The parts kept for the next output of this thread.
    static std::unique_ptr<Impl>& spare();
    std::unique_ptr<Impl> impl_;
};

// `bytes` as the whole of the file at `path`, through an OutputFile: the
// first error met while opening, writing or replacing, or none. `look` as
// OutputFile::open takes it.
std::error_code writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                               const platform::PathLook* look = nullptr);

}  // namespace kovrin
