/*
 * Turns script text into a list of actions ordered by frame. LoadScript accepts a regular file of
 * bounded size and passes its text to ParseScript, which splits each line into words and reads the
 * time, the verb and the arguments in that order. The first bad line ends the parse with an error
 * that names file and line, and no partial list is returned. A `drag` is expanded here into plain
 * down, move and up actions, so whoever plays the list needs no notion of a gesture.
 */
#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

// What one script may ask for. A script is typed by a person or written by a tool, and a slip
// (an extra zero, a file that is not a script) must be refused rather than fill the memory.
constexpr size_t kMaxScriptBytes = size_t{1} << 20;
constexpr size_t kMaxLineLength = 1000;
// Checked after each line, so the list can overshoot by what one line adds: at most 36,002
// actions, from the longest drag.
constexpr size_t kMaxActions = 100'000;
constexpr int64_t kMaxDragFrames = 36'000; // ten minutes at 60 frames a second
// The same bound as --max-frames: no run gets further.
constexpr int64_t kMaxFrame = 1'000'000'000;
// Pointer positions are pixels; anything this far off any screen is a typing slip.
constexpr double kMaxCoordinate = 1e6;

// The whole word has to be a number: "12px" fails because strtod stops before the end, and "inf",
// "nan" or "1e999" fail the finiteness test. `out` may be overwritten even when the result is
// false.
bool ParseNumber(const std::string& word, double& out) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

