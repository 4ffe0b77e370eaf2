/*
 * Builds content values and looks into them. Each factory sets the kind and the data that goes
 * with it and leaves the rest at defaults, so reading through the accessor of another kind gives a
 * default, not an error. Members sit in a vector, which keeps their order and makes lookup a
 * linear search.
 */
#include "engine/core/Value.h"

#include <cstdio>

namespace engine {

Value Value::Boolean(bool b) {
    Value v;
    v._kind = Kind::Bool;
    v._bool = b;
    return v;
}

Value Value::Number(double n, bool isInteger) {
    Value v;
    v._kind = Kind::Number;
    v._number = n;
    v._isInteger = isInteger;
    return v;
}

Value Value::String(std::string s) {
    Value v;
    v._kind = Kind::String;
    v._string = std::move(s);
    return v;
}

Value Value::MakeArray(std::vector<Value> items) {
    Value v;
    v._kind = Kind::Array;
    v._items = std::move(items);
    return v;
}

Value Value::MakeObject(std::vector<Member> members) {
    Value v;
    v._kind = Kind::Object;
    v._members = std::move(members);
    return v;
}

// MakeObject does not remove duplicate names; the first one wins here and is the one Set replaces.
// The pointer is good only until the member list changes.
const Value* Value::Find(std::string_view name) const {
    if (_kind != Kind::Object) {
        return nullptr;
    }
    for (const Member& m : _members) {
        if (m.first == name) {
            return &m.second;
        }
    }
    return nullptr;
}

Value* Value::Find(std::string_view name) {
    return const_cast<Value*>(static_cast<const Value*>(this)->Find(name));
}

// A value of another kind first becomes an empty object, losing its kind and content.
void Value::Set(std::string_view name, Value value) {
    if (_kind != Kind::Object) {
        *this = MakeObject();
    }
    if (Value* existing = Find(name)) {
        *existing = std::move(value);
        return;
    }
    _members.emplace_back(std::string(name), std::move(value));
}

const char* Value::KindName() const {
    switch (_kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "bool";
    case Kind::Number:
        return _isInteger ? "int" : "number";
    case Kind::String:
        return "string";
    case Kind::Array:
        return "array";
    case Kind::Object:
        return "object";
    }
    return "?";
}

std::string Value::Describe() const {
    char buffer[64];
    switch (_kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return _bool ? "true" : "false";
    case Kind::Number:
        // Up to 9 significant digits without trailing zeros: 3 prints as 3, 0.5 as 0.5.
        std::snprintf(buffer, sizeof buffer, "%.9g", _number);
        return buffer;
    case Kind::String:
        // Strings over 40 bytes are cut to 40 and get "..." inside the quotes.
        return "\"" + (_string.size() > 40 ? _string.substr(0, 40) + "..." : _string) + "\"";
    case Kind::Array:
        return "an array";
    case Kind::Object:
        return "an object";
    }
    return "?";
}

} // namespace engine
