// Collects the trace while alive, so a test can read what a device service recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Trace.h"

namespace sandart_test {

class TraceLines {
public:
    TraceLines() {
        engine::trace::SetSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~TraceLines() { engine::trace::SetSink(nullptr); }
    std::vector<std::string> lines;
};

} // namespace sandart_test
