/*
 * Answers every font key with an empty Font, consulting no catalogue.
 */
#include "engine/assets/assets.h"

namespace qv {

Font Assets::LoadFont(std::string_view) { return {}; }

}  // namespace qv
