/*
 * Builds widget trees from JSON and checks that references, named actions, copies, included
 * templates and error messages work. The test component Card records what it sees when created and
 * counts its actions, which makes the order of binding and the target of a click visible. Most
 * cases build the same shelf, whose names are chosen so that a wrong lookup finds a different
 * widget. The last one loads the shipped templates and scenes themselves.
 */
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "support/test_time.h"

namespace qv {
namespace {

using testing::AllOf;
using testing::HasSubstr;

class Card : public Component {
public:
    Ref<Text> title;
    std::vector<Ref<Image>> stars;
    Widget outside;
    int price = 0;
    std::string titleAtCreation;
    int bought = 0;

    QV_RECORD(title, stars, outside, price)
    QV_ACTIONS(OnSell, OnBuy)

protected:
    // Keeps the title as it was at creation, which is empty unless the reference was bound before
    // this call.
    void OnCreate() override { titleAtCreation = title ? title->GetText() : ""; }

private:
    // Counts down, so that a button bound to the wrong action shows in the same counter.
    void OnSell() { --bought; }
    void OnBuy() { ++bought; }
};

QV_COMPONENT_AS(Card, "TestCard");

Widget Build(const char* text) { return Templates::Build(Json::Parse(text).value(), nullptr, "test.json"); }

// Two widgets are named Title: the card must find its own, "Sword", before the shelf's. Wallet
// lies outside the card and is listed after it, so it can only be bound once the whole tree
// exists.
constexpr const char* kShelf = R"({"name": "Shelf", "children": [
    {"name": "Title", "Text": "Shelf"},
    {"name": "Card", "TestCard": {"title": "Title", "stars": ["Stars/One"], "outside": "Wallet", "price": 5},
     "children": [
        {"name": "Head", "children": [{"name": "Title", "Text": {"text": "Sword", "size": 20}}]},
        {"name": "Stars", "children": [{"name": "One", "Icon": "icon/star", "active": false}]},
        {"name": "Buy", "Sliced": "ui/button_green", "Button": "OnBuy", "label": "BUY"}]},
    {"name": "Wallet"}]})";

TEST(TemplatesTest, ReferencesFindTheNearestMatchBeforeAnythingStarts) {
    const Widget shelf = Build(kShelf);
    const Ref<Card> card = shelf["Card"];
    EXPECT_EQ(card->titleAtCreation, "Sword");
    EXPECT_EQ(card->outside, shelf["Wallet"]);
    EXPECT_EQ(card->stars.at(0)->GetSprite(), Assets::LoadSprite("icon/star"));
}

TEST(TemplatesTest, ANamedActionSurvivesTheClearingOfHandlers) {
    const Widget card = Build(kShelf)["Card"];
    const Ref<Button> buy = card["Buy"];
    // Clearing removes handlers added in code, while the action named in the template must still
    // run on the click.
    buy->OnClick().Clear();
    buy->Click();
    EXPECT_EQ(card.With<Card>().bought, 1);
    EXPECT_TRUE(buy->Target()->CatchesTaps());
}

TEST(TemplatesTest, ACloneRefersToItsOwnPartsAndStillToTheOutside) {
    const Widget shelf = Build(kShelf);
    const Ref<Card> original = shelf["Card"];
    // Changed after building, so that the copy shows whether it takes the present state or that of
    // the template.
    original->title->SetText("Axe");
    // This handler belongs to the original button, which is never clicked here; if it runs, the
    // copy has taken it along.
    shelf["Card/Buy"].Button(kForever, [] { ADD_FAILURE() << "the handler was copied"; });

    const Widget copy = shelf.AddCopyOf(original);
    const Ref<Card> card = copy;
    copy["Buy"].With<Button>().Click();
    EXPECT_EQ(card->bought, 1);
    EXPECT_EQ(original->bought, 0);
    EXPECT_EQ(card->titleAtCreation, "Axe");
    EXPECT_EQ(card->title->Style().size, 20);
    EXPECT_EQ(card->price, 5);
    // References to parts inside the card must point into the copy, while the wallet outside stays
    // shared with the original.
    EXPECT_EQ(Widget(card->stars.at(0)), copy["Stars/One"]);
    EXPECT_FALSE(copy["Stars/One"]->IsActive());
    EXPECT_EQ(card->outside, shelf["Wallet"]);
}

TEST(TemplatesTest, AnIncludedTemplateTakesOverrides) {
    // The name given here replaces the template's own, and the override touches only the colour,
    // so the image stays sliced.
    const Widget art = Build(R"({"name": "Mine", "template": "Some/Folder/ConfirmPopupSprites.prefab",
        "override": {"RedButton": {"Image": {"color": "#00FF00"}}}, "children": [{"name": "Extra"}]})");
    const Ref<Image> red = art["RedButton"];
    EXPECT_EQ(art->Name(), "Mine");
    EXPECT_EQ(red->GetColor(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(red->Type(), ImageType::Sliced);
    EXPECT_TRUE(art.Find("Extra"));
}

TEST(TemplatesTest, AMistakeNamesItsFileAndLeavesNothingBehind) {
    // Each text holds one mistake, paired with what the message must name. For the nested one that
    // is the path to the wrong key, and "." finds the card's own widget, which has no text.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"Imgae": "x"})", "Imgae"},
        {R"({"children": [{"name": "Deep", "Text": {"sise": 3}}]})", "Deep: Text: sise"},
        {R"({"TestCard": {"title": "Nowhere"}})", "Nowhere"},
        {R"({"TestCard": {"title": "."}})", "lacks the component"},
        {R"({"Button": "OnFly"})", "OnFly"},
        {R"({"top": [100]})", "top"},
        {R"({"template": "NoSuchTemplate"})", "NoSuchTemplate"},
        {R"({"override": {"Gone": {}}})", "Gone"},
    };
    for (const auto& [text, culprit] : cases) {
        EXPECT_THAT([&] { Build(text); },
                    testing::ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("test.json"), HasSubstr(culprit))));
        // The widgets built before the mistake was met must be gone again, or they would remain as
        // roots.
        EXPECT_TRUE(Scenes::Roots().empty()) << text;
    }
}

TEST(TemplatesTest, EveryShippedFileLoadsWithAllItsArt) {
    // The callback does nothing, as loading without an exception is the whole check here; missing
    // art is looked for separately below.
    for (const std::string& name : Templates::Names()) EXPECT_NO_THROW(Templates::Inspect(name, [](Node&) {}));
    for (const std::string& name : Templates::SceneNames())
        EXPECT_NO_THROW(Templates::InspectScene(name, [](Node&) {}));
    EXPECT_THAT(Assets::MissingKeys(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv
