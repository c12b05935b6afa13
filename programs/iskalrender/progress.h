// The progress bar of a frame on standard error, while it is a terminal:
// one line, redrawn at most ten times a second, shown only once the frame
// has taken half a second, and cleared at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "iskalrender/render_frame.h"

inline constexpr std::chrono::milliseconds PROGRESS_DELAY{500};   // before the bar is shown
inline constexpr std::chrono::milliseconds PROGRESS_PERIOD{100};  // between redraws

// The pass, 1 to 16, of the pixel that follows the first done pixels of
// the pass order of a width x height image; 16 once all are done.
int pass_of(long done, int16_t width, int16_t height);

// The bar's line for done of total pixels after elapsed seconds, on a
// terminal of columns columns: "pass 3/16 [####......]  18%  0:42 left",
// never longer than columns - 1 (the last column would wrap the line).
// The time left is "-:--" until a second has gone or the first pass is done.
std::string progress_line(int pass, long done, long total, double elapsed, int columns);

// The same for a picture traced in rows from the top: "rows 410/1200
// [###.......]  34%  0:42 left", where the rows done are the whole rows'
// worth of done pixels of total, rows x width; the time left once a
// second has gone or a sixteenth of the pixels is done.
std::string progress_rows_line(long done, long total, int rows, double elapsed, int columns);

struct ProgressBar {
    bool by_rows = false;  // the picture is traced in rows, not in passes
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
};

// Starts drawing the bar of progress on the terminal fd, for a frame of
// width x height pixels that starts now.
void progress_start(ProgressBar& bar, const FrameProgress& progress, int16_t width, int16_t height,
                    int fd);

// The same for a picture of rows x width pixels traced from the top.
void progress_start_rows(ProgressBar& bar, const FrameProgress& progress, int width, int rows,
                         int fd);

// Stops the bar and clears its line, if it was shown.
void progress_stop(ProgressBar& bar);
