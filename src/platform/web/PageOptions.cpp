/*
 * Turns a page's query string into command-line arguments, checking each parameter against one
 * fixed table. PageArguments cuts the query at '&', splits each part at its first '=', and only
 * then decodes name and value, so an escaped %26 or %3D stays inside the text it belongs to. The
 * decoded name is looked up, and its table entry decides how the value is treated. The first
 * parameter refused ends the call with an error, and the arguments gathered before it are dropped.
 */
#include "platform/web/PageOptions.h"

#include <array>

namespace platform {
namespace {

struct Allowed {
    std::string_view name;
    bool flag; ///< takes no value
};

// What a player or a tester may ask for from the address bar.
constexpr std::array kAllowed{
    Allowed{"autoplay", true}, Allowed{"cycles", false},     Allowed{"fixed-step", true},
    Allowed{"level", false},   Allowed{"max-frames", false}, Allowed{"platform", false},
    Allowed{"scene", false},   Allowed{"seed", false},       Allowed{"verbose", true},
};

// Gives -1 for anything but a hex digit; DecodeQueryComponent tests for that before it combines
// two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The match is exact and case-sensitive, and the result points into the constant table, so it
// stays valid.
const Allowed* Find(std::string_view name) {
    for (const Allowed& a : kAllowed) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

std::string AllowedList() {
    std::string list;
    for (const Allowed& a : kAllowed) {
        list += list.empty() ? "" : ", ";
        list += a.name;
    }
    return list;
}

} // namespace

std::string DecodeQueryComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%4a" gives 4 * 16 + 10 = 74, the letter 'J'.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c; // a stray '%' stays as it is, as in a browser
        }
    }
    return out;
}

engine::Result<std::vector<std::string>> PageArguments(std::string_view query) {
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    std::vector<std::string> arguments;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view part = query.substr(0, end);
        // The last part has no '&' after it: npos + 1 would wrap to 0 and the same text would be
        // read forever.
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (part.empty()) {
            continue; // "a&&b", a trailing '&'
        }
        const size_t equals = part.find('=');
        const std::string name = DecodeQueryComponent(part.substr(0, equals));
        const bool hasValue = equals != std::string_view::npos;
        const std::string value = hasValue ? DecodeQueryComponent(part.substr(equals + 1)) : "";
        const Allowed* allowed = Find(name);
        if (!allowed) {
            return engine::Error{"the address asks for \"" + name +
                                 "\", which the page does not take (it takes " + AllowedList() +
                                 ")"};
        }
        if (allowed->flag) {
            // 0 and false add nothing, nor do they withdraw the same flag given earlier in the
            // query.
            if (!hasValue || value.empty() || value == "1" || value == "true") {
                arguments.push_back("--" + name);
            } else if (value != "0" && value != "false") {
                return engine::Error{"the address gives \"" + name + "\" the value \"" + value +
                                     "\"; it is a switch: leave the value out, or give 1 or 0"};
            }
            continue;
        }
        if (!hasValue || value.empty()) {
            return engine::Error{"the address gives \"" + name + "\" no value; write " + name +
                                 "=VALUE"};
        }
        // One argument, so that a value can never be read as an option of its own.
        arguments.push_back("--" + name + "=" + value);
    }
    return arguments;
}

} // namespace platform
