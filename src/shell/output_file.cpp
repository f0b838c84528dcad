#include "shell/output_file.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <streambuf>

#include "platform/file_io.hpp"
#include "platform/file_names.hpp"

namespace kovrin {

namespace fs = std::filesystem;

namespace {

// The error of the C library call that just failed.
std::error_code lastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// A stream buffer over an open file that keeps the first error it meets.
// The file itself is unbuffered: this buffer gathers the text into large
// writes, and a write that fails is seen when it is made.
//
// A text begins in 8 KB of the buffer's own and, once it outgrows them,
// goes on in 64 KB taken for it. Most sources are a few kilobytes; a 64 KB
// buffer for each of them, taken and given back output after output, made
// the C library grow and shrink the heap (two system calls and fresh pages)
// for every file of a batch.
class FileBuffer : public std::streambuf {
public:
    FileBuffer() { setp(small_, small_ + sizeof small_); }

    // A new text, written to `file`.
    void start(platform::FileHandle* file) {
        file_ = file;
        error_.clear();
        setp(small_, small_ + sizeof small_);
    }

    std::error_code error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize n) override {
        if (n > epptr() - pptr()) {
            if (!drain()) return 0;
            if (n >= epptr() - pptr()) return put(text, static_cast<std::size_t>(n)) ? n : 0;
        }
        std::memcpy(pptr(), text, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    // Writes out what is buffered; false once anything failed.
    bool drain() {
        const auto n = static_cast<std::size_t>(pptr() - pbase());
        const bool written = n == 0 ? !error_ : put(pbase(), n);
        // Without the memory for the large buffer the small one serves on.
        if (n != 0 && large_ == nullptr) large_.reset(new (std::nothrow) char[kLargeSize]);
        if (large_ != nullptr) {
            setp(large_.get(), large_.get() + kLargeSize);
        } else {
            setp(small_, small_ + sizeof small_);
        }
        return written;
    }

    bool put(const char* text, std::size_t n) {
        if (error_) return false;
        errno = 0;
        if (!file_->writeAll(text, n)) error_ = lastError();
        return !error_;
    }

    static constexpr std::size_t kLargeSize = 1 << 16;

    platform::FileHandle* file_ = nullptr;
    std::error_code error_;
    std::unique_ptr<char[]> large_;
    char small_[1 << 13];
};

// The path that a chain of symbolic links starting at `path` leads to; the
// path itself when it is no link. The end of the chain need not exist;
// `status` is what is there.
fs::path followLinks(fs::path path, fs::file_status& status, std::error_code& error) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        status = fs::symlink_status(path, ec);
        if (!fs::is_symlink(status)) return path;
        fs::path to = fs::read_symlink(path, error);
        if (error) return {};
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

// A name for the temporary file beside `target`, put in `name`: hidden (it
// begins with a dot, so that no pattern of this tool finds it) and unlikely
// to be taken. On POSIX the name is put together in the path's own text:
// taking the path apart into its parent and its name, as std::filesystem
// does, cost as much as a third of what a small script's output takes to
// set up.
void temporaryName(const std::string& target, std::string& name) {
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char tag[24];
    std::uint64_t bits = random() & 0xFFFFFFFFFFFFull;
    tag[0] = '.';
    for (int i = 12; i >= 1; --i, bits >>= 4) tag[i] = "0123456789abcdef"[bits & 0xF];
    std::memcpy(tag + 13, ".tmp", 5);
#ifdef _WIN32
    const fs::path path = platform::pathFromName(target);
    std::string hidden = ".";
    hidden += platform::nameFromPath(path.filename());
    hidden += tag;
    name = platform::nameFromPath(path.parent_path() / platform::pathFromName(hidden));
#else
    // The directory, a dot, the name and the tag, copied into place.
    const std::size_t slash = target.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    constexpr std::size_t kTagSize = 17;
    name.resize(target.size() + 1 + kTagSize);
    char* at = name.data();
    std::memcpy(at, target.data(), nameAt);
    at[nameAt] = '.';
    std::memcpy(at + nameAt + 1, target.data() + nameAt, target.size() - nameAt);
    std::memcpy(at + target.size() + 1, tag, kTagSize);
#endif
}

}  // namespace

// Everything but the file is kept from one output to the next (the stream
// and its buffers, the names' storage): a stream made and destroyed for every
// output, its locale and all, cost a small script's output some 2,000
// instructions. One is kept for each thread.
struct OutputFile::Impl {
    Impl() : stream(&buffer) {}

