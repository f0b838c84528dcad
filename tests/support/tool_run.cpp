#include "support/tool_run.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace kovrin::test {

namespace fs = std::filesystem;

ToolResult runTool(const fs::path& workDir, const std::vector<std::string>& args,
                   const std::string& stdinText, bool unprivileged) {
    return runProgram(KOVRIN_EXE, workDir, args, stdinText, unprivileged);
}

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) throw std::runtime_error("argument is not UTF-8: " + utf8);
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), n);
    return result;
}

// One argument quoted the way the C runtime's start-up code splits a command
// line: inside quotes, backslashes are literal except in front of a quote,
// where each one must be doubled, and a quote is written as \".
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

private:
    HANDLE h_;
};

HANDLE inheritable(const fs::path& file, bool forWriting) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(file.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Windows has no user to drop to that the tests could rely on: a run asked
// to be unprivileged keeps the test's rights, and the tests that need the
// drop are skipped there before they start one.
ToolResult runProgram(const fs::path& executable, const fs::path& workDir,
                      const std::vector<std::string>& args, const std::string& stdinText,
                      bool /*unprivileged*/) {
    TempDir scratch;
    const fs::path inFile = scratch.write("stdin", stdinText);
    const fs::path outFile = scratch.path() / "stdout";
    const fs::path errFile = scratch.path() / "stderr";

    std::wstring commandLine;
    appendQuoted(commandLine, executable.wstring());
    for (const std::string& a : args) {
        commandLine += L' ';
        appendQuoted(commandLine, wide(a));
    }

    ToolResult result;
    {
        Handle in(inheritable(inFile, false));
        Handle out(inheritable(outFile, true));
        Handle err(inheritable(errFile, true));
        if (!in.valid() || !out.valid() || !err.valid())
            throw std::runtime_error("cannot open redirections");

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION process{};
        const std::wstring exe = executable.wstring();
        const std::wstring dir = workDir.wstring();
        // Wine on a machine under heavy load has been seen to refuse a start
        // now and then; a program that cannot be started is no result of
        // the tool's, so the start is tried three times.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            if (attempt > 0) Sleep(200);
            started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, dir.c_str(), &startup, &process) != 0;
        }
        if (!started)
            throw std::runtime_error("cannot run " + executable.string() + " (error " +
                                     std::to_string(GetLastError()) + ")");
        Handle thread(process.hThread);
        Handle child(process.hProcess);
        WaitForSingleObject(child.get(), INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(child.get(), &code)) result.status = static_cast<int>(code);
    }
    result.out = fromTextMode(readFile(outFile));
    result.err = fromTextMode(readFile(errFile));
    return result;
}

#else

namespace {

constexpr int kNoPrivilegeDrop = 125;
constexpr uid_t kNobody = 65534;

[[noreturn]] void childFail(int code, const char* what) {
    ssize_t ignored = write(2, what, std::char_traits<char>::length(what));
    (void)ignored;
    _exit(code);
}

}  // namespace

ToolResult runProgram(const fs::path& executable, const fs::path& workDir,
                      const std::vector<std::string>& args, const std::string& stdinText,
                      bool unprivileged) {
    TempDir scratch;
    fs::path exe = executable;
    if (unprivileged) {
        // The build tree may sit where the unprivileged user cannot reach it.
        fs::permissions(scratch.path(), fs::perms(0755));
        fs::copy_file(exe, scratch.path() / exe.filename());
        exe = scratch.path() / exe.filename();
        fs::permissions(exe, fs::perms(0755));
    }
    const fs::path inFile = scratch.write("stdin", stdinText);
    const fs::path outFile = scratch.path() / "stdout";
    const fs::path errFile = scratch.path() / "stderr";

    const std::string exeName = exe.string();
    std::vector<std::string> argStore;
    argStore.push_back(exeName);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = open(inFile.c_str(), O_RDONLY);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) childFail(127, "cannot open redirections\n");
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(workDir.c_str()) != 0) childFail(127, "cannot enter working directory\n");
        if (unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                childFail(kNoPrivilegeDrop, "cannot drop privileges\n");
        }
        execv(exeName.c_str(), argv.data());
        childFail(127, "cannot run the program\n");
    }

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    ToolResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    result.privilegesKept = unprivileged && result.status == kNoPrivilegeDrop &&
                            result.err == "cannot drop privileges\n";
    return result;
}

#endif

}  // namespace kovrin::test
