// The only file that includes the JSON library, which is slow to compile.
#include <nlohmann/json.hpp>

#include "base/json.h"

namespace qv {
namespace {

// Copying and destroying a value recurse, so hostile nesting must not get in.
constexpr size_t kMaxDepth = 128;

class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    Json result;
    std::string error;

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(int64_t value) override { return Add(value); }
    bool number_unsigned(uint64_t value) override {
        return Add(std::in_range<int64_t>(value) ? Json(value) : Json::HugeInteger(static_cast<double>(value)));
    }
    bool number_float(double value, const std::string& digits) override {
        return Add(digits.find_first_of(".eE") == std::string::npos ? Json::HugeInteger(value) : Json(value));
    }
    bool string(std::string& value) override { return Add(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(size_t) override { return Open(Json::Object()); }
    bool start_array(size_t) override { return Open(Json::Array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(std::string& name) override {
        _open.back().key = std::move(name);
        return true;
    }
    bool parse_error(size_t, const std::string&, const nlohmann::json::exception& fault) override {
        // The library quotes the input after a semicolon; stored text does not belong in a log.
        const std::string_view text = fault.what();
        const size_t start = text.find("] ") + 2;
        error = text.substr(start, text.find("; last read") - start);
        return false;
    }

private:
    bool Add(Json value) {
        if (_open.empty()) {
            result = std::move(value);
        } else if (Json::Member& top = _open.back(); top.value.IsArray()) {
            top.value.Push(std::move(value));
        } else {
            top.value.Set(top.key, std::move(value));
        }
        return true;
    }

    bool Open(Json container) {
        if (_open.size() >= kMaxDepth) {
            error = "nested too deeply";
            return false;
        }
        _open.push_back({"", std::move(container)});
        return true;
    }

    bool Close() {
        Json done = std::move(_open.back().value);
        _open.pop_back();
        return Add(std::move(done));
    }

    // The unfinished containers, each with the key of the member being read.
    std::vector<Json::Member> _open;
};

}  // namespace

std::optional<Json> Json::Parse(std::string_view text, std::string* error) {
    Builder builder;
    if (nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder)) return std::move(builder.result);
    if (error) *error = builder.error;
    return std::nullopt;
}

}  // namespace qv
