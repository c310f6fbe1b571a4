// Everything a screen needs: the builder, the widgets, templates, tweens and the frame clock.
// ARCHITECTURE.md ("Screens") is the guide.
#pragma once

#include "base/math.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"
#include "engine/scene_file/templates.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layer_cache.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
