#include "screen/screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chafa.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/frame_encoder.h"
#include "screen/kitty_image.h"
#include "screen/screen_fit.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/terminal_query.h"
#include "terminal/terminal_reply.h"

namespace {

// The alternate screen, which saves the cursor and the text under it, no
// cursor, no automatic wrap at the last column.
constexpr char ENTER_BYTES[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// GNU screen has an alternate screen only with its altscreen setting, and
// does not tell whether it is on. Without it the picture covers the text,
// and only a saved cursor brings the text that follows back to its place;
// with it, a cursor restored after leaving the alternate screen goes
// home. So there the cursor is saved first, and restored before the
// alternate screen is left: right either way.
constexpr char GNU_SCREEN_ENTER_BYTES[] =
    "\x1b"
    "7\x1b[?1049h\x1b[?25l\x1b[?7l";
// A black screen, whatever the terminal's own background colour is: the
// default rendition, a black background (black_background) and a clear.
constexpr char CLEAR_START[] = "\x1b[0m";
constexpr char CLEAR_END[] = "\x1b[2J";
// Synchronized output: the terminal shows a frame only once it is complete.
constexpr char SYNC_BEGIN[] = "\x1b[?2026h";
constexpr char SYNC_END[] = "\x1b[?2026l";
// Giving the terminal back: CAN and ST end an image sequence cut short,
// then the modes of ENTER_BYTES are undone. The alternate screen is
// cleared before it is left: tmux 3.3a, resized while in it, copies its
// long rows onto the normal screen otherwise.
constexpr char RESTORE_START[] = "\x18\x1b\\";
constexpr char RESTORE_END[] = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[2J\x1b[?1049l";
constexpr char GNU_SCREEN_RESTORE_END[] =
    "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[2J\x1b"
    "8\x1b[?1049l";

// How long the first entry waits for the terminal's replies: every
// terminal measured answered within 20 ms (VTE 11 to 19 ms); one that
// answers nothing (Eterm) costs this much before the first picture.
constexpr long QUERY_WAIT_MS = 100;
// The least time between two frames while the picture changes, and the
// longest: a frame is handed over at the next test for a key once this
// long has passed since the last one, however little changed.
constexpr long PRESENT_GAP_MS = 100;
constexpr long LONGEST_GAP_MS = 250;
// With a single processor, the presenter takes its time from the drawing:
// it waits this many times as long as a frame took (within the two gaps
// above), so that it costs the drawing little.
constexpr long LONE_PROCESSOR_FACTOR = 40;
// Threads that chafa may use for one frame.
constexpr int MOST_ENCODER_THREADS = 4;

long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

// What the first entry found out, kept for the life of the program.
struct Setup {
    bool queried = false;
    TerminalEnvironment environment;
    TerminalReplies replies;
    Encoding encoding = Encoding::SYMBOLS;
    ColourDepth depth = ColourDepth::DIRECT;
    CellSize reported_cell;  // what the replies told of the cell size
    int processors = 1;
    std::string restore;  // the restore bytes for this encoding
    std::string enter;    // the bytes that enter graphics mode
    std::string clear;    // the bytes that clear the screen to black
};

// What the drawing thread and the presenter share, under lock.
struct Presenter {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    KitFrame* pending = nullptr;  // the copy handed over, when has_pending
    bool has_pending = false;
    bool busy = false;  // a handed frame is not presented yet
    bool stop = false;
    long cost_ms = 0;  // how long the last frame took to present
    // The kit's frame has changes not handed over, because the gap since
    // the last frame had not passed when the drawing tested for a key: from
    // unshown_due_ms on, the presenter copies the frame itself whenever the
    // drawing thread has lent it (it then changes nothing in it until it
    // takes it back), in case the drawing is long in its next step.
    long unshown_due_ms = -1;  // -1: nothing unshown
    bool lent = false;
    long sleeping_until_ms = -1;  // the due time the presenter knows of; -1: none

    // Set up by the drawing thread.
    pthread_t thread{};
    bool running = false;  // the thread runs (else frames are presented inline)
    int wake_read = -1;    // a byte on this pipe wakes the presenter
    int wake_write = -1;

    // The presenter's own.
    KitFrame* shown = nullptr;  // the frame it presents
    FrameEncoder* encoder = nullptr;
    Placement placement;
    bool first = true;  // the first frame after entering
    unsigned stops = 0, continues = 0, resizes = 0;
    std::string out;

    // The status line (screen_set_status), under the lock, and whether
    // it changed since it was last written.
    std::string status;
    bool status_changed = false;
    // The picture shown in place of the frame (screen_set_picture), under
    // the lock, and the presenter's copy of it.
    std::vector<uint8_t> picture;
    int picture_width = 0, picture_height = 0;  // 0: the frame is shown
    bool picture_changed = false;
    std::vector<uint8_t> shown_picture;
    int shown_picture_width = 0, shown_picture_height = 0;
};

// The terminal screen: one for the program, never destroyed (the
// presenter is stopped at exit). It shows the frame of the kit that draws
// on it.
struct TerminalScreen final : FrameScreen {
    Setup setup;
    Presenter presenter;
    bool graphics = false;
    bool prepared = false;  // the presenter's pipe and frames were made (or failed)
    // They were made. The drawing thread asks this, never the presenter's
    // frame pointers, which the presenter swaps under its lock.
    bool ready = false;

    // The drawing thread's side.
    const KitFrame* frame = nullptr;  // the kit's frame, from the first entry on
    // The frame last handed over, by the drawing thread or copied by the
    // presenter from a lent frame.
    std::atomic<uint64_t> handed_generation{0};
    std::atomic<long> last_hand_off_ms{0};

    bool available() override {
        return terminal_fd() >= 0 && terminal_shows_pictures(terminal_environment());
    }
    void enter(const KitFrame& kit_frame) override;
    void leave() override;
    void look(const KitFrame& kit_frame) override;
    bool pause(const KitFrame& kit_frame) override;
    void take_back() override;
    void show(const KitFrame& kit_frame) override;
};

// The status line written on the window's last row, cut to its width
// less one column (a character in the last column may wrap).
void append_status(const Setup& setup, const std::string& status, std::string& out) {
    if (status.empty()) return;
    int columns = 0, rows = 0, width = 0, height = 0;
    terminal_window_size(columns, rows, width, height);
    if (rows < 1 || columns < 2) return;
    out += "\x1b[" + std::to_string(rows) + ";1H\x1b[0m";
    out += black_background(setup.depth);
    out += "\x1b[37m\x1b[2K";
    int shown = 0;
    for (char c : status) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!continuation && ++shown > columns - 1) break;
        out += c;
    }
    out += "\x1b[0m";
}

void wake_presenter(const Presenter& p) {
    char byte = 1;
    ssize_t ignored = write(p.wake_write, &byte, 1);
    (void)ignored;
}

// Encodes and writes the frame the presenter holds; full lays the picture
// out again over a black screen, enter first switches to the graphics
// screen (after a stop gave the terminal back).
void present(TerminalScreen& screen, bool full, bool enter, const std::string& status) {
    const Setup& setup = screen.setup;
    Presenter& p = screen.presenter;
    long start = now_ms();
    if (p.encoder == nullptr) {
        p.encoder = frame_encoder_create(setup.encoding, setup.depth,
                                         best_symbol_set(setup.depth, setup.environment.utf8));
    }
    if (full) {
        int columns = 0, rows = 0, width = 0, height = 0;
        terminal_window_size(columns, rows, width, height);
        CellSize cell = cell_size(columns, rows, width, height, setup.reported_cell);
        bool sixels = setup.encoding == Encoding::SIXELS;
        p.placement = fit_picture(columns, rows, cell, sixels ? setup.replies.sixel_max_width : 0,
                                  sixels ? setup.replies.sixel_max_height : 0);
    }
    std::string& out = p.out;
    out.assign(SYNC_BEGIN);
    if (enter) {
        terminal_allow_frames(true);
        out += setup.enter;
    }
    if (full) out += setup.clear;
    // A black picture on the screen just cleared black needs no drawing;
    // that saves encoding the empty frame of every entry.
    if (p.shown_picture_width > 0) {
        frame_encoder_draw_rgb(p.encoder, p.shown_picture.data(), p.shown_picture_width,
                               p.shown_picture_height, p.placement, out);
    } else if (!full || !frame_is_black(*p.shown)) {
        frame_encoder_draw(p.encoder, *p.shown, p.placement, out);
    } else if (setup.encoding == Encoding::KITTY) {
        out += kitty_image_delete();
    }
    append_status(setup, status, out);
    out += SYNC_END;
    terminal_write_frame(out.data(), out.size());
    long cost = now_ms() - start;
    pthread_mutex_lock(&p.lock);
    p.cost_ms = cost;
    pthread_mutex_unlock(&p.lock);
}

// One round of the presenter: takes a handed frame, looks at the signal
// counts, and presents when there is anything to show. False once asked
// to stop.
bool present_step(TerminalScreen& screen) {
    Presenter& p = screen.presenter;
    pthread_mutex_lock(&p.lock);
    bool stop = p.stop;
    bool frame = p.has_pending;
    if (frame) {
        KitFrame* swap = p.pending;
        p.pending = p.shown;
        p.shown = swap;
        p.has_pending = false;
    } else if (p.lent && p.unshown_due_ms >= 0 && now_ms() >= p.unshown_due_ms &&
               screen.frame->generation != screen.handed_generation) {
        // Under the lock, which the drawing thread takes to change the
        // frame again.
        std::memcpy(static_cast<void*>(p.shown), screen.frame, sizeof(KitFrame));
        screen.handed_generation = screen.frame->generation;
        screen.last_hand_off_ms = now_ms();
        p.unshown_due_ms = -1;
        p.busy = true;
        frame = true;
    }
    const bool status_changed = p.status_changed;
    p.status_changed = false;
    const std::string status = p.status;
    if (p.picture_changed) {
        p.shown_picture = p.picture;
        p.shown_picture_width = p.picture_width;
        p.shown_picture_height = p.picture_height;
        p.picture_changed = false;
        frame = true;
    } else if (p.shown_picture_width > 0) {
        // A picture stands in place of the frame: the frame's changes
        // show nothing new.
        frame = false;
    }
    pthread_mutex_unlock(&p.lock);
    if (stop) return false;
    unsigned stops = terminal_stop_count();
    unsigned continues = terminal_continue_count();
    unsigned resizes = terminal_resize_count();
    bool enter = stops != p.stops;
    if (continues != p.continues) terminal_reapply_modes();
    bool full = p.first || enter || continues != p.continues || resizes != p.resizes;
    p.stops = stops;
    p.continues = continues;
    p.resizes = resizes;
    if (frame || (full && !p.first)) {
        present(screen, full, enter, status);
        p.first = false;
    } else if (status_changed && !p.first) {
        // The status line alone: the picture stands as it is.
        std::string& out = p.out;
        out.assign(SYNC_BEGIN);
        append_status(screen.setup, status, out);
        out += SYNC_END;
        terminal_write_frame(out.data(), out.size());
    }
    pthread_mutex_lock(&p.lock);
    if (!p.has_pending) p.busy = false;
    pthread_mutex_unlock(&p.lock);
    return true;
}

void* present_loop(void* argument) {
    TerminalScreen& screen = *static_cast<TerminalScreen*>(argument);
    Presenter& p = screen.presenter;
    for (;;) {
        // Until woken, or until unshown changes are due: then at once if
        // the frame is lent, else until the drawing lends it again.
        int timeout = -1;
        pthread_mutex_lock(&p.lock);
        p.sleeping_until_ms = -1;
        if (p.unshown_due_ms >= 0 && !p.has_pending) {
            long left = p.unshown_due_ms - now_ms();
            if (left > 0) {
                timeout = static_cast<int>(left);
                p.sleeping_until_ms = p.unshown_due_ms;
            } else if (p.lent) {
                timeout = 0;
            }
        }
        pthread_mutex_unlock(&p.lock);
        struct pollfd w {
            p.wake_read, POLLIN, 0
        };
        if (poll(&w, 1, timeout) > 0) {
            char drained[64];
            while (read(p.wake_read, drained, sizeof drained) > 0) {
            }
        }
        if (!present_step(screen)) return nullptr;
    }
}

// Copies the frame for the presenter. Unless forced, only when the
// presenter is done with the last one; whether it did.
bool hand_off(TerminalScreen& screen, bool force) {
    Presenter& p = screen.presenter;
    pthread_mutex_lock(&p.lock);
    if (p.busy && !force) {
        pthread_mutex_unlock(&p.lock);
        return false;
    }
    std::memcpy(static_cast<void*>(p.pending), screen.frame, sizeof(KitFrame));
    p.has_pending = true;
    p.unshown_due_ms = -1;
    p.busy = true;
    pthread_mutex_unlock(&p.lock);
    screen.handed_generation = screen.frame->generation;
    screen.last_hand_off_ms = now_ms();
    if (p.running) {
        wake_presenter(p);
    } else {
        present_step(screen);  // no thread: presented here and now
    }
    return true;
}

long present_gap_ms(TerminalScreen& screen) {
    if (screen.setup.processors > 1) return PRESENT_GAP_MS;
    Presenter& p = screen.presenter;
    pthread_mutex_lock(&p.lock);
    long cost = p.cost_ms;
    pthread_mutex_unlock(&p.lock);
    long gap = cost * LONE_PROCESSOR_FACTOR;
    if (gap < PRESENT_GAP_MS) return PRESENT_GAP_MS;
    return gap < LONGEST_GAP_MS ? gap : LONGEST_GAP_MS;
}

// Hands the frame over when it changed and the gap since the last frame
// has passed.
void hand_off_when_due(TerminalScreen& screen) {
    if (!screen.graphics || !screen.ready || !screen.presenter.running) {
        return;
    }
    if (screen.frame->generation == screen.handed_generation) return;
    if (now_ms() - screen.last_hand_off_ms < present_gap_ms(screen)) return;
    hand_off(screen, false);
}

void start_presenter(TerminalScreen& screen) {
    Presenter& p = screen.presenter;
    p.stop = false;
    p.busy = false;
    p.has_pending = false;
    p.first = true;
    p.lent = false;
    p.unshown_due_ms = -1;
    p.sleeping_until_ms = -1;
    // Signals are handled by the drawing thread; the presenter and chafa's
    // threads (which it starts, and which inherit this) never see them,
    // except the faults that a thread raises in itself.
    sigset_t block, previous;
    sigfillset(&block);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    p.running = pthread_create(&p.thread, nullptr, present_loop, &screen) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void stop_presenter(Presenter& p) {
    if (!p.running) return;
    pthread_mutex_lock(&p.lock);
    p.stop = true;
    pthread_mutex_unlock(&p.lock);
    wake_presenter(p);
    pthread_join(p.thread, nullptr);
    p.running = false;
}

TerminalScreen& the_screen() {
    static TerminalScreen screen;
    return screen;
}

void stop_presenter_at_exit() { stop_presenter(the_screen().presenter); }

void make_restore_bytes(Setup& setup) {
    const bool gnu_screen = terminal_environment().gnu_screen;
    setup.enter = gnu_screen ? GNU_SCREEN_ENTER_BYTES : ENTER_BYTES;
    setup.restore = RESTORE_START;
    if (setup.queried && setup.encoding == Encoding::KITTY) {
        setup.restore += kitty_image_delete();
    }
    setup.restore += gnu_screen ? GNU_SCREEN_RESTORE_END : RESTORE_END;
    terminal_set_restore_bytes(setup.restore.data(), setup.restore.size());
}

// Asks the terminal what it can show and waits for the answers; keys
// typed meanwhile stay waiting for the program.
void query_terminal(TerminalScreen& screen) {
    Setup& setup = screen.setup;
    setup.queried = true;
    setup.environment = terminal_environment();
    setup.processors = processors();
    setup.replies = key_query_terminal(terminal_query_text(setup.environment), QUERY_WAIT_MS);
    setup.encoding = choose_encoding(setup.replies, setup.environment);
    setup.depth = choose_colour_depth(setup.replies, setup.environment);
    int columns = 0, rows = 0, width = 0, height = 0;
    terminal_window_size(columns, rows, width, height);
    setup.reported_cell = reported_cell_size(setup.replies, columns, rows);
    int threads = setup.processors - 1;
    if (threads > MOST_ENCODER_THREADS) threads = MOST_ENCODER_THREADS;
    chafa_set_n_threads(threads > 1 ? threads : 1);
}

// The presenter's pipe and frames, made on the first entry. False when
// they could not be made: then nothing is ever shown.
bool prepare_once(TerminalScreen& screen) {
    Presenter& p = screen.presenter;
    if (screen.prepared) return screen.ready;
    screen.prepared = true;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    p.wake_read = pipe_fds[0];
    p.wake_write = pipe_fds[1];
    p.pending = new KitFrame;
    p.shown = new KitFrame;
    terminal_set_wake_fd(p.wake_write);
    // Registered after the terminal's own, so it runs before it.
    std::atexit(stop_presenter_at_exit);
    screen.ready = true;
    return true;
}

void TerminalScreen::enter(const KitFrame& kit_frame) {
    frame = &kit_frame;
    if (graphics) {
        // Entered again: the cleared frame is shown as a new one.
        if (ready) hand_off(*this, true);
        return;
    }
    graphics = true;
    if (terminal_fd() < 0 || !prepare_once(*this)) return;
    presenter.stops = terminal_stop_count();
    presenter.continues = terminal_continue_count();
    presenter.resizes = terminal_resize_count();
    make_restore_bytes(setup);
    terminal_set_key_mode(true);
    terminal_write(setup.enter.data(), setup.enter.size());
    if (!setup.queried) {
        query_terminal(*this);
        make_restore_bytes(setup);
        setup.clear = std::string(CLEAR_START) + black_background(setup.depth) + CLEAR_END;
    }
    terminal_write(setup.clear.data(), setup.clear.size());
    terminal_allow_frames(true);
    start_presenter(*this);
    hand_off(*this, true);
}

void TerminalScreen::leave() {
    if (!graphics) return;
    graphics = false;
    if (!ready) return;
    stop_presenter(presenter);
    presenter.lent = false;
    // The next entry shows the kit's frame again.
    presenter.picture.clear();
    presenter.picture_width = presenter.picture_height = 0;
    presenter.shown_picture_width = presenter.shown_picture_height = 0;
    presenter.picture_changed = false;
    presenter.unshown_due_ms = -1;
    // Writes the restore bytes and puts the modes back.
    terminal_restore();
}

void TerminalScreen::look(const KitFrame&) { hand_off_when_due(*this); }

// Between two steps of the drawing: the frame is handed over when the gap
// has passed, else lent to the presenter until the next change, so that
// the changes are shown in time however long the next step takes.
bool TerminalScreen::pause(const KitFrame&) {
    if (!graphics || !ready || !presenter.running) return false;
    if (frame->generation == handed_generation) return false;
    const long due = last_hand_off_ms + present_gap_ms(*this);
    if (now_ms() >= due && hand_off(*this, false)) return false;
    Presenter& p = presenter;
    pthread_mutex_lock(&p.lock);
    p.lent = true;
    p.unshown_due_ms = due;
    // A fast drawing lends its frame at every step: the presenter is woken
    // only when it does not know of this due time yet.
    const bool wake = p.sleeping_until_ms != due;
    p.sleeping_until_ms = due;
    pthread_mutex_unlock(&p.lock);
    if (wake) wake_presenter(p);
    return true;
}

void TerminalScreen::take_back() {
    pthread_mutex_lock(&presenter.lock);
    presenter.lent = false;
    pthread_mutex_unlock(&presenter.lock);
}

void TerminalScreen::show(const KitFrame&) {
    if (!graphics || !ready) return;
    if (frame->generation != handed_generation) hand_off(*this, true);
}

}  // namespace

FrameScreen& terminal_screen() { return the_screen(); }

bool screen_in_graphics() { return the_screen().graphics; }

void screen_set_status(const std::string& line) {
    TerminalScreen& screen = the_screen();
    Presenter& p = screen.presenter;
    pthread_mutex_lock(&p.lock);
    const bool changed = p.status != line;
    if (changed) {
        p.status = line;
        p.status_changed = true;
    }
    pthread_mutex_unlock(&p.lock);
    if (changed && screen.graphics && screen.ready && p.running) wake_presenter(p);
}

bool screen_shows_pictures() {
    const TerminalScreen& screen = the_screen();
    return screen.graphics && screen.ready && screen.presenter.running &&
           frame_encoder_takes_rgb(screen.setup.encoding, screen.setup.depth);
}

void screen_set_picture(const uint8_t* rgb, int width, int height) {
    TerminalScreen& screen = the_screen();
    Presenter& p = screen.presenter;
    if (rgb != nullptr && !screen_shows_pictures()) return;
    pthread_mutex_lock(&p.lock);
    if (rgb == nullptr || width < 1 || height < 1) {
        p.picture.clear();
        p.picture_width = p.picture_height = 0;
    } else {
        p.picture.assign(rgb, rgb + static_cast<std::size_t>(width) * height * 3);
        p.picture_width = width;
        p.picture_height = height;
    }
    p.picture_changed = true;
    pthread_mutex_unlock(&p.lock);
    if (screen.graphics && screen.ready && p.running) wake_presenter(p);
}

const char* screen_encoding_name() {
    const Setup& setup = the_screen().setup;
    return setup.queried ? encoding_name(setup.encoding) : "none";
}
