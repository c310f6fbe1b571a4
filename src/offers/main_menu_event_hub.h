// The main menu's column of offers, news, events and tournaments.
#pragma once

namespace qv {

class Widget;

class MainMenuEventHub {
public:
    static void Ensure(const Widget& canvas);
};

}  // namespace qv
