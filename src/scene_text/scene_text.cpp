/*
 * Turns a scene text into objects and objects back into text. For reading, Parser::read cuts the
 * text into words, gathers those of a line and its continuations, and hands them to read_object,
 * which fills one object from a keyword and its values; the tables of names decide what is
 * accepted and what the messages list. The first fault empties the result and ends the reading, as
 * false is passed up from method to method. For printing, print_scene_object writes spheres and
 * planes by name and a record of any other kind as raw bytes. Both directions rest on the same
 * defaults: what the printer leaves out as zero, the parser starts at zero.
 */
#include "scene_text/scene_text.h"

#include <cstdint>
#include <cstring>

#include "field/record.h"
#include "scene_text/number_text.h"

namespace {

// What a name is followed by.
enum ValueKind {
    VALUE_TRIPLE,  // three doubles
    VALUE_NUMBER,  // one double
    VALUE_COLOUR,  // three 16-bit channels
    VALUE_BYTES,   // a sphere's 16 unused bytes, in hexadecimal
};

// Tells read_value where a name's values go: a plane's point has at 3, so its three doubles fill
// numbers[3] to numbers[5]. For VALUE_BYTES at is not read, as there is one place for such bytes.
struct ValueName {
    const char* name;
    ValueKind kind;
    int at;  // doubles: the first of Values::numbers; a colour: its Values::colours
};

// The values of one object as they are read, before it is made.
struct Values {
    // Center or normal takes slots 0 to 2; radius takes slot 3, or point slots 3 to 5. The two
    // uses overlap, which works because one Values serves one object.
    double numbers[6] = {};  // a sphere's center and radius, or a plane's normal and point
    Rgb colours[3] = {};     // diffusion, reflectivity, luminance
    uint8_t unused[16] = {};
};

// Each kind's names, in the order they are printed; the first `required`
// of them must be given.
struct ObjectForm {
    const char* keyword;
    int16_t kind;
    const ValueName* names;
    int count;
    int required;
    const char* listing;  // the names, for a message
};

// The required names come first, because read_values checks them by counting from the front. It
// also keeps one flag per name in an array of six, so a longer table needs a larger array there.
const ValueName SPHERE_NAMES[] = {
    {"center", VALUE_TRIPLE, 0},    {"radius", VALUE_NUMBER, 3},
    {"diffusion", VALUE_COLOUR, 0}, {"reflectivity", VALUE_COLOUR, 1},
    {"luminance", VALUE_COLOUR, 2}, {"unused", VALUE_BYTES, 0},
};
const ValueName PLANE_NAMES[] = {
    {"normal", VALUE_TRIPLE, 0},    {"point", VALUE_TRIPLE, 3},
    {"diffusion", VALUE_COLOUR, 0}, {"reflectivity", VALUE_COLOUR, 1},
    {"luminance", VALUE_COLOUR, 2},
};

// The counts are written by hand and must match the tables above, and so must the listing, which
// is only shown and not used to look up a name.
const ObjectForm FORMS[] = {
    {"sphere", KIND_SPHERE, SPHERE_NAMES, 6, 2,
     "center, radius, diffusion, reflectivity, luminance, unused"},
    {"plane", KIND_PLANE, PLANE_NAMES, 5, 2, "normal, point, diffusion, reflectivity, luminance"},
};

constexpr int UNUSED_BYTES = 16;
constexpr int QUOTED_MOST = 40;  // bytes of a word shown in a message

// One word of the text and where it begins.
struct Word {
    std::string_view text;
    int line;
    int column;
};

// Whether word is hexadecimal digits, two a byte, however many.
bool is_hex_word(std::string_view word) {
    if (word.empty() || word.size() % 2 != 0) return false;
    for (char c : word) {
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) return false;
    }
    return true;
}

