// The answer stream against a model of its grammar.
//
// The input is the answers, up to a first zero byte, and after it the reads
// to make: each byte one read of a double ("%lf"), an integer ("%d"), a word
// ("%s") or three of a kind (a prompt's "%lf %lf %lf", "%d %d %d"). Without
// a zero byte the reads are those of an object's entry, over and over. The
// same answers come from a text and from a descriptor that hands them over
// in pieces of a few bytes; after every read the two streams and the model
// agree on what was read, what it gave and what is left, and a read that
// fails leaves its value as it was.
//
// The model: every read skips blanks (space, tab, the line ends, vertical
// tab, form feed); a double is a sign, digits with at most one point among
// them (at least one digit), and an exponent only where digits follow its
// e and sign, converted as std::from_chars converts it; an integer is a sign
// and digits, of which only the last 16 count for the value modulo 2^16
// (10^16 is a multiple of 2^16); a word runs up to the next blank.
#include <sys/socket.h>
#include <unistd.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "terminal/console.h"

namespace {

enum Read { READ_DOUBLE, READ_INT, READ_WORD, READ_DOUBLES, READ_INTS, READ_KINDS };

// An object's entry: a centre (three doubles), a radius, three triples of
// integers, then the next command's file name.
const uint8_t ENTRY[] = {READ_DOUBLES, READ_DOUBLE, READ_INTS, READ_INTS, READ_INTS, READ_WORD};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Model {
    std::string text;
    std::size_t pos = 0;

    std::size_t digits_from(std::size_t at) const {
        std::size_t n = 0;
        while (at + n < text.size() && is_digit(text[at + n])) ++n;
        return n;
    }
    bool skip_blanks() {
        while (pos < text.size() && is_blank(text[pos])) ++pos;
        return pos < text.size();
    }
    bool read_double(double& value) {
        if (!skip_blanks()) return false;
        std::size_t at = pos;
        if (text[at] == '+' || text[at] == '-') ++at;
        const std::size_t whole = digits_from(at);
        at += whole;
        std::size_t fraction = 0;
        if (at < text.size() && text[at] == '.') {
            fraction = digits_from(at + 1);
            if (whole + fraction > 0) at += 1 + fraction;
        }
        if (whole + fraction == 0) return false;
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            std::size_t e = at + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
            const std::size_t exponent = digits_from(e);
            if (exponent > 0) at = e + exponent;
        }
        // from_chars takes no plus sign.
        const std::size_t from = text[pos] == '+' ? pos + 1 : pos;
        double v = 0;
        const auto [end, error] = std::from_chars(text.data() + from, text.data() + at, v);
        FUZZ_CHECK(end == text.data() + at);
        // Out of range: the stream gives the infinity or the tiny value
        // that strtod rounds to; the model leaves it at that.
        value = error == std::errc() ? v : std::nan("out of range");
        pos = at;
        return true;
    }
    bool read_int(int16_t& value) {
        if (!skip_blanks()) return false;
        std::size_t at = pos;
        const bool negative = text[at] == '-';
        if (text[at] == '+' || text[at] == '-') ++at;
        const std::size_t digits = digits_from(at);
        if (digits == 0) return false;
        const std::size_t last = digits > 16 ? digits - 16 : 0;
        uint64_t v = 0;
        for (std::size_t i = last; i < digits; ++i)
            v = v * 10 + static_cast<uint64_t>(text[at + i] - '0');
        v %= 65536;
        if (negative) v = (65536 - v) % 65536;
        value = static_cast<int16_t>(static_cast<uint16_t>(v));
        pos = at + digits;
        return true;
    }
    bool read_word(std::string& word) {
        if (!skip_blanks()) return false;
        std::size_t n = 0;
        while (pos + n < text.size() && !is_blank(text[pos + n])) ++n;
        word = text.substr(pos, n);
        pos += n;
        return true;
    }
};

constexpr double UNSET = -12345.678;  // a value no read may change when it fails
constexpr int16_t UNSET_INT = -4321;
const std::string UNSET_WORD = "(unset)";

bool same_double(double model, double got) {
    if (std::isnan(model)) return std::isinf(got) || std::fabs(got) < DBL_MIN;
    return std::memcmp(&model, &got, sizeof got) == 0;
}

// Hands the text over in pieces, one message each, as a terminal hands
// over what was typed: the reader gets each piece with a read of its own.
// One writer thread serves every input: a thread started for each one
// would grow the sanitizer's memory by a little every time, until the run
// ends for lack of memory.
struct PieceWriter {
    std::mutex lock;
    std::condition_variable changed;
    std::string text;
    std::vector<std::size_t> sizes;
    int end = -1;  // the socket's end to write to; -1 once the writing is over

