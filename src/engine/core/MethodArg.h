// The argument of an operation called by name: from a designer's event binding, or from a
// delayed call. Operations take nothing, or one int, float, bool or string.
#pragma once

#include <string>

namespace engine {

enum class ArgKind { None, Int, Float, Bool, String };

const char* ArgKindName(ArgKind kind);

struct MethodArg {
    ArgKind kind = ArgKind::None;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string stringValue;

    static MethodArg Int(int v) { return {ArgKind::Int, v, static_cast<float>(v)}; }
    static MethodArg Float(float v) { return {ArgKind::Float, static_cast<int>(v), v}; }
    static MethodArg Bool(bool v) { return {ArgKind::Bool, v ? 1 : 0, v ? 1.f : 0.f, v}; }
    static MethodArg String(std::string v) { return {ArgKind::String, 0, 0, false, std::move(v)}; }
};

/// Whether an argument of kind `given` can be passed where `wanted` is expected
/// (an int may stand for a float; nothing else converts).
bool ArgFits(ArgKind wanted, ArgKind given);

} // namespace engine