// The "\r" is here so that lines ending in "\r\n" read like others. "\n" is missing because
// Parser::read has already split the text at it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The length of the UTF-8 sequence of a printable character at text, or 0:
// a control character (C0, DEL or C1), a stray or cut byte. Only those are
// safe to show on a terminal as they are.
std::size_t printable_length(std::string_view text) {
    // Reads text[0] at once, so the text must not be empty; quoted calls this only while bytes are
    // left.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = b(0);
    if (first < 0x80) return first >= 0x20 && first != 0x7F ? 1 : 0;
    // The first byte gives the length. 80 to BF are continuation bytes and cannot begin a
    // character; C0 and C1 could only begin overlong forms, so both groups give 0.
    std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || text.size() < length) return 0;
    // The mask keeps the payload bits of the first byte: 1F for two bytes, 0F for three, 07 for
    // four. With C3 97 that is 3, then 3 << 6 | 17 (hex), which makes D7, the multiplication sign.
    uint32_t code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (b(i) & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. A smaller one is an overlong
    // form: E0 80 AF decodes to 2F, below 800, and is refused. Surrogates and codes past 10FFFF
    // are no characters either.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return code >= 0xA0 ? length : 0;  // U+0080 to U+009F are controls too
}

// A word in quotes for a message: what cannot be shown as it is (a control
// character, a byte of no character) as \xNN, and a long word cut short.
std::string quoted(std::string_view word) {
    std::string text = "\"";
    // Counts pieces: a whole UTF-8 sequence, an escaped quote or backslash, and a \xNN each add
    // one, whatever their width in the message.
    std::size_t shown = 0;
    for (std::size_t at = 0; at < word.size();) {
        // Tested before the next piece is taken, so the dots appear only when something is left
        // out: a word of exactly 40 plain letters is shown whole.
        if (shown >= QUOTED_MOST) {
            text += "...";
            break;
        }
        const std::size_t length = printable_length(word.substr(at));
        if (length > 0 && word[at] != '"' && word[at] != '\\') {
            text.append(word.substr(at, length));
            at += length;
        } else if (word[at] == '"' || word[at] == '\\') {
            // Escaping these two keeps the message unambiguous: a quote in the word cannot look
            // like the closing one, nor a backslash in it like the start of a \xNN.
            text += '\\';
            text += word[at++];
        } else {
            static const char HEX[] = "0123456789abcdef";
            // Unsigned, because a plain char may be negative from 80 up, and byte >> 4 would then
            // index before HEX.
            const unsigned char byte = static_cast<unsigned char>(word[at++]);
            text += "\\x";
            text += HEX[byte >> 4];
            text += HEX[byte & 0xF];
        }
        ++shown;
    }
    return text + "\"";
}

// The reading methods return false once a fault is recorded, and their callers must return at
// once: reading on could add objects to a result marked bad or replace the first fault with a
// later one.
struct Parser {
    SceneText& result;

    // Returns false so that a caller can record and leave in one statement. Objects from earlier,
    // correct lines are dropped too, so a bad text does not yield half a scene.
    bool fault(int line, int column, const std::string& message) {
        result.status = SCENE_TEXT_BAD;
        result.objects.clear();
        result.places.clear();
        result.line = line;
        result.column = column;
        result.message = message;
        return false;
    }
    bool fault(const Word& at, const std::string& message) {
        return fault(at.line, at.column, message);
    }

    // Words are joined without regard to where they are split, so the bytes may come in groups of
    // any whole number of bytes and across continued lines. words[0] is the keyword.
    bool read_raw(const std::vector<Word>& words) {
        uint8_t bytes[FIELD_RECORD_SIZE];
        int count = 0;
        const std::string expected = "expected 68 bytes in hexadecimal after \"raw\"";
        for (std::size_t i = 1; i < words.size(); ++i) {
            // Passing only the space that is left keeps parse_hex within bytes. Once 68 are read
            // the room is 0, and a further word is refused.
            const int room = FIELD_RECORD_SIZE - count;
            const int n = parse_hex(words[i].text, bytes + count, room);
            if (n >= 0) {
                count += n;
                continue;
            }
            // A word of proper digit pairs that was still turned down is too long for the room:
            // with 66 bytes read, "01020304" brings 4 where 2 fit. Any other refused word is not
            // hexadecimal.
            if (is_hex_word(words[i].text)) {
                return fault(words[i], "\"raw\" takes 68 bytes, and " + quoted(words[i].text) +
                                           " goes past them");
            }
            return fault(words[i], expected + ", found " + quoted(words[i].text));
        }
        if (count < FIELD_RECORD_SIZE) {
            // There is no word to point at where bytes are missing, so the keyword's place is
            // given; "raw" alone says it found only 0.
            return fault(words[0], expected + ", found only " + std::to_string(count));
        }
        // The kind in the bytes is not checked, so "raw" can also spell out a sphere or a plane.
        result.objects.push_back(decode_record(bytes));
        return true;
    }

