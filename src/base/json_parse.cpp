// The only file that includes the JSON library, which is slow to compile.
#include <nlohmann/json.hpp>

#include <algorithm>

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
    // The value that follows fills the member.
    bool key(std::string& name) override {
        _pending.push_back({std::move(name), Json()});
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
    // An unfinished container, whose members or items are those pending from `first` on.
    struct Unfinished {
        Json container;
        size_t first = 0;
    };

    bool Add(Json value) {
        if (_open.empty()) {
            result = std::move(value);
        } else if (_open.back().container.IsArray()) {
            _pending.push_back({"", std::move(value)});
        } else {
            _pending.back().value = std::move(value);
        }
        return true;
    }

    bool Open(Json container) {
        if (_open.size() >= kMaxDepth) {
            error = "nested too deeply";
            return false;
        }
        _open.push_back({std::move(container), _pending.size()});
        return true;
    }

    // Each container is filled once, at its full size, so that reading a large list moves no value twice.
    bool Close() {
        auto [done, first] = std::move(_open.back());
        _open.pop_back();
        const auto members = _pending.begin() + static_cast<std::ptrdiff_t>(first);
        done.Reserve(static_cast<size_t>(_pending.end() - members));
        const bool repeats = done.IsObject() && RepeatsAKey(members, _pending.end());
        for (auto member = members; member != _pending.end(); ++member) {
            if (done.IsArray()) {
                done.Push(std::move(member->value));
            } else if (repeats) {
                // A repeated key keeps its first place and takes the last value.
                done.Set(member->key, std::move(member->value));
            } else {
                done.Add(member->key, std::move(member->value));
            }
        }
        _pending.erase(members, _pending.end());
        return Add(std::move(done));
    }

    // Looking for each key among those before it would cost the square of a large object's size.
    static bool RepeatsAKey(std::vector<Json::Member>::const_iterator begin,
                            std::vector<Json::Member>::const_iterator end) {
        std::vector<std::string_view> keys;
        keys.reserve(static_cast<size_t>(end - begin));
        for (auto member = begin; member != end; ++member) keys.emplace_back(member->key);
        std::ranges::sort(keys);
        return std::ranges::adjacent_find(keys) != keys.end();
    }

    std::vector<Unfinished> _open;
    std::vector<Json::Member> _pending;
};

}  // namespace

std::optional<Json> Json::Parse(std::string_view text, std::string* error) {
    Builder builder;
    if (nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder)) return std::move(builder.result);
    if (error) *error = builder.error;
    return std::nullopt;
}

}  // namespace qv
