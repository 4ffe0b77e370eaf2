#include "engine/content/Json.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

template <class J> Value Convert(const J& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        return Value();
    case nlohmann::json::value_t::boolean:
        return Value::Boolean(j.template get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return Value::Number(j.template get<double>(), true);
    case nlohmann::json::value_t::number_float:
        return Value::Number(j.template get<double>(), false);
    case nlohmann::json::value_t::string:
        return Value::String(j.template get<std::string>());
    case nlohmann::json::value_t::array: {
        std::vector<Value> items;
        items.reserve(j.size());
        for (const auto& item : j) {
            items.push_back(Convert(item));
        }
        return Value::MakeArray(std::move(items));
    }
    case nlohmann::json::value_t::object: {
        std::vector<Value::Member> members;
        members.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) {
            members.emplace_back(it.key(), Convert(it.value()));
        }
        return Value::MakeObject(std::move(members));
    }
    default:
        return Value();
    }
}

void LineAndColumn(std::string_view text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

} // namespace

Result<Value> ParseJson(std::string_view text, std::string_view fileName) {
    // ordered_json keeps members in file order, which content relies on (component order).
    try {
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text.begin(), text.end());
        return Convert(j);
    } catch (const nlohmann::json::parse_error& e) {
        size_t line = 0;
        size_t column = 0;
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        std::string what = e.what();
        // nlohmann's message starts with its own error id; keep the readable part.
        const size_t detail = what.find("parse error");
        if (detail != std::string::npos) {
            what = what.substr(detail);
        }
        return Error{std::string(fileName) + ":" + std::to_string(line) + ":" +
                     std::to_string(column) + ": not valid JSON: " + what};
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double, and the like.
        return Error{std::string(fileName) + ": not usable JSON: " + e.what()};
    }
}

Result<Value> ParseJsonFile(const std::string& filePath, std::string_view displayName) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        return Error{std::string(displayName) + ": file not found"};
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ParseJson(buffer.str(), displayName);
}

} // namespace engine