    // Reads what follows the name at words[i], moving i past it.
    bool read_value(const std::vector<Word>& words, std::size_t& i, const ValueName& value,
                    Values& values) {
        // i is the caller's own index. On success it must end at the first word not used here,
        // since the loop in read_values does not advance it by itself.
        const Word& name = words[i++];
        const std::string after = " after \"" + std::string(name.text) + "\"";
        switch (value.kind) {
            case VALUE_TRIPLE:
            case VALUE_NUMBER: {
                const int count = value.kind == VALUE_TRIPLE ? 3 : 1;
                const std::string expected =
                    std::string(count == 3 ? "expected three numbers" : "expected a number") +
                    after;
                for (int k = 0; k < count; ++k, ++i) {
                    // The line ran out of words, so the fault is placed at the name that lacks its
                    // values.
                    if (i == words.size()) return fault(name, expected);
                    switch (parse_double(words[i].text, &values.numbers[value.at + k])) {
                        case NUMBER_TEXT_OK:
                            // Leaves only the switch; the for loop goes on to the next number.
                            break;
                        case NUMBER_TEXT_NOT_A_NUMBER:
                            return fault(words[i], expected + ", found " + quoted(words[i].text));
                        case NUMBER_TEXT_OUT_OF_RANGE:
                            return fault(words[i], quoted(words[i].text) +
                                                       " is beyond the range of a double");
                    }
                }
                return true;
            }
            case VALUE_COLOUR: {
                const std::string expected = "expected three integers from -32768 to 32767" + after;
                int16_t channels[3];
                for (int k = 0; k < 3; ++k, ++i) {
                    if (i == words.size()) return fault(name, expected);
                    // Both ways to fail share one message because it already states the range:
                    // 32768 and "red" are refused with the same words.
                    if (parse_channel(words[i].text, &channels[k]) != NUMBER_TEXT_OK) {
                        return fault(words[i], expected + ", found " + quoted(words[i].text));
                    }
                }
                values.colours[value.at] = {channels[0], channels[1], channels[2]};
                return true;
            }
            case VALUE_BYTES: {
                const std::string expected = "expected 32 hexadecimal digits" + after;
                if (i == words.size()) return fault(name, expected);
                // All 16 bytes must stand in one word; unlike those of "raw" they cannot be split
                // into groups, and a shorter word is a fault as well.
                if (parse_hex(words[i].text, values.unused, UNUSED_BYTES) != UNUSED_BYTES) {
                    return fault(words[i], expected + ", found " + quoted(words[i].text));
                }
                ++i;
                return true;
            }
        }
        return true;
    }

    bool read_object(const std::vector<Word>& words) {
        if (!read_values(words)) return false;
        // Added only after read_values has added the object, so objects and places stay the same
        // length and the same index fits both. words must not be empty here.
        result.places.push_back({words[0].line, words[0].column});
        return true;
    }

