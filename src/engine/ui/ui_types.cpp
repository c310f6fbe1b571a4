/*
 * Loads sprites and fonts by catalogue key and converts the small UI values to and from JSON. Each
 * reader checks the shape of its input and throws a JsonError when it is wrong; assets are written
 * as their names, not their contents.
 */
#include "engine/ui/ui_types.h"

#include "engine/assets/assets.h"
#include "engine/ui/layout.h"

namespace qv {
namespace {

std::string ReadKey(const Json& json) {
    if (!json.IsString()) throw JsonError::Expected("a catalogue key");
    return json.AsString();
}

std::vector<float> ReadNumbers(const Json& json) {
    std::vector<float> numbers;
    // A bare number becomes a list of one, so callers need only look at the count. Elements are
    // read strictly whatever strictness the codec was given.
    JsonCodec<std::vector<float>>::Read(json.IsNumber() ? Json::Array({json}) : json, numbers, Strictness::Strict);
    return numbers;
}

}  // namespace

Vec2 AnchorOf(Align align) {
    const int index = static_cast<int>(align);
    // Relies on Align counting from 0, row by row from the top-left. Right is 5: column 2, row 1,
    // hence {1, 0.5}. The row is subtracted because y points up.
    const int column = index % 3, row = index / 3;
    return {column * 0.5f, 1 - row * 0.5f};
}

SpriteSource::SpriteSource(std::string_view key) : Sprite(Assets::LoadSprite(key)) {}
// A string_view must not be built from a null pointer, so null is treated as the empty key.
SpriteSource::SpriteSource(const char* key) : SpriteSource(std::string_view(key ? key : "")) {}
SpriteSource::SpriteSource(const std::string& key) : SpriteSource(std::string_view(key)) {}

FontSource::FontSource(std::string_view key) : Font(Assets::LoadFont(key)) {}
FontSource::FontSource(const char* key) : FontSource(std::string_view(key ? key : "")) {}
FontSource::FontSource(const std::string& key) : FontSource(std::string_view(key)) {}

void JsonCodec<Insets>::Read(const Json& json, Insets& value, Strictness) {
    const std::vector<float> n = ReadNumbers(json);
    switch (n.size()) {
        case 1: value = n[0]; break;
        case 2: value = {n[0], n[1]}; break;
        case 4: value = {n[0], n[1], n[2], n[3]}; break;
        default: throw JsonError::Expected("one, two or four numbers");
    }
}
Json JsonCodec<Insets>::Write(const Insets& value) {
    // Always the long form: an inset read from 10 is written as four tens, which read back as an
    // equal value.
    return Json::Array({value.left, value.top, value.right, value.bottom});
}

void JsonCodec<Rect>::Read(const Json& json, Rect& value, Strictness) {
    const std::vector<float> n = ReadNumbers(json);
    // A bare number arrives here as a list of one, so it is refused too.
    if (n.size() != 4) throw JsonError::Expected("[x, y, width, height]");
    value = {n[0], n[1], n[2], n[3]};
}
Json JsonCodec<Rect>::Write(const Rect& value) { return Json::Array({value.x, value.y, value.width, value.height}); }

void JsonCodec<Sprite>::Read(const Json& json, Sprite& value, Strictness) { value = Assets::LoadSprite(ReadKey(json)); }
Json JsonCodec<Sprite>::Write(const Sprite& value) { return value.Name(); }

void JsonCodec<Texture>::Read(const Json& json, Texture& value, Strictness) {
    value = Assets::LoadTexture(ReadKey(json));
}
Json JsonCodec<Texture>::Write(const Texture& value) { return value.Name(); }

void JsonCodec<Font>::Read(const Json& json, Font& value, Strictness) { value = Assets::LoadFont(ReadKey(json)); }
Json JsonCodec<Font>::Write(const Font& value) { return value.Name(); }

void JsonCodec<FontSource>::Read(const Json& json, FontSource& value, Strictness) { value = ReadKey(json); }
Json JsonCodec<FontSource>::Write(const FontSource& value) { return value.Name(); }

// The component is dereferenced at once, so it must not be null.
UiComponent* UiComponent::Enabled(Component* component) { return component->IsEnabled() ? component->AsUi() : nullptr; }

void UiComponent::MarkLayoutDirty() const {
    if (IsAlive()) Layout::MarkDirty(GetNode());
}

}  // namespace qv
