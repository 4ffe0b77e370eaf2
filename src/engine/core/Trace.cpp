/*
 * Turns events into JSON lines and hands them to one process-wide sink. Record returns before any
 * formatting when no sink is set; otherwise it builds the line in a per-thread buffer through the
 * two Append helpers and passes it on with the raw fields. Frame number and time come from the
 * current World.
 */
#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>

#include "engine/core/World.h"

namespace engine::trace {
namespace {
// A function-local static is built on first use, so it is ready even if another file's static
// initializer gets here first.
std::function<void(const Entry&)>& Sink() {
    static std::function<void(const Entry&)> sink;
    return sink;
}
} // namespace

void SetSink(std::function<void(const Entry& entry)> sink) {
    Sink() = std::move(sink);
}

// Compares the key text, not the pointers; with duplicate keys the first field wins.
const TraceField* Entry::Find(std::string_view key) const {
    for (const TraceField& f : fields) {
        if (key == f.key) {
            return &f;
        }
    }
    return nullptr;
}

bool Enabled() {
    return static_cast<bool>(Sink());
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// JSON has no NaN or infinity, so these become null. 0.1234567 is written as 0.123457, and 1234567
// as 1.23457e+06.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // snprintf follows the C locale, which the program never changes.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    out += buffer;
}

void Record(std::string_view event, std::initializer_list<TraceField> fields) {
    auto& sink = Sink();
    if (!sink) {
        return;
    }
    // One line buffer per thread, kept: a line built in a frame of play takes no allocation
    // once the buffer has grown to the longest line.
    thread_local std::string line;
    line.clear();
    line.reserve(256);
    // Without a World, events still get recorded, with frame 0 and time 0.
    const World* world = World::CurrentOrNull();
    line += "{\"frame\":";
    line += std::to_string(world ? world->time.frameCount() : 0);
    line += ",\"time\":";
    AppendNumber(line, world ? world->time.time() : 0.0);
    line += ",\"event\":";
    AppendJsonString(line, event);
    for (const TraceField& f : fields) {
        line += ',';
        AppendJsonString(line, f.key);
        line += ':';
        switch (f.kind) {
        case TraceField::Kind::Int:
            line += std::to_string(f.intValue);
            break;
        case TraceField::Kind::Number:
            AppendNumber(line, f.number);
            break;
        case TraceField::Kind::Bool:
            line += f.boolValue ? "true" : "false";
            break;
        case TraceField::Kind::String:
            AppendJsonString(line, f.text);
            break;
        }
    }
    line += '}';
    // The entry views the thread's buffer, which the next Record on this thread overwrites.
    sink(Entry{line, event, fields});
}

} // namespace engine::trace