    bool read_values(const std::vector<Word>& words) {
        const Word& keyword = words[0];
        // Comes before the table lookup because "raw" has no named values and so no entry in
        // FORMS.
        if (keyword.text == "raw") return read_raw(words);
        const ObjectForm* form = nullptr;
        for (const ObjectForm& f : FORMS) {
            if (keyword.text == f.keyword) form = &f;
        }
        if (form == nullptr) {
            return fault(keyword,
                         "expected \"sphere\" or \"plane\" at the start of an object, "
                         "found " +
                             quoted(keyword.text));
        }
        // Made afresh for each object, so a colour or unused bytes left out are zero and not those
        // of the line before.
        Values values;
        bool given[6] = {};
        const ValueName* previous = nullptr;
        // No step in the loop head: read_value moves i past the name and its values, so each pass
        // begins where a name is due.
        for (std::size_t i = 1; i < words.size();) {
            const Word& name = words[i];
            int found = -1;
            for (int n = 0; n < form->count; ++n) {
                if (name.text == form->names[n].name) found = n;
            }
            if (found < 0) {
                double number;
                // A number in the place of a name most likely belongs to the value before it, so
                // "radius 1 2" is answered with "radius" takes one number, and "2" is one too
                // many. A number out of range counts here too. After unused bytes this is skipped,
                // as digits there are no list of numbers.
                if (previous != nullptr && previous->kind != VALUE_BYTES &&
                    parse_double(name.text, &number) != NUMBER_TEXT_NOT_A_NUMBER) {
                    const char* takes = previous->kind == VALUE_NUMBER   ? "one number"
                                        : previous->kind == VALUE_TRIPLE ? "three numbers"
                                                                         : "three integers";
                    return fault(name, "\"" + std::string(previous->name) + "\" takes " + takes +
                                           ", and " + quoted(name.text) + " is one too many");
                }
                return fault(name, "expected a name of a " + std::string(form->keyword) +
                                       "'s values (" + form->listing + "), found " +
                                       quoted(name.text));
            }
            // A repeated name is refused even when its values are the same, and the fault is
            // placed at the second one.
            if (given[found]) {
                return fault(name, quoted(name.text) + " is given twice");
            }
            given[found] = true;
            previous = &form->names[found];
            if (!read_value(words, i, *previous, values)) return false;
        }
        // Checked in table order, so a bare "sphere" is told about "center" first, and about
        // "radius" only when the center is there.
        for (int n = 0; n < form->required; ++n) {
            if (!given[n]) {
                return fault(keyword, "a " + std::string(form->keyword) + " needs \"" +
                                          form->names[n].name + "\"");
            }
        }

        const double* v = values.numbers;
        const ObjectColours colours = {values.colours[0], values.colours[1], values.colours[2]};
        if (form->kind == KIND_SPHERE) {
            FieldObject sphere = make_sphere({v[0], v[1], v[2]}, v[3], colours);
            // make_sphere takes no unused bytes, so they are copied in afterwards and before the
            // object is stored.
            std::memcpy(sphere.sphere.unused, values.unused, UNUSED_BYTES);
            result.objects.push_back(sphere);
        } else {
            // Any form that is not a sphere is made a plane here, so a new entry in FORMS needs a
            // branch of its own.
            result.objects.push_back(make_plane({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, colours));
        }
        return true;
    }

    // Splits the text into words, line by line, and reads an object from
    // the words of each line and of the lines that continue it.
    bool read(std::string_view text) {
        // Outlives the single line: the words of a continued line stay here until a line without a
        // "\" completes the object.
        std::vector<Word> words;
        bool continued = false;  // the line ends in "\"
        int line = 1;
        for (std::size_t start = 0;; ++line) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view row = text.substr(start, end - start);
            // Cleared for each line, so a blank or comment line after a "\" ends the object
            // instead of being skipped.
            continued = false;
            for (std::size_t i = 0; i < row.size();) {
                if (is_blank(row[i])) {
                    ++i;
                } else if (row[i] == '#') {
                    // A "#" need not follow a blank: "1#2" is the word "1" and a comment.
                    break;
                } else if (row[i] == '\\') {
                    std::size_t next = i + 1;
                    while (next < row.size() && is_blank(row[next])) ++next;
                    // Only blanks or a comment may follow the "\". This is found while the line is
                    // being split, so it is reported before any fault in the words to its left.
                    if (next < row.size() && row[next] != '#') {
                        return fault(line, static_cast<int>(i + 1),
                                     "a \"\\\" continues a line only at its end");
                    }
                    continued = true;
                    break;
                } else {
                    const std::size_t from = i;
                    // The first byte is known to belong to a word, so this takes at least one and
                    // the outer loop moves on. Stopping at "\" lets "120\" be the number 120 and a
                    // continuation.
                    while (i < row.size() && !is_blank(row[i]) && row[i] != '#' && row[i] != '\\') {
                        ++i;
                    }
                    words.push_back({row.substr(from, i - from), line, static_cast<int>(from + 1)});
                }
            }
            if (!continued && !words.empty()) {
                if (!read_object(words)) return false;
                words.clear();
            }
            // A text that ends in "\n" gets one more pass over an empty line, which also completes
            // an object whose last line was continued.
            if (end == text.size()) break;
            start = end + 1;
        }
        // A last line that is continued goes on into nothing: its object
        // is what it holds.
        if (!words.empty()) return read_object(words);
        return true;
    }
};

// Doubles, colour triples and the like as words after a name.
std::string words_of(const Vector& v) {
    return format_double(v.x) + " " + format_double(v.y) + " " + format_double(v.z);
}

