/*
 * Filters what is typed, set or pressed, keeps the text as UTF-8 with a caret in code points, and
 * shows both through a label. At most one field has the focus, held in a slot that all fields
 * share. Apart from SetTextWithoutNotify's first store, edits and caret moves pass through Change,
 * which redraws the label and then reports a changed text. While a field is focused, Update
 * redraws it each frame so that the caret blinks.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cctype>

#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "engine/ui/text.h"

namespace qv {
namespace {

// A full blink, of which the caret is lit for the first half, 0.55 s.
constexpr float kBlinkSeconds = 1.1f;

Ref<InputField>& FocusSlot() {
    static auto& focused = *new Ref<InputField>;
    return focused;
}

bool Allows(InputContent content, char32_t character) {
    if (IsControl(character)) return false;
    if (content == InputContent::Email) return !IsWhiteSpace(character);
    // The ASCII test must come first: std::isalnum is undefined for values beyond an unsigned
    // char.
    return content != InputContent::Alphanumeric || (character < 128 && std::isalnum(static_cast<int>(character)));
}

}  // namespace

InputField* InputField::Focused() { return FocusSlot().Get(); }

void InputField::Focus() {
    if (IsFocused() || !IsUsable()) return;
    // The other field ends its edit, handlers included, before this one takes the slot.
    if (InputField* other = Focused()) other->Unfocus();
    FocusSlot() = this;
    _caret = DecodeUtf8(_text).size();
    _blinkStart = Time::UnscaledNow();
    Refresh();
}

void InputField::Unfocus() {
    if (!IsFocused()) return;
    // The slot is emptied before the event, so a handler already finds the field unfocused and a
    // nested Unfocus does nothing.
    FocusSlot() = nullptr;
    Refresh();
    _onEndEdit.Raise(std::string(_text));
}

std::u32string InputField::Accepted(std::string_view typed, int usedUnits) const {
    std::u32string accepted;
    for (const char32_t character : DecodeUtf8(typed)) {
        if (!Allows(_content, character)) continue;
        usedUnits += character > 0xFFFF ? 2 : 1;
        // Stops at the first character that does not fit: with a limit of 5 and 4 units used, one
        // above 0xFFFF takes 2, makes 6 and ends the text there.
        if (_characterLimit > 0 && usedUnits > _characterLimit) break;
        accepted += character;
    }
    return accepted;
}

// `caret` must not exceed the text's length, since Type inserts there. Handlers run last and see
// the finished state; a mere caret move raises nothing.
void InputField::Change(const std::u32string& text, size_t caret) {
    const std::string before = std::exchange(_text, EncodeUtf8(text));
    _caret = caret;
    _blinkStart = Time::UnscaledNow();
    Refresh();
    if (_text != before) _onValueChanged.Raise(std::string(_text));
}

void InputField::SetText(std::string_view text) {
    const std::u32string accepted = Accepted(text, 0);
    Change(accepted, accepted.size());
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    _text = EncodeUtf8(Accepted(text, 0));
    // The text is already stored, so Change finds no difference and raises no event.
    SetText(_text);
}

void InputField::SetContent(InputContent content) {
    _content = content;
    Refresh();
}

void InputField::SetParts(Ref<Text> label, Ref<Text> placeholder) {
    _label = label;
    _placeholder = placeholder;
    OnEnable();
}

void InputField::Type(std::string_view typed) {
    const std::u32string accepted = Accepted(typed, Utf16Length(_text));
    Change(DecodeUtf8(_text).insert(_caret, accepted), _caret + accepted.size());
}

void InputField::PressKey(Key key) {
    std::u32string text = DecodeUtf8(_text);
    // At the start of the text this equals the caret, so Backspace erases nothing and Left stays
    // put.
    const size_t before = _caret > 0 ? _caret - 1 : 0;
    switch (key) {
        case Key::Backspace: return Change(text.erase(before, _caret - before), before);
        case Key::Delete: return Change(text.erase(_caret, 1), _caret);
        case Key::Left: return Change(text, before);
        case Key::Right: return Change(text, std::min(_caret + 1, text.size()));
        case Key::Home: return Change(text, 0);
        case Key::End: return Change(text, text.size());
        case Key::Back: return Unfocus();
        // OnEndEdit comes before OnSubmit, which passes on the text as the former's handlers left
        // it.
        case Key::Enter: Unfocus(); return _onSubmit.Raise(std::string(_text));
        default: return;
    }
}

void InputField::OnPointerDown(const PointerEvent& event) {
    Selectable::OnPointerDown(event);
    if (!IsFocused()) return Focus();
    if (!_label) return;
    // The offset counts bytes of the label's text, which may be dots. Counting code points maps it
    // back: byte 6 of a password is after two dots of 3 bytes each, so the caret becomes 2.
    Change(DecodeUtf8(_text), DecodeUtf8(_label->GetText().substr(0, _label->OffsetAt(event.position))).size());
}

std::u32string InputField::Shown() const {
    const std::u32string text = DecodeUtf8(_text);
    return _content == InputContent::Password ? std::u32string(text.size(), U'•') : text;
}

void InputField::Refresh() {
    if (_placeholder) _placeholder->SetEnabled(_text.empty());
    if (!_label) return;
    const std::u32string shown = Shown();
    const bool lit = Wrap(Time::UnscaledNow() - _blinkStart, kBlinkSeconds) < kBlinkSeconds / 2;
    _label->SetText(EncodeUtf8(shown));
    // The label wants the caret in bytes of the shown text, not in code points.
    _label->SetCaret(IsFocused() ? EncodeUtf8(shown.substr(0, _caret)).size() : 0, IsFocused() && lit);
}

void InputField::OnEnable() {
    if (_label) {
        TextStyle& style = _label->Edit();
        style.literal = true;
        style.wrap = false;
        style.overflow = TextOverflow::Overflow;
    }
    Refresh();
}

void InputField::Update() {
    if (!IsFocused()) return;
    IsUsable() ? Refresh() : Unfocus();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Here the focus goes without OnEndEdit, unlike in Unfocus.
    if (IsFocused()) FocusSlot() = nullptr;
}

}  // namespace qv