    [[noreturn]] void serve() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [this] { return end >= 0; });
            std::size_t at = 0;
            for (std::size_t k = 0; at < text.size(); ++k) {
                const std::size_t n = std::min(sizes[k % sizes.size()], text.size() - at);
                // The reader may stop early: a closed socket ends the writing.
                if (send(end, text.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
                at += n;
            }
            close(end);
            end = -1;
            changed.notify_all();
        }
    }
};

PieceWriter* piece_writer = nullptr;

// The text in pieces of the given sizes, for one input.
struct Pieces {
    int reader = -1;

    Pieces(const std::string& text, const std::vector<std::size_t>& sizes) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
        reader = ends[0];
        std::lock_guard<std::mutex> held(piece_writer->lock);
        piece_writer->text = text;
        piece_writer->sizes = sizes;
        piece_writer->end = ends[1];
        piece_writer->changed.notify_all();
    }
    ~Pieces() {
        close(reader);
        std::unique_lock<std::mutex> held(piece_writer->lock);
        piece_writer->changed.wait(held, [] { return piece_writer->end < 0; });
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    piece_writer = new PieceWriter;  // lives as long as the process
    std::thread([] { piece_writer->serve(); }).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::size_t text_size = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
    const std::string text(reinterpret_cast<const char*>(data), text_size);
    std::vector<uint8_t> reads(ENTRY, ENTRY + sizeof ENTRY);
    if (zero != nullptr) reads.assign(zero + 1, data + size);
    if (reads.empty()) reads.push_back(READ_WORD);
    // Pieces of 1 to 16 bytes, their sizes taken from the input's bytes.
    std::vector<std::size_t> sizes = {4096};
    if (size > 0) sizes.assign(data, data + size);
    for (std::size_t& n : sizes) n = 1 + n % 16;

    Model model{text};
    AnswerStream from_text = answer_stream_from_text(text);
    Pieces pieces(text, sizes);
    AnswerStream from_pieces = {pieces.reader, {}, 0, false};
    AnswerStream* streams[] = {&from_text, &from_pieces};

    // As many reads as the text could feed, and some after its end.
    const std::size_t count = text.size() + 8;
    for (std::size_t k = 0; k < count; ++k) {
        const int read = reads[k % reads.size()] % READ_KINDS;
        switch (read) {
            case READ_DOUBLE:
            case READ_DOUBLES: {
                const int wanted = read == READ_DOUBLE ? 1 : 3;
                double expected[3] = {UNSET, UNSET, UNSET};
                int converted = 0;
                while (converted < wanted && model.read_double(expected[converted])) ++converted;
                for (AnswerStream* in : streams) {
                    double got[3] = {UNSET, UNSET, UNSET};
                    const int n = wanted == 1 ? answer_read_double(*in, got[0])
                                              : answer_read_doubles(*in, &got[0], &got[1], &got[2]);
                    FUZZ_CHECK(n == converted);
                    for (int i = 0; i < 3; ++i) FUZZ_CHECK(same_double(expected[i], got[i]));
                }
                break;
            }
            case READ_INT:
            case READ_INTS: {
                const int wanted = read == READ_INT ? 1 : 3;
                int16_t expected[3] = {UNSET_INT, UNSET_INT, UNSET_INT};
                int converted = 0;
                while (converted < wanted && model.read_int(expected[converted])) ++converted;
                for (AnswerStream* in : streams) {
                    int16_t got[3] = {UNSET_INT, UNSET_INT, UNSET_INT};
                    const int n = wanted == 1 ? answer_read_int16(*in, got[0])
                                              : answer_read_int16s(*in, &got[0], &got[1], &got[2]);
                    FUZZ_CHECK(n == converted);
                    for (int i = 0; i < 3; ++i) FUZZ_CHECK(got[i] == expected[i]);
                }
                break;
            }
            default: {
                std::string expected = UNSET_WORD;
                const bool found = model.read_word(expected);
                for (AnswerStream* in : streams) {
                    std::string got = UNSET_WORD;
                    FUZZ_CHECK(answer_read_word(*in, got) == found);
                    FUZZ_CHECK(got == expected);
                }
                break;
            }
        }
        // What is left: the text stream stands where the model stands.
        FUZZ_CHECK(from_text.pos == model.pos);
    }
    // What is left, word for word, to the end of both streams.
    for (;;) {
        std::string expected;
        const bool found = model.read_word(expected);
        for (AnswerStream* in : streams) {
            std::string got;
            FUZZ_CHECK(answer_read_word(*in, got) == found);
            FUZZ_CHECK(got == expected);
        }
        if (!found) break;
    }
    return 0;
}