// Each triple begins with a space, so the result can be appended to the geometry as it is;
// object_line depends on that space. With all colours zero the result is empty.
std::string colour_words(const FieldObject& object) {
    std::string text;
    const struct {
        const char* name;
        Rgb colour;
    } triples[] = {{"diffusion", object.diffusion},
                   {"reflectivity", object.reflectivity},
                   {"luminance", object.luminance}};
    for (const auto& t : triples) {
        if (t.colour.red == 0 && t.colour.green == 0 && t.colour.blue == 0) continue;
        text += " " + std::string(t.name) + " " + std::to_string(t.colour.red) + " " +
                std::to_string(t.colour.green) + " " + std::to_string(t.colour.blue);
    }
    return text;
}

constexpr std::size_t LINE_MOST = 79;  // columns of a printed line before it is continued
const char CONTINUED[] = " \\\n    ";

// The geometry, then the colours on the same line when there is room.
std::string object_line(const std::string& geometry, const std::string& colours) {
    if (colours.empty()) return geometry;
    // The sum decides: the floor "plane normal 0 1 0 point 0 -1100 0" has 34 columns and "
    // diffusion 90 90 90" has 19, so 53 stay on one line. A sum of 79 still fits, 80 does not. The
    // geometry itself is not split, however long.
    if (geometry.size() + colours.size() <= LINE_MOST) return geometry + colours;
    // CONTINUED brings its own indentation, so the leading space of the colours is cut off.
    return geometry + CONTINUED + colours.substr(1);
}

std::string raw_lines(const FieldObject& object) {
    uint8_t bytes[FIELD_RECORD_SIZE];
    encode_record(object, bytes);
    // Grouped as the record is: the kind, six doubles, three colours.
    std::string text = "raw " + format_hex(bytes, 2);
    // The doubles start at byte 2 and take 8 bytes each, up to 50; the colours take 6 each from
    // there to 68. The breaks before the fourth double and before the colours are for the reader's
    // eye, as read_raw accepts any grouping by bytes.
    for (int i = 0; i < 6; ++i) {
        text += (i == 3 ? CONTINUED : " ") + format_hex(bytes + 2 + 8 * i, 8);
    }
    text += CONTINUED;
    for (int i = 0; i < 3; ++i) text += (i == 0 ? "" : " ") + format_hex(bytes + 50 + 6 * i, 6);
    return text;
}

}  // namespace

SceneText parse_scene_text(std::string_view text) {
    SceneText result;
    // The bool can be dropped because fault has already set the status in result, which the Parser
    // holds by reference.
    Parser{result}.read(text);
    return result;
}

std::string print_scene_object(const FieldObject& object) {
    switch (object.kind) {
        case KIND_SPHERE: {
            const Vector center = object.sphere.center;
            std::string text = object_line("sphere center " + words_of(center) + " radius " +
                                               format_double(object.sphere.radius),
                                           colour_words(object));
            uint8_t unused[UNUSED_BYTES];
            std::memcpy(unused, object.sphere.unused, UNUSED_BYTES);
            const uint8_t zeros[UNUSED_BYTES] = {};
            // Bytes that are zero are left out, since reading supplies the zeros. Otherwise they
            // go on a continued line of their own, whatever room the line before has.
            if (std::memcmp(unused, zeros, UNUSED_BYTES) != 0) {
                text += CONTINUED + std::string("unused ") + format_hex(unused, UNUSED_BYTES);
            }
            return text + "\n";
        }
        case KIND_PLANE: {
            const Vector normal = object.plane.normal;
            const Vector point = object.plane.point;
            return object_line("plane normal " + words_of(normal) + " point " + words_of(point),
                               colour_words(object)) +
                   "\n";
        }
        // Every kind without a form of its own ends here, so there is no record that cannot be
        // printed.
        default:
            return raw_lines(object) + "\n";
    }
}

std::string print_scene_text(const FieldObject* objects, std::size_t count) {
    std::string text;
    // Each object's text ends in "\n" and not in a continuation, so the texts can simply be
    // joined. A count of 0 gives an empty text and does not touch objects.
    for (std::size_t i = 0; i < count; ++i) text += print_scene_object(objects[i]);
    return text;
}