    platform::FileHandle file;
    std::string target;     // the file the text is for
    std::string temporary;  // where it is written; empty when written in place
    FileBuffer buffer;
    std::ostream stream;
};

std::unique_ptr<OutputFile::Impl>& OutputFile::spare() {
    thread_local std::unique_ptr<Impl> kept;
    return kept;
}

OutputFile::OutputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OutputFile::~OutputFile() {
    impl_->file.close();
    if (!impl_->temporary.empty()) platform::removeFile(impl_->temporary);
    if (!spare()) spare() = std::move(impl_);
}

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, std::error_code& error, Mode mode,
                                             const platform::PathLook* look) {
    const bool text = mode == Mode::Text;
    error.clear();
    using Kind = platform::PathLook::Kind;
    fs::file_status status;
    std::unique_ptr<Impl> impl = spare() ? std::move(spare()) : std::make_unique<Impl>();
    std::string& target = impl->target;
    bool mayWrite = false;  // known to be writable without the probe
    if (look != nullptr && look->kind != Kind::Unknown && look->kind != Kind::Link) {
        // What followLinks would have found with a look of its own.
        target = path;
        switch (look->kind) {
        case Kind::Absent: status = fs::file_status(fs::file_type::not_found); break;
        case Kind::Regular: status = fs::file_status(fs::file_type::regular); break;
        case Kind::Directory: status = fs::file_status(fs::file_type::directory); break;
        default: status = fs::file_status(fs::file_type::unknown); break;
        }
        mayWrite = look->ownerWrites;
    } else {
        const fs::path followed = followLinks(platform::pathFromName(path), status, error);
        if (error) return nullptr;
        target = platform::nameFromPath(followed);
    }

    // Said so on every system (Windows would answer "Permission denied").
    if (fs::is_directory(status)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return nullptr;
    }
    const auto opened = [&impl]() {
        impl->buffer.start(&impl->file);
        // What a fresh stream would have: no error, the default formatting.
        impl->stream.clear();
        impl->stream.flags(std::ios_base::skipws | std::ios_base::dec);
        impl->stream.width(0);
        impl->stream.precision(6);
        impl->stream.fill(' ');
        return std::unique_ptr<OutputFile>(new OutputFile(std::move(impl)));
    };
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        errno = 0;
        impl->file = platform::FileHandle::openForWriting(target, text);
        if (!impl->file.isOpen()) {
            error = lastError();
            return nullptr;
        }
        impl->temporary.clear();
        return opened();
    }
    if (fs::exists(status) && !mayWrite) {
        // Whether the user may write the file: opening it to append changes
        // nothing in it.
        errno = 0;
        if (!platform::mayAppendTo(platform::pathFromName(target))) {
            error = lastError();
            return nullptr;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName(target, impl->temporary);
        errno = 0;
        impl->file = platform::FileHandle::createNew(impl->temporary, text);  // created, never taken over
        if (impl->file.isOpen()) return opened();
        if (errno != EEXIST) {
            error = lastError();
            return nullptr;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return nullptr;
}

std::ostream& OutputFile::stream() { return impl_->stream; }

std::error_code OutputFile::commit() {
    impl_->stream.flush();
    std::error_code error = impl_->buffer.error();
    errno = 0;
    const bool closed = impl_->file.close();
    if (!closed && !error) error = lastError();
    if (impl_->temporary.empty()) return error;
    if (!error) error = platform::renameFile(impl_->temporary, impl_->target);
    if (error) platform::removeFile(impl_->temporary);
    impl_->temporary.clear();
    return error;
}

std::error_code writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                               const platform::PathLook* look) {
    std::error_code error;
    const std::unique_ptr<OutputFile> file = OutputFile::open(path, error, OutputFile::Mode::Binary, look);
    if (!file) return error;
    file->stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file->commit();
}

}  // namespace kovrin
