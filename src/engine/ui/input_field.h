// One line of typed text, shown literally by a Text, with a placeholder while it is empty.
#pragma once

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/input.h"

namespace qv {

class Text;

// Email takes no blanks, Alphanumeric only ASCII letters and digits; Password shows dots.
QV_ENUM(InputContent, Standard, Email, Alphanumeric, Password);

class InputField : public Selectable {
public:
    const std::string& GetText() const { return _text; }
    // Filtered and cut like typing.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // In UTF-16 units; 0 for none.
    void SetCharacterLimit(int limit) { _characterLimit = limit; }
    void SetContent(InputContent content);

    Text* Label() const { return _label.Get(); }
    Text* Placeholder() const { return _placeholder.Get(); }
    void SetParts(Ref<Text> label, Ref<Text> placeholder = nullptr);

    void Focus();
    void Unfocus();
    bool IsFocused() const { return Focused() == this; }
    static InputField* Focused();

    Event<std::string>& OnValueChanged() { return _onValueChanged; }
    // Enter.
    Event<std::string>& OnSubmit() { return _onSubmit; }
    // Enter, or the focus going elsewhere.
    Event<std::string>& OnEndEdit() { return _onEndEdit; }

    void OnPointerDown(const PointerEvent& event) override;
    void Type(std::string_view typed);
    void PressKey(Key key);

    QV_RECORD_EXTENDS(Selectable, _label, _placeholder, _characterLimit, _content, _text)

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    std::u32string Accepted(std::string_view typed, int usedUnits) const;
    void Change(const std::u32string& text, size_t caret);
    std::u32string Shown() const;
    void Refresh();

    Ref<Text> _label;
    Ref<Text> _placeholder;
    int _characterLimit = 0;
    InputContent _content = InputContent::Standard;
    std::string _text;
    size_t _caret = 0;  // in code points
    float _blinkStart = 0;
    Event<std::string> _onValueChanged;
    Event<std::string> _onSubmit;
    Event<std::string> _onEndEdit;
};

}  // namespace qv
