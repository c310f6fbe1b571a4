/*
 * Checks the text table as data and then the lookup built on it. The first two tests guard the
 * asset: both languages present, matching placeholders and no repeated key. The others follow the
 * chosen language from device and preference to a label, which has to refresh itself when the
 * language changes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "base/asset_files.h"
#include "base/data_assets.h"
#include "base/strings.h"
#include "engine/ui/widget.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "ui/common/localization_manager.h"
#include "ui/common/localized_text.h"

namespace qv {
namespace {

using namespace LocalizationManager;

TEST(LocalizationTest, EveryKeyHasBothTextsWithTheSamePlaceholders) {
    const auto* table = DataAssets::Load<std::map<std::string, std::vector<std::string>>>("Localization/Texts");
    ASSERT_TRUE(table);
    for (const auto& [key, texts] : *table) {
        // The size is asserted before the entries are indexed, since a shorter list would be read
        // out of bounds.
        ASSERT_EQ(texts.size(), 2u) << key;
        EXPECT_FALSE(IsBlank(texts[0]) || IsBlank(texts[1])) << key;
        for (const char* placeholder : {"{0}", "{1}", "{2}"}) {
            EXPECT_EQ(ContainsText(texts[0], placeholder), ContainsText(texts[1], placeholder)) << key;
        }
    }
}

// A key written twice reads as its last text, so an edit to the first would silently do nothing.
TEST(LocalizationTest, EveryKeyIsWrittenOnce) {
    // The raw file is scanned because the loaded map holds a key once and could not reveal a
    // repeat. The pattern finds a key at the start of a line, so a second key on the same line
    // would go unnoticed.
    std::istringstream file(AssetFiles::Read("data/Localization/Texts.json").value());
    const std::regex keyLine(R"re(^\s*"([^"]+)"\s*:)re");
    std::map<std::string, int> seen;
    for (std::string line; std::getline(file, line);) {
        if (std::smatch match; std::regex_search(line, match, keyLine)) ++seen[match[1]];
    }
    std::vector<std::string> repeated;
    for (const auto& [key, count] : seen) {
        if (count > 1) repeated.push_back(key);
    }
    // Guards against a pattern that matches nothing, which would make the check for repeats pass
    // without testing anything.
    EXPECT_FALSE(seen.empty());
    EXPECT_THAT(repeated, testing::IsEmpty());
}

TEST(LocalizationTest, TheDeviceDecidesUntilThePlayerDoes) {
    Device::Facts().language = "da";
    // The stored 2 selects no language, so the device's Danish applies. Setting Danish again
    // changes nothing and leaves the 2 in place; the switch to English then saves 0.
    Prefs::SetInt(PREF_KEY, 2);
    EXPECT_EQ(Get("common.cancel"), "Annuller");
    EXPECT_EQ(Get("no.such_key"), "no.such_key");
    SetLanguage(AppLanguage::Danish);
    EXPECT_EQ(Prefs::GetInt(PREF_KEY), 2);

    SetLanguage(NextLanguage());
    Prefs::DiscardUnsaved();
    EXPECT_EQ(Prefs::GetInt(PREF_KEY, -1), 0);
    EXPECT_EQ(Get("common.cancel"), "Cancel");
}

TEST(LocalizationTest, AnArgumentIsNeverReadAsAPlaceholder) {
    // Arguments go in during one pass. Replacing {0} and then {1} in turn would also rewrite the
    // inserted "{1}" and give "2h - ends in 2h".
    EXPECT_EQ(Format("event_hub.relic_ends_in", {"{1}", "2h"}), "{1} - ends in 2h");
}

TEST(LocalizationTest, AHiddenLabelCatchesUpWhenShownAgain) {
    const Widget label = Widget::Overlay("Canvas", 0).Add("Label").Text("");
    label.With<LocalizedText>().SetKey("common.yes");
    label.Hidden();
    SetLanguage(AppLanguage::Danish);
    // A hidden label keeps its old text through the change and picks up the new language on being
    // activated.
    EXPECT_EQ(label.With<Text>().GetText(), "Yes");
    label.Active(true);
    EXPECT_EQ(label.With<Text>().GetText(), "Ja");
    SetLanguage(AppLanguage::English);
    EXPECT_EQ(label.With<Text>().GetText(), "Yes");
}

}  // namespace
}  // namespace qv
