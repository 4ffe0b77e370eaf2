#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace app {
namespace {

bool ParseNumber(const std::string& word, double& out) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool ParseWhen(const std::string& word, double frameSeconds, int64_t& frame) {
    double value = 0;
    if (word.size() > 1 && word[0] == 'f') {
        if (!ParseNumber(word.substr(1), value) || value < 1 || value != std::floor(value)) {
            return false;
        }
        frame = static_cast<int64_t>(value);
        return true;
    }
    if (word.size() > 1 && word.back() == 's') {
        if (!ParseNumber(word.substr(0, word.size() - 1), value) || value < 0) {
            return false;
        }
        // Frame n ends at n * frameSeconds: the first frame whose end reaches the time.
        frame = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(value / frameSeconds - 1e-9)));
        return true;
    }
    return false;
}

} // namespace

engine::Result<std::vector<ScriptAction>> ParseScript(const std::string& text,
                                                      const std::string& fileName,
                                                      double frameSeconds) {
    std::vector<ScriptAction> actions;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            // "#1" is a pointer id; any other word starting with '#' begins a comment.
            if (word[0] == '#' && !(word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1])))) {
                break;
            }
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        auto fail = [&](const std::string& why) {
            return engine::Error{fileName + ":" + std::to_string(number) + ": " + why};
        };
        ScriptAction a;
        a.line = number;
        if (!ParseWhen(w[0], frameSeconds, a.frame)) {
            return fail("expected a time (f<frame> or <seconds>s), got \"" + w[0] + "\"");
        }
        if (w.size() < 2) {
            return fail("expected an action after the time");
        }
        const std::string& verb = w[1];
        std::vector<std::string> args(w.begin() + 2, w.end());
        if (!args.empty() && args.back().size() > 1 && args.back()[0] == '#' &&
            verb != "call") {
            double id = 0;
            if (!ParseNumber(args.back().substr(1), id) || id < 0 || id > 9) {
                return fail("pointer id must be #0 to #9");
            }
            a.pointer = static_cast<int>(id);
            args.pop_back();
        }
        auto position = [&](size_t i, engine::Vec2& out) {
            double x = 0;
            double y = 0;
            if (args.size() < i + 2 || !ParseNumber(args[i], x) || !ParseNumber(args[i + 1], y)) {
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
            double frames = 0;
            if (args.size() != 5 || !position(0, from) || !position(2, to) ||
                !ParseNumber(args[4], frames) || frames < 1 || frames != std::floor(frames)) {
                return fail("drag: expected <x0> <y0> <x1> <y1> <frames>");
            }
            const auto n = static_cast<int64_t>(frames);
            ScriptAction step = a;
            step.hasPosition = true;
            step.kind = ScriptAction::Kind::Down;
            step.position = from;
            actions.push_back(step);
            for (int64_t i = 1; i <= n; ++i) {
                step.kind = ScriptAction::Kind::Move;
                step.frame = a.frame + i;
                step.position = from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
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
            actions.push_back(a);
        } else if (verb == "quit") {
            a.kind = ScriptAction::Kind::Quit;
            actions.push_back(a);
        } else {
            return fail("unknown action \"" + verb + "\" (down, move, up, drag, call, quit)");
        }
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.frame < y.frame; });
    return actions;
}

engine::Result<std::vector<ScriptAction>> LoadScript(const std::string& path, double frameSeconds) {
    std::ifstream in(path);
    if (!in) {
        return engine::Error{path + ": cannot be read"};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path, frameSeconds);
}

} // namespace app
