/*
 * Writes its key's text into the label on enable, on SetKey and on each language change while
 * enabled. Disabling ends the subscription, and the next enable catches up on a change missed
 * meanwhile.
 */
#include "ui/common/localized_text.h"

#include "engine/scene_file/component_type.h"
#include "ui/common/localization_manager.h"

namespace qv {

QV_COMPONENT_AS(LocalizedText, "LocalizedText", "key");

void LocalizedText::SetKey(std::string newKey) {
    key = std::move(newKey);
    Apply();
}

void LocalizedText::OnEnable() {
    LocalizationManager::OnLanguageChanged().Subscribe(this, &LocalizedText::Apply);
    Apply();
}

void LocalizedText::OnDisable() { LocalizationManager::OnLanguageChanged().Unsubscribe(this); }

void LocalizedText::Apply() {
    Text* label = GetNode().GetComponent<Text>();
    // An empty key leaves the label's own text alone.
    if (label && !key.empty()) label->SetText(LocalizationManager::Get(key));
}

}  // namespace qv
