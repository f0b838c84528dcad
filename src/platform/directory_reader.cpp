#include "platform/directory_reader.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace kovrin::platform {

namespace {

bool isDotOrDotDot(const auto* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

#ifdef _WIN32

struct DirectoryReader::State {
    HANDLE find = INVALID_HANDLE_VALUE;
    bool pending = false;  // the entry in `found` is not yet yielded
    WIN32_FIND_DATAW found{};
    std::string name;
};

DirectoryReader::DirectoryReader(const std::filesystem::path& directory) {
    // Every entry of the directory: its name, as written, followed by "*"
    // when it ends in a separator or a drive's colon and by "\*" otherwise.
    std::wstring pattern = directory.native();
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') {
        pattern += L'\\';
    }
    pattern += L'*';
    auto state = std::make_unique<State>();
    state->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state->found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (state->find == INVALID_HANDLE_VALUE) return;
    state->pending = true;
    state_ = std::move(state);
}

DirectoryReader::~DirectoryReader() {
    if (state_) FindClose(state_->find);
}

bool DirectoryReader::next(std::string_view& name, EntryKind& kind) {
    if (!state_) return false;
    State& s = *state_;
    for (;;) {
        if (!s.pending && !FindNextFileW(s.find, &s.found)) return false;
        s.pending = false;
        const wchar_t* wide = s.found.cFileName;
        if (isDotOrDotDot(wide)) continue;
        // The name in UTF-8, into the kept buffer (a name is at most
        // MAX_PATH characters, each at most three bytes of UTF-8).
        const int length = static_cast<int>(std::char_traits<wchar_t>::length(wide));
        s.name.resize(static_cast<std::size_t>(length) * 3);
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, s.name.data(),
                                          static_cast<int>(s.name.size()), nullptr, nullptr);
        s.name.resize(static_cast<std::size_t>(n));
        name = s.name;
        const DWORD attributes = s.found.dwFileAttributes;
        kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link
               : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::Other
                                                           : EntryKind::Regular;
        return true;
    }
}

#else

struct DirectoryReader::State {
    DIR* stream = nullptr;
};

DirectoryReader::DirectoryReader(const std::filesystem::path& directory) {
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr) return;
    state_ = std::make_unique<State>();
    state_->stream = stream;
}

DirectoryReader::~DirectoryReader() {
    if (state_) closedir(state_->stream);
}

namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISLNK(mode)) return EntryKind::Link;
    return S_ISREG(mode) ? EntryKind::Regular : EntryKind::Other;
}

}  // namespace

bool DirectoryReader::next(std::string_view& name, EntryKind& kind) {
    if (!state_) return false;
    DIR* stream = state_->stream;
    for (;;) {
        const dirent* entry = readdir(stream);
        if (entry == nullptr) return false;
        if (isDotOrDotDot(entry->d_name)) continue;
        name = entry->d_name;
        switch (entry->d_type) {
        case DT_REG:
            kind = EntryKind::Regular;
            break;
        case DT_LNK:
            kind = EntryKind::Link;
            break;
        case DT_UNKNOWN: {
            // A file system that does not say: the entry itself is asked.
            struct stat status;
            if (fstatat(dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                kind = EntryKind::Link;  // asked again, and followed, when a search matches it
            } else {
                kind = kindOfMode(status.st_mode);
            }
            break;
        }
        default:
            kind = EntryKind::Other;
            break;
        }
        return true;
    }
}

#endif

}  // namespace kovrin::platform
