// Dresses the chat panel in the guild hall's look: a wooden frame with gold borders around a velvet well, a title
// plaque between two pennants, wooden tabs, mauve bubbles and, beside each sender's name, a badge that the sender's id
// always picks the same way. Everything it adds is a plain image that lets taps through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "engine/ui/widget.h"

namespace qv {

class ChatGuildHallStyler {
public:
    static constexpr Color VelvetDeep = Color::Hex(0x221332);
    // The plum of the game's popups, under the frame's gold.
    static constexpr Color PlumDeep = Color::Hex(0x1C1230);
    static constexpr Color PlumMid = Color::Hex(0x3A2A5E);
    static constexpr Color GoldDeep = Color::Hex(0x8E5E26);
    static constexpr Color Gold = Color::Hex(0xD8A646);
    static constexpr Color GoldBright = Color::Hex(0xF9DA84);
    static constexpr Color Cream = Color::Hex(0xF7EDD3);
    static constexpr Color Mauve = Color::Hex(0x664B6B);
    static constexpr Color MauveOwn = Color::Hex(0x4F375B);

    ChatGuildHallStyler(Widget panel, Widget input);

    // Builds the frame, restyles the panel's own chrome, the header and the bottom controls; once.
    void ApplyShell();
    void StyleTab(const Widget& tab, bool selected) const;
    // `identityKey` is the sender's player id, or the name when the message has none.
    void StyleMessage(const Widget& row, bool own, std::string_view identityKey) const;
    void StyleSystemMessage(const Widget& row) const;
    bool Applied() const { return _applied; }

    // The same on every device: a Java-style string hash of the UTF-16 units.
    static int StableIndex(std::string_view text, int count);

private:
    void BuildFrame() const;
    void RestyleChrome() const;
    void RestyleTop() const;
    void RestyleList() const;
    void RestyleBottom() const;
    void RestyleInput() const;
    void BuildHeader() const;
    void BuildPennant(const Widget& header, float x, const std::string& emblem) const;
    void BuildBottomControls() const;
    void BuildIdentityPennant(const Widget& nameTime, bool own, std::string_view identityKey) const;
    static Widget Stretched(const Widget& parent, std::string_view name, const Sprite& sprite, Color color,
                            Insets insets, bool sliced = true);
    static Widget Fixed(const Widget& parent, std::string_view name, const Sprite& sprite, Color color, Vec2 anchor,
                        Vec2 position, Vec2 size, bool sliced = true);

    Widget _root;
    Widget _input;
    bool _hasAssets = false;
    Sprite _panelBg, _barFrame, _iconCrown, _iconSwords;
    Font _fontTitle, _fontHead, _fontBody;
    std::vector<Sprite> _badges;
    // Taken from the panel's own images.
    Sprite _frameBg, _frameInner, _frameBorder, _gradient;
    bool _applied = false;
};

}  // namespace qv
