// The outputs of the four shell programs that write files, in one table of
// writers: a name of the caller's own descriptor into a file opened with
// ">" and ">>", a descriptor onto the input, a size limit, the ending
// signals while the output is being made, and a full pipe with no reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/image_bytes.h"
#include "testing/no_terminal.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A scene that takes seconds to trace: two mirrors 10 apart.
const std::string SLOW_TEXT =
    "plane normal 0 0 1 point 0 0 1995 reflectivity 90 90 90 luminance 10 20 30\n"
    "plane normal 0 0 1 point 0 0 2005 reflectivity 90 90 90 luminance 10 20 30\n"
    "plane normal 1 0 0 point 900 0 0 luminance 200 0 0\n"
    "plane normal 0 1 0 point 0 900 0 luminance 0 200 0\n";

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct Writer {
    const char* name;
    std::string program;
    std::vector<std::string> options;  // before the two names
    std::string input;                 // the input's name in the test's folder
    std::string ending;                // of the name of a file that is written
    std::string input_kind;            // "would replace the ..."
    // Whether the output is open while a pipe as the input is read; else
    // the signals come while a slow scene is traced (iskalrender).
    bool reads_after_opening;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"fld2txt", FLD2TXT, {}, "in.fld", ".txt", "field file", true},
        {"txt2fld", TXT2FLD, {}, "in.txt", ".fld", "text", true},
        {"iskalrender", ISKALRENDER, {"-q", "-j", "2"}, "in.fld", ".dat", "scene", false},
        {"iskal2png", ISKAL2PNG, {}, "in.dat", ".png", "data file", true},
    };
    return all;
}

// The writer's input in dir, made from the sample scene.
void make_input(const Writer& w, const TempDir& dir) {
    const std::string path = dir.file(w.input);
    if (w.input == "in.fld") fs::copy_file(std::string(SCENES_DIR) + "/shadow.fld", path);
    if (w.input == "in.txt") fs::copy_file(std::string(SCENES_DIR) + "/shadow.txt", path);
    if (w.input == "in.dat")
        write_bytes(path, image_file_bytes(320, 175, scrambled_samples(3 * 320 * 175)));
}

std::vector<std::string> argv_of(const Writer& w, const std::string& input,
                                 const std::string& output) {
    std::vector<std::string> argv = {w.program};
    argv.insert(argv.end(), w.options.begin(), w.options.end());
    argv.push_back(input);
    argv.push_back(output);
    return argv;
}

// What the writer makes of its input, written to a new file.
std::vector<uint8_t> reference(const Writer& w, const TempDir& dir) {
    const std::string ref = dir.file("reference" + w.ending);
    const ChildRun r = run_without_terminal(argv_of(w, dir.file(w.input), ref));
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.err;
    const std::vector<uint8_t> bytes = read_bytes(ref);
    fs::remove(ref);
    return bytes;
}

std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Runs argv with its standard output at descriptor out, its standard input
// and error files of dir, every ending signal at its default action and no
// core file; the child's pid.
pid_t spawn(const std::vector<std::string>& argv, int out, const TempDir& dir) {
    const std::string in = dir.file("stdin"), err = dir.file("stderr");
    write_text(in, "");
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in_fd, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : ENDING_SIGNALS) signal(sig, SIG_DFL);
    struct rlimit no_core {
        0, 0
    };
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// The wait status, or -1 (the child then killed) when it has not ended
// within the time.
int wait_for(pid_t pid, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

bool wait_until(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        usleep(10000);
    }
    return done();
}

// The system call the process waits in: write (1), or poll (7) where a
// write waits for room.
bool waits_to_write(pid_t pid) {
    const std::string call = read_text("/proc/" + std::to_string(pid) + "/syscall");
    return call.rfind("1 ", 0) == 0 || call.rfind("7 ", 0) == 0;
}

// A name of the caller's standard output into a file opened with ">" or
// ">>": written at the file's position, so the lines around it stay.
TEST(ShellOutputs, StandardOutputByNameIntoAFileKeepsWhatIsAround) {
    for (const Writer& w : writers()) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (append ? " >>" : " >"));
            TempDir dir;
            make_input(w, dir);
            const std::vector<uint8_t> made = reference(w, dir);
            const std::string log = dir.file("log");
            write_text(log, "old\n");
            std::vector<std::string> argv = {"/bin/sh", "-c",
                                             std::string("{ echo header; \"$@\"; echo footer; } ") +
                                                 (append ? ">>" : ">") + " \"$0\"",
                                             log};
            const std::vector<std::string> program =
                argv_of(w, dir.file(w.input), "/proc/self/fd/1");
            argv.insert(argv.end(), program.begin(), program.end());
            const ChildRun r = run_without_terminal(argv);
            EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(read_text(log) == std::string(append ? "old\n" : "") + "header\n" +
                                              text_of(made) + "footer\n");
            EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{w.input, "log"}));
        }
    }
}

// A name of a descriptor that is open on the input, by the caller (3<>)
// or by the program itself (standard output closed, so that the input
// takes descriptor 1): refused, and the input stays as it was.
TEST(ShellOutputs, ADescriptorOntoTheInputIsRefused) {
    for (const Writer& w : writers()) {
        for (const char* how : {"3<>", ">&-"}) {
            SCOPED_TRACE(std::string(w.name) + " " + how);
            TempDir dir;
            make_input(w, dir);
            const std::string input = dir.file(w.input);
            const std::vector<uint8_t> before = read_bytes(input);
            const bool caller = std::strcmp(how, "3<>") == 0;
            const std::string output = caller ? "/proc/self/fd/3" : "/proc/self/fd/1";
            std::vector<std::string> argv = {"/bin/sh", "-c",
                                             caller ? "\"$@\" 3<>\"$0\"" : "\"$@\" >&-", input};
            const std::vector<std::string> program = argv_of(w, input, output);
            argv.insert(argv.end(), program.begin(), program.end());
            const ChildRun r = run_without_terminal(argv);
            EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
            EXPECT_EQ(r.err, std::string(w.name) + ": " + output + " would replace the " +
                                 w.input_kind + " it is made from\n");
            EXPECT_TRUE(read_bytes(input) == before);
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{w.input});
        }
    }
}

