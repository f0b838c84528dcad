#include "support/tool_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace kovrin::test {

namespace fs = std::filesystem;

namespace {

constexpr int kNoPrivilegeDrop = 125;
constexpr uid_t kNobody = 65534;

[[noreturn]] void childFail(int code, const char* what) {
    ssize_t ignored = write(2, what, std::char_traits<char>::length(what));
    (void)ignored;
    _exit(code);
}

}  // namespace

ToolResult runTool(const fs::path& workDir, const std::vector<std::string>& args,
                   const std::string& stdinText, bool unprivileged) {
    return runProgram(KOVRIN_EXE, workDir, args, stdinText, unprivileged);
}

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

}  // namespace kovrin::test