/// Decimal digits only, at most `max`: frame numbers and counts.
bool ParseCount(const std::string& word, int64_t max, int64_t& out) {
    // Eighteen digits stay below the int64_t limit of about 9.2e18, so stoll cannot throw. Signs
    // are refused along with every other non-digit.
    if (word.empty() || word.size() > 18 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoll(word);
    return out <= max;
}

// Reads "f30" or "1.5s" into a frame number of at least 1. `why` is set when the result is false,
// and `frame` is meaningful when it is true.
bool ParseWhen(const std::string& word, double frameSeconds, int64_t& frame, std::string& why) {
    const std::string expected = "expected a time (f<frame> or <seconds>s), got \"" + word + "\"";
    double value = 0;
    if (word.size() > 1 && word[0] == 'f') {
        if (!ParseCount(word.substr(1), kMaxFrame, frame) || frame < 1) {
            // Tells two mistakes apart: if only digits follow the 'f', the number itself is out of
            // range ("f0"); otherwise the word is no time at all ("fx").
            why = word.find_first_not_of("0123456789", 1) == std::string::npos
                      ? "frame " + word.substr(1) + " is outside 1 to " + std::to_string(kMaxFrame)
                      : expected;
            return false;
        }
        return true;
    }
    if (word.size() > 1 && word.back() == 's') {
        if (!ParseNumber(word.substr(0, word.size() - 1), value) || value < 0) {
            why = expected;
            return false;
        }
        // Rounds up to the first frame that reaches the time: with 1/60 s frames, 0.51 s is 30.6
        // frames and becomes 31. The small subtraction absorbs division error, so that
        // 90.0000000001 gives 90 and not 91.
        const double frames = std::ceil(value / frameSeconds - 1e-9);
        // Compared while still a double, because converting a value too large for int64_t is
        // undefined.
        if (frames > static_cast<double>(kMaxFrame)) {
            why = "time " + word + " is past frame " + std::to_string(kMaxFrame);
            return false;
        }
        // Frame n ends at n * frameSeconds: the first frame whose end reaches the time.
        frame = std::max<int64_t>(1, static_cast<int64_t>(frames));
        return true;
    }
    why = expected;
    return false;
}

/// A call's argument is passed as an int, a float, a bool or text, whichever it reads as (see
/// Game::RunCall); a number that would not survive that conversion is refused here.
std::string CheckCallArgument(const std::string& argument) {
    // An empty string as the result means that the argument is acceptable.
    if (argument.empty()) {
        return {};
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // mistaken for this one.
    errno = 0;
    const long long whole = std::strtoll(argument.c_str(), &end, 10);
    // A word that is entirely an integer is settled here. "3000000000" is refused as too big for
    // an int and does not fall through to be read as a float.
    if (end && *end == '\0') {
        return errno == ERANGE || whole < std::numeric_limits<int>::min() ||
                       whole > std::numeric_limits<int>::max()
                   ? "argument " + argument + " does not fit in an int"
                   : std::string();
    }
    // Catches "1e39", which exceeds a float, and also "inf" and "nan", which strtod reads as
    // numbers. Words that are not numbers, such as "true", pass through.
    const double number = std::strtod(argument.c_str(), &end);
    if (end && *end == '\0' &&
        (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())) {
        return "argument " + argument + " is not a finite number";
    }
    return {};
}

} // namespace

engine::Result<std::vector<ScriptAction>>
ParseScript(const std::string& text, const std::string& fileName, double frameSeconds) {
    std::vector<ScriptAction> actions;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before the line can be skipped, so blank and comment lines keep error messages
        // in step with the file.
        ++number;
        auto fail = [&](const std::string& why) {
            return engine::Error{fileName + ":" + std::to_string(number) + ": " + why};
        };
        if (line.size() > kMaxLineLength) {
            return fail("line longer than " + std::to_string(kMaxLineLength) + " characters");
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            // "#1" is a pointer id; any other word starting with '#' begins a comment.
            if (word[0] == '#' &&
                !(word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1])))) {
                break;
            }
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        ScriptAction a;
        a.line = number;
        if (std::string why; !ParseWhen(w[0], frameSeconds, a.frame, why)) {
            return fail(why);
        }
        if (w.size() < 2) {
            return fail("expected an action after the time");
        }
        const std::string& verb = w[1];
        std::vector<std::string> args(w.begin() + 2, w.end());
        // A pointer id is the last word of the line and is removed here, because the verbs below
        // check their exact argument count. `f90 down 300 200 #1` is left with two arguments. For
        // `call` the word stays, since it may be the method's argument.
        if (!args.empty() && args.back().size() > 1 && args.back()[0] == '#' && verb != "call") {
            double id = 0;
            if (!ParseNumber(args.back().substr(1), id) || id < 0 || id > 9) {
                return fail("pointer id must be #0 to #9");
            }
            a.pointer = static_cast<int>(id);
            args.pop_back();
        }
        // Reads two neighbouring arguments, x at `i` and y at `i + 1`. On failure `out` is left
        // untouched.
        auto position = [&](size_t i, engine::Vec2& out) {
            double x = 0;
            double y = 0;
            if (args.size() < i + 2 || !ParseNumber(args[i], x) || !ParseNumber(args[i + 1], y) ||
                std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate) {
                return false;
            }
            out = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (verb == "down" || verb == "move") {
            a.kind = verb == "down" ? ScriptAction::Kind::Down : ScriptAction::Kind::Move;
            if (args.size() != 2 || !position(0, a.position)) {
                return fail(verb + ": expected <x> <y>");
            }
            a.hasPosition = true;
            actions.push_back(a);
        } else if (verb == "up") {
            a.kind = ScriptAction::Kind::Up;
            if (!args.empty()) {
                if (args.size() != 2 || !position(0, a.position)) {
                    return fail("up: expected nothing or <x> <y>");
                }
                a.hasPosition = true;
            }
            actions.push_back(a);
        } else if (verb == "drag") {
            engine::Vec2 from;
            engine::Vec2 to;
            int64_t n = 0;
            // The count's bound is deliberately far above kMaxDragFrames, so that a drag that is
            // merely too long gets the more precise message below.
            if (args.size() != 5 || !position(0, from) || !position(2, to) ||
                !ParseCount(args[4], std::numeric_limits<int64_t>::max() / 2, n) || n < 1) {
                return fail("drag: expected <x0> <y0> <x1> <y1> <frames>");
            }
            if (n > kMaxDragFrames) {
                return fail("drag: " + std::to_string(n) + " frames is longer than the longest " +
                            "gesture, " + std::to_string(kMaxDragFrames) + " frames");
            }
            // Copied from `a` to carry the pointer id and the source line into each step.
            ScriptAction step = a;
            step.hasPosition = true;
            step.kind = ScriptAction::Kind::Down;
            step.position = from;
            actions.push_back(step);
            // `f100 drag 540 500 540 900 20` presses at frame 100, moves at frames 101 to 120 with
            // y rising 20 pixels a frame, and releases at 121. At i == n the factor is exactly 1,
            // so the last move reaches `to`, and the release reuses that position.
            for (int64_t i = 1; i <= n; ++i) {
                step.kind = ScriptAction::Kind::Move;
                step.frame = a.frame + i;
                step.position =
                    from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
                actions.push_back(step);
            }
            step.kind = ScriptAction::Kind::Up;
            step.frame = a.frame + n + 1;
            actions.push_back(step);
        } else if (verb == "call") {
            if (args.size() < 2 || args.size() > 3) {
                return fail("call: expected <object path> <Type.Method> [argument]");
            }
            a.kind = ScriptAction::Kind::Call;
            a.objectPath = args[0];
            a.method = args[1];
            a.argument = args.size() == 3 ? args[2] : "";
            if (std::string why = CheckCallArgument(a.argument); !why.empty()) {
                return fail("call: " + why);
            }
            actions.push_back(a);
        } else if (verb == "quit") {
            a.kind = ScriptAction::Kind::Quit;
            actions.push_back(a);
        } else {
            return fail("unknown action \"" + verb + "\" (down, move, up, drag, call, quit)");
        }
        if (actions.size() > kMaxActions) {
            return fail("more than " + std::to_string(kMaxActions) + " actions in one script");
        }
    }
    // Needed even for a file written in time order, since a drag's later steps can fall after the
    // lines that follow it. The stable sort keeps actions of one frame in the order they were
    // written, so a press stays ahead of a move on the same frame.
    std::stable_sort(
        actions.begin(), actions.end(),
        [](const ScriptAction& x, const ScriptAction& y) { return x.frame < y.frame; });
    return actions;
}

engine::Result<std::vector<ScriptAction>> LoadScript(const std::string& path, double frameSeconds) {
    // Looked at before opening: opening a FIFO would wait for a writer, and a device such as
    // /dev/zero never ends.
    std::error_code ec;
    // Follows links, so a link to a regular file is accepted.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return engine::Error{path + ": cannot be read" + (ec ? ": " + ec.message() : "")};
    }
    if (!std::filesystem::is_regular_file(status)) {
        return engine::Error{path + ": is not a regular file"};
    }
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (!ec && bytes > kMaxScriptBytes) {
        return engine::Error{path + ": longer than " + std::to_string(kMaxScriptBytes) +
                             " bytes, the most a script may be"};
    }
    std::ifstream in(path, std::ios::binary);
    // `ec` still holds the outcome of file_size. When that failed, `bytes` is the largest
    // uintmax_t, so this has to return before the buffer is allocated.
    if (ec || !in) {
        return engine::Error{path + ": cannot be read"};
    }
    std::string text(static_cast<size_t>(bytes), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The file may have shrunk since its size was taken; cutting to the count actually read drops
    // the leftover zero bytes.
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseScript(text, path, frameSeconds);
}

} // namespace app
