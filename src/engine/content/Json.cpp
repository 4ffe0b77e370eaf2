#include "engine/content/Json.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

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

/// Where the text first nests lists and objects deeper than kMaxJsonDepth, or npos. The
/// conversion to a Value (and the Value's own copies) recurse once per level, so a file nested
/// thousands deep would run out of stack; no content needs a tenth of the limit.
size_t TooDeepAt(std::string_view text) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return i;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

} // namespace

Result<Value> ParseJson(std::string_view text, std::string_view fileName) {
    if (const size_t deep = TooDeepAt(text); deep != std::string_view::npos) {
        size_t line = 0;
        size_t column = 0;
        LineAndColumn(text, deep, line, column);
        return Error{std::string(fileName) + ":" + std::to_string(line) + ":" +
                     std::to_string(column) + ": lists and objects nested deeper than " +
                     std::to_string(kMaxJsonDepth) + " levels"};
    }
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
    // Looked at first: a FIFO would block the read, a device would never end.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(filePath, ec);
    if (ec || !std::filesystem::exists(status)) {
        return Error{std::string(displayName) + ": file not found"};
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Error{std::string(displayName) + ": is not a regular file"};
    }
    const uintmax_t bytes = std::filesystem::file_size(filePath, ec);
    if (!ec && bytes > kMaxJsonFileBytes) {
        return Error{std::string(displayName) + ": larger than " +
                     std::to_string(kMaxJsonFileBytes >> 20) +
                     " MiB, the most a content file may be"};
    }
    std::ifstream in(filePath, std::ios::binary);
    if (ec || !in) {
        return Error{std::string(displayName) + ": cannot be read"};
    }
    std::string text(static_cast<size_t>(bytes), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseJson(text, displayName);
}

} // namespace engine
