#pragma once
// Components that put the product's profile on the screens: theme colours, add-on names and the
// selected add-on's description. The last three only carry label references for the design.
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

// Gives the theme colours to the title labels, buttons, the splash loading label and the
// progress bar, once, when its object starts. Every slot may be left empty.
class SetGameName : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SetGameName>& t);

    engine::Ref<engine::Text> GameName1, GameName2, GameName3, GameName4, GameName5, GameName6,
        GameName7, GameName8, GameName9, GameName10, GameName11, GameName12, GameName13, GameName14,
        GameName15, GameName16, GameName17, GameName18, GameName19, GameName20, GameName21, GameName22,
        GameName23, GameName24, GameName25, GameName26, GameName27, GameName28;
    engine::Ref<engine::Text> SplashLoading;
    engine::Ref<engine::Image> button1, button2, button3, button4, button5, button6, button7, button8,
        button9, button10, button11, button12, button13, button14, button15, button16, button17,
        button18, button19, button20, button21, button22, button23, button24, button25, button26,
        button27, button28, button29, button30, button31, button32, button33, button34, button35,
        button36;
    engine::Ref<engine::Image> Loading;
    engine::Ref<engine::Image> LoadingBack;

    void start() override;
};

// The selected add-on's description in the display language, each time its object is shown.
class SetAbout1 : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SetAbout1>& t);
    engine::Ref<engine::Text> AboutMode;
    void on_enable() override;
};

// Writes the two add-on names, once, when its object starts.
class SetSelectModName : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SetSelectModName>& t);
    engine::Ref<engine::Text> Name1;
    engine::Ref<engine::Text> Name2;
    void start() override;
};

// The selected add-on's name as its page's title, each time its object is shown; with no add-on
// of this product selected the label keeps the design's text.
class SelectedAddonTitle : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SelectedAddonTitle>& t);
    engine::Ref<engine::Text> title;
    void on_enable() override;
};

class SetAbout2 : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SetAbout2>& t);
    engine::Ref<engine::Text> AboutMode;
};

class SetAbout3 : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SetAbout3>& t);
    engine::Ref<engine::Text> AboutMode;
};

class SetSplashName : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SetSplashName>& t);
    engine::Ref<engine::Text> GameName1;
    engine::Ref<engine::Text> GameName2;
};
