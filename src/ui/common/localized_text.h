// Keeps the label on its node in step with a text key. In a file:  "LocalizedText": "settings.title"
#pragma once

#include <string>

#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

class LocalizedText : public Component {
public:
    std::string key;
    QV_RECORD(key)

    void SetKey(std::string newKey);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Apply();
};

}  // namespace qv
