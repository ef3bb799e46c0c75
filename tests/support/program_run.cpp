/*
 * Launches the test program as a child process and collects its result. RunProgram finds
 * quorvex_test_program beside the running test executable and puts its command line after any
 * launcher words. It sends the child's standard output and standard error into two unlinked
 * temporary files, waits for the child, then reads both files back. ProgramWorkspace keeps a fake
 * host tree and a working-directory tree, adds drives and files to them, and its Run passes both
 * roots to RunProgram.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vorn_test {

namespace {

namespace fs = std::filesystem;

fs::path ProgramPath() {
    char self[PATH_MAX + 1] = {};
    // readlink writes no terminating zero, so the path is built from the returned length rather
    // than read from the buffer as a C string.
    const ssize_t length = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (length <= 0) throw std::runtime_error("RunProgram: cannot find the test executable");
    return fs::path(std::string(self, static_cast<std::size_t>(length))).parent_path() / "quorvex_test_program";
}

// Captures a stream in an unlinked temporary file.
int CaptureFile() {
    char pattern[] = "/tmp/quorvex-run-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("RunProgram: mkstemp failed");
    ::unlink(pattern);
    return fd;
}

std::string ReadCapture(int fd) {
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

}  // namespace

ProgramRun RunProgram(const std::string& workingDirectory, const std::string& root,
                      const std::vector<std::string>& arguments, const std::string& controller,
                      const std::vector<std::string>& launcher) {
    const std::string program = ProgramPath().string();
    std::vector<std::string> words = launcher;
    words.insert(words.end(), {program, "--root", root, "--controller", controller, "--"});
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers point into words, which the parent keeps alive until exec replaces the child's
    // image. execv does no PATH search, so argv[0] (the first launcher word, or else the program
    // path) must be a full path.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const int out = CaptureFile();
    const int err = CaptureFile();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("RunProgram: fork failed");
    // A child that cannot enter the working directory or redirect its streams exits with 126, and
    // one whose exec fails exits with 127. _exit skips the parent's exit handlers and stdio
    // buffers.
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (::chdir(workingDirectory.c_str()) != 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int wait = 0;
    // waitpid is tried again until it reports the child, for instance after a signal interrupts
    // it.
    while (::waitpid(child, &wait, 0) < 0) {
    }
    ProgramRun run;
    // A run ended by signal 9 thus reports 137.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    run.console = ReadCapture(out);
    run.errors = ReadCapture(err);
    return run;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ProgramWorkspace::ProgramWorkspace() { host.Directory("/sys/block"); }

std::string ProgramWorkspace::Cwd() const { return fs::canonical(work.Root()).string(); }

std::string ProgramWorkspace::Path(const std::string& name) const { return work.RealPath("/" + name); }

ProgramWorkspace& ProgramWorkspace::Drive(const std::string& number) {
    NvmeNamespace ns;
    ns.blockName = "nvme" + number + "n1";
    ns.controller = "nvme" + number;
    ns.pciAddress = std::nullopt;
    host.AddNvmeNamespace(ns);
    host.File("/dev/nvme" + number, "");
    return *this;
}

ProgramWorkspace& ProgramWorkspace::File(const std::string& name, const std::string& text) {
    work.RawFile("/" + name, text);
    return *this;
}

ProgramWorkspace& ProgramWorkspace::CommandFile(const std::string& name, const Json::Value& document) {
    return File(name, Json::writeString(Json::StreamWriterBuilder(), document));
}

ProgramRun ProgramWorkspace::Run(const std::vector<std::string>& arguments, const std::string& controller) const {
    // The working directory is passed as work.Root() as it stands; Cwd gives its canonical form.
    return RunProgram(work.Root(), host.Root(), arguments, controller);
}

}  // namespace vorn_test
