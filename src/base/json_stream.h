// Reading a JSON document piece by piece, for a reader that builds no Json between: a record straight from its text.
// It is as strict as Json::Parse, and throws JsonError wherever the text is not what its caller asks for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace qv {

class JsonReader;

class JsonStream {
public:
    explicit JsonStream(std::string_view text);
    ~JsonStream();
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // Takes a null if one comes next.
    bool TakeNull();
    bool AtText();
    void BeginObject();
    // The next key of the object just begun, or nothing at its end. `first` is true for the first call after the
    // beginning. The key lasts until the next call.
    std::optional<std::string_view> NextKey(bool first);
    // NextKey in two steps, for a reader that can guess the key: whether another member follows, or the object ended;
    // then the key that the reader expected, given in quotes with its colon as a writer puts it, when it stands there
    // just so; else whatever key it is.
    bool NextMember(bool first);
    bool TakeKey(std::string_view quotedKey);
    std::string_view ReadKey();
    void BeginArray();
    // Whether another item follows, or the array ended.
    bool NextItem(bool first);
    void ReadText(std::string& into);
    // A whole number written plainly, taken when one comes next and fits in 64 bits; nothing, and nothing taken, for
    // any other value, which ReadValue reads.
    std::optional<int64_t> TakeInteger();
    // True or false, taken when one comes next.
    std::optional<bool> TakeBool();
    // Any value, whole.
    Json ReadValue();
    // Nothing but space may follow the document.
    void End();

private:
    bool NextEntry(bool first, char close, const char* refusal);

    std::unique_ptr<JsonReader> _reader;
    std::string _key;
    // Of the objects and arrays begun and not yet ended, as the parser counts it.
    size_t _depth = 0;
};

}  // namespace qv
