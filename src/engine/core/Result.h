// A value or an error message a caller can act on (the content loader and the store return
// these; nothing throws across the frame loop).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Assert.h"

namespace engine {

struct Error {
    std::string message;
};

template <class T> class Result {
public:
    Result(T value) : _value(std::move(value)) {}
    Result(Error error) : _error(std::move(error.message)) {}

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() {
        ENGINE_ASSERT(ok(), "value() of a failed Result: check ok() first");
        return *_value;
    }
    const T& value() const {
        ENGINE_ASSERT(ok(), "value() of a failed Result: check ok() first");
        return *_value;
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    /// Empty when ok.
    const std::string& error() const { return _error; }

private:
    std::optional<T> _value;
    std::string _error;
};

/// Success or an error, with no value.
class Status {
public:
    Status() = default;
    Status(Error error) : _error(std::move(error.message)), _failed(true) {}
    static Status Ok() { return {}; }
    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return _error; }

private:
    std::string _error;
    bool _failed = false;
};

} // namespace engine
