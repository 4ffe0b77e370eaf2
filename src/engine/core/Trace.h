// The trace: one JSON line per thing that happened (scene loaded, store written, text set,
// panel shown, success, time scale changed, haptic, sound, log line), each with the frame
// number and game time. Numbers are printed in the C locale, so the same seed and script
// give a byte-identical trace.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct TraceField {
    enum class Kind { Int, Number, Bool, String };
    TraceField(const char* k, int v) : key(k), kind(Kind::Int), intValue(v) {}
    TraceField(const char* k, int64_t v) : key(k), kind(Kind::Int), intValue(v) {}
    TraceField(const char* k, uint64_t v)
        : key(k), kind(Kind::Int), intValue(static_cast<int64_t>(v)) {}
    TraceField(const char* k, double v) : key(k), kind(Kind::Number), number(v) {}
    TraceField(const char* k, float v) : key(k), kind(Kind::Number), number(v) {}
    TraceField(const char* k, bool v) : key(k), kind(Kind::Bool), boolValue(v) {}
    TraceField(const char* k, std::string_view v) : key(k), kind(Kind::String), text(v) {}
    TraceField(const char* k, const char* v) : key(k), kind(Kind::String), text(v) {}
    TraceField(const char* k, const std::string& v) : key(k), kind(Kind::String), text(v) {}

    const char* key;
    Kind kind;
    int64_t intValue = 0;
    double number = 0;
    bool boolValue = false;
    std::string_view text;
};

namespace trace {

/// One recorded event as a sink gets it: the JSON line and what it was made from, valid for
/// the call only. Reads as its line, so a sink that wants only the text takes a string_view.
struct Entry {
    std::string_view line;
    std::string_view event;
    std::initializer_list<TraceField> fields;

    /// The field with this key, or null.
    const TraceField* Find(std::string_view key) const;
    operator std::string_view() const { return line; }
};

/// Where entries go (the host's trace file and run summary); none by default.
void SetSink(std::function<void(const Entry& entry)> sink);
bool Enabled();
/// Records one event: {"frame":F,"time":T,"event":"<event>", fields...}.
void Record(std::string_view event, std::initializer_list<TraceField> fields = {});
/// Appends `text` as a JSON string literal (quoted and escaped) to `out`.
void AppendJsonString(std::string& out, std::string_view text);
/// Appends a number in the C locale with up to 6 significant digits.
void AppendNumber(std::string& out, double value);

} // namespace trace
} // namespace engine
