// A parsed content value (the JSON data model), free of any parser's headers, so that
// component schemas and asset readers can read designer values without seeing the parser.
// Object members keep the order of the file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, Value>;

    Value() = default;
    static Value Boolean(bool b);
    static Value Number(double n, bool isInteger);
    static Value String(std::string s);
    static Value MakeArray(std::vector<Value> items = {});
    static Value MakeObject(std::vector<Member> members = {});

    Kind kind() const { return _kind; }
    bool IsNull() const { return _kind == Kind::Null; }
    bool IsBool() const { return _kind == Kind::Bool; }
    bool IsNumber() const { return _kind == Kind::Number; }
    /// A number written without fraction or exponent.
    bool IsInteger() const { return _kind == Kind::Number && _isInteger; }
    bool IsString() const { return _kind == Kind::String; }
    bool IsArray() const { return _kind == Kind::Array; }
    bool IsObject() const { return _kind == Kind::Object; }

    bool AsBool() const { return _bool; }
    double AsNumber() const { return _number; }
    const std::string& AsString() const { return _string; }
    const std::vector<Value>& items() const { return _items; }
    std::vector<Value>& items() { return _items; }
    const std::vector<Member>& members() const { return _members; }
    std::vector<Member>& members() { return _members; }

    /// Member by name, or null when absent or not an object.
    const Value* Find(std::string_view name) const;
    Value* Find(std::string_view name);
    /// Sets or adds a member, keeping the order of first appearance.
    void Set(std::string_view name, Value value);
    size_t size() const { return _kind == Kind::Array ? _items.size() : _members.size(); }

    /// "int", "string", ... as error messages name them.
    const char* KindName() const;
    /// A short rendering of the value for messages: "ten" in quotes, 3, [array], {object}.
    std::string Describe() const;

private:
    Kind _kind = Kind::Null;
    bool _bool = false;
    bool _isInteger = false;
    double _number = 0;
    std::string _string;
    std::vector<Value> _items;
    std::vector<Member> _members;
};

} // namespace engine
