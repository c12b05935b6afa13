#include "cli/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "testing/byte_file.h"
#include "testing/no_terminal.h"
#include "testing/temp_dir.h"

namespace {

const int ENDING[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// SIGQUIT's default leaves a core file; none is wanted of a test.
void no_core_file() {
    struct rlimit none {
        0, 0
    };
    setrlimit(RLIMIT_CORE, &none);
}

// A new copy of dir/old begun, its temporary beside it; false when it
// could not be.
bool begin_copy(const TempDir& dir, OutputFile* file) {
    return output_file_open(dir.file("old").c_str(), OutputOptions{}, file) == OUTPUT_FILE_OK &&
           output_file_write(*file, "new", 3);
}

// Each signal ends the program by itself at once, and the temporary of the
// copy not committed goes with it: the old file stays alone, as it was.
TEST(EndingSignals, EndNow) {
    for (int sig : ENDING) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        write_text(dir.file("old"), "old");
        const ChildRun r = in_child_without_terminal([&] {
            no_core_file();
            ending_signals_catch(SIGNAL_ENDS_NOW);
            OutputFile file;
            if (!begin_copy(dir, &file) || names_in(dir.path()).size() != 2) return 1;
            raise(sig);
            return 2;
        });
        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig) << r.status;
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old"});
        EXPECT_EQ(read_text(dir.file("old")), "old");
    }
}

// Each signal sets the stop and the program goes on, to end by the first
// signal when it has stopped, its temporary removed then.
TEST(EndingSignals, StopAndEndLater) {
    for (int sig : ENDING) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        write_text(dir.file("old"), "old");
        const ChildRun r = in_child_without_terminal([&] {
            no_core_file();
            ending_signals_catch(SIGNAL_STOPS);
            if (ending_signals_stop().load() || ending_signals_caught() != 0) return 1;
            raise(sig);
            // A second signal neither ends the program nor takes the first's place.
            raise(sig == SIGTERM ? SIGINT : SIGTERM);
            if (!ending_signals_stop().load() || ending_signals_caught() != sig) return 2;
            if (ending_signals_count().load() != 2) return 4;
            OutputFile file;
            if (!begin_copy(dir, &file)) return 3;
            end_by_signal(ending_signals_caught());
        });
        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig) << r.status;
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old"});
    }
}

// A signal ignored when the program started (as nohup starts it) stays
// ignored, either way.
TEST(EndingSignals, IgnoredStaysIgnored) {
    for (SignalEnding how : {SIGNAL_ENDS_NOW, SIGNAL_STOPS}) {
        for (int sig : ENDING) {
            SCOPED_TRACE(std::string(strsignal(sig)) + (how == SIGNAL_STOPS ? ", stop" : ""));
            const ChildRun r = in_child_without_terminal([&] {
                signal(sig, SIG_IGN);
                ending_signals_catch(how);
                raise(sig);
                return ending_signals_stop().load() ? 1 : 0;
            });
            EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
        }
    }
}

// The end comes by the signal even where it is blocked or caught.
TEST(EndingSignals, EndByASignalBlockedOrCaught) {
    for (int sig : ENDING) {
        SCOPED_TRACE(strsignal(sig));
        const ChildRun r = in_child_without_terminal([&]() -> int {
            no_core_file();
            ending_signals_catch(SIGNAL_STOPS);
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, sig);
            sigprocmask(SIG_BLOCK, &set, nullptr);
            end_by_signal(sig);
        });
        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig) << r.status;
    }
}

// A signal once the output is committed finds the work done: the program
// goes on to its end, and the new file stays.
TEST(EndingSignals, ASignalAfterTheCommitFindsTheWorkDone) {
    for (int sig : ENDING) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        write_text(dir.file("old"), "old");
        const ChildRun r = in_child_without_terminal([&] {
            no_core_file();
            ending_signals_catch(SIGNAL_ENDS_NOW);
            OutputFile file;
            if (!begin_copy(dir, &file) || output_file_commit(file) != OUTPUT_FILE_OK) return 1;
            raise(sig);
            return output_file_close(file) == OUTPUT_FILE_OK ? 0 : 2;
        });
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
        EXPECT_EQ(read_text(dir.file("old")), "new");
    }
}

// A size limit kills no program: the write fails with EFBIG.
TEST(EndingSignals, ASizeLimitFailsTheWrite) {
    for (SignalEnding how : {SIGNAL_ENDS_NOW, SIGNAL_STOPS}) {
        TempDir dir;
        const ChildRun r = in_child_without_terminal([&] {
            ending_signals_catch(how);
            struct rlimit limit {
                4, 4
            };
            setrlimit(RLIMIT_FSIZE, &limit);
            OutputFile file;
            if (output_file_open(dir.file("new").c_str(), OutputOptions{}, &file) !=
                OUTPUT_FILE_OK) {
                return 1;
            }
            const bool written = output_file_write(file, "more than four", 14);
            output_file_close(file);
            return !written && file.error == EFBIG ? 0 : 2;
        });
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
        EXPECT_TRUE(names_in(dir.path()).empty());
    }
}

}  // namespace