// A size limit below the output: the write fails with a message, and no
// temporary is left. SIGXFSZ is at its default action, which would kill.
TEST(ShellOutputs, ASizeLimitIsReported) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        make_input(w, dir);
        fs::create_directory(dir.file("out"));
        const std::string output = dir.file("out/new" + w.ending);
        const std::vector<std::string> argv = argv_of(w, dir.file(w.input), output);
        const ChildRun r = in_child_without_terminal([&] {
            struct rlimit limit {
                100, 100
            };
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_DFL);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            return 127;
        });
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
        EXPECT_EQ(r.err, std::string(w.name) + ": cannot write " + output + ": File too large\n");
        EXPECT_TRUE(names_in(dir.file("out")).empty());
    }
}

// Each ending signal while the output's new copy is being made: the
// program ends by it, its temporary is gone and the old file stays. The
// input is a pipe that gives a part and then waits (a slow scene for
// iskalrender, whose output waits for the tracing).
TEST(ShellOutputs, EachEndingSignalRemovesTheTemporary) {
    for (const Writer& w : writers()) {
        for (const int sig : ENDING_SIGNALS) {
            SCOPED_TRACE(std::string(w.name) + " " + strsignal(sig));
            TempDir dir;
            fs::create_directory(dir.file("out"));
            const std::string ending = w.reads_after_opening ? w.ending : ".png";
            const std::string old = dir.file("out/old" + ending);
            write_text(old, "the old copy");
            std::string input = dir.file("in.pipe");
            if (w.reads_after_opening) {
                ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
            } else {
                input = dir.file("slow.txt");
                write_text(input, SLOW_TEXT);
            }
            const int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const pid_t pid = spawn(argv_of(w, input, old), out, dir);
            close(out);
            int writer = -1;
            if (w.reads_after_opening) {
                writer = open(input.c_str(), O_WRONLY);
                ASSERT_GE(writer, 0);
                // A header, so that iskal2png goes on to open its output.
                const std::vector<uint8_t> header = image_file_bytes(320, 175, {});
                ASSERT_EQ(write(writer, header.data(), header.size()),
                          static_cast<ssize_t>(header.size()));
            }
            EXPECT_TRUE(wait_until([&] { return names_in(dir.file("out")).size() == 2; }, 30000));
            kill(pid, sig);
            const int status = wait_for(pid, 30000);
            if (writer >= 0) close(writer);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(names_in(dir.file("out")), std::vector<std::string>{"old" + ending});
            EXPECT_EQ(read_text(old), "the old copy");
        }
    }
}

// Standard output a pipe that is full and never read: the write waits,
// and SIGTERM still ends the program, by that signal.
TEST(ShellOutputs, AFullPipeWithNoReaderDoesNotHoldOffAStop) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        make_input(w, dir);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        const std::vector<char> block(4096, 'x');
        while (write(ends[1], block.data(), block.size()) > 0) {
        }
        while (write(ends[1], block.data(), 1) > 0) {
        }
        fcntl(ends[1], F_SETFL, 0);
        const pid_t pid = spawn(argv_of(w, dir.file(w.input), "-"), ends[1], dir);
        EXPECT_TRUE(wait_until([&] { return waits_to_write(pid); }, 60000));
        kill(pid, SIGTERM);
        const int status = wait_for(pid, 10000);
        close(ends[0]);
        close(ends[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
}

// An output that is a named pipe with no reader yet: the open waits, and
// Ctrl-C ends the program by SIGINT, not with a message of its own.
TEST(ShellOutputs, AWaitForAPipesReaderEndsByTheSignal) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        make_input(w, dir);
        const std::string pipe = dir.file("wait.pipe");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        const int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = spawn(argv_of(w, dir.file(w.input), pipe), out, dir);
        close(out);
        // Waiting in openat (257).
        EXPECT_TRUE(wait_until(
            [&] {
                return read_text("/proc/" + std::to_string(pid) + "/syscall").rfind("257 ", 0) == 0;
            },
            30000));
        kill(pid, SIGINT);
        const int status = wait_for(pid, 10000);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_EQ(read_text(dir.file("stderr")), "");
    }
}

// An input beyond the most bytes a scene's file may hold is called so, not
// "no field file". A sparse file of 64 MiB and one byte.
TEST(ShellOutputs, AnInputLargerThanTheLimitIsCalledSo) {
    TempDir dir;
    const std::string big = dir.file("big.fld");
    write_text(big, "");
    ASSERT_EQ(truncate(big.c_str(), (off_t{64} << 20) + 1), 0);
    for (const Writer& w : writers()) {
        if (w.input == "in.dat") continue;  // iskal2png reads no scene
        SCOPED_TRACE(w.name);
        const ChildRun r = run_without_terminal(argv_of(w, big, dir.file("out" + w.ending)));
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
        EXPECT_EQ(r.err, std::string(w.name) + ": " + big +
                             " is larger than 64 MiB, the most a scene's file may hold\n");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.fld"});
    }
}

}  // namespace
