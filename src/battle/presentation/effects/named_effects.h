// The effects of the four heroes who have their own: Diza, Dedadev, Ignaris and Cassian.
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {

class EffectStage;

namespace fx {

void PlayPiercingArrow(EffectStage& stage, const Widget& caster, const Widget& target);
void PlayArrowRain(EffectStage& stage, const std::vector<Widget>& targets);

void PlayMightySlash(EffectStage& stage, const Widget& caster, const Widget& target);
void PlayWhirlwind(EffectStage& stage, const Widget& caster, const std::vector<Widget>& targets);

void PlayIgnarisBasic(EffectStage& stage, const Widget& target);
void PlayIgnarisSearingLunge(EffectStage& stage, const Widget& caster, const Widget& target, float hitInterval);
void PlayIgnarisPyreWaltz(EffectStage& stage, const Widget& caster, const std::vector<Widget>& targets);

void PlayBonechillCurse(EffectStage& stage, const Widget& caster, const Widget& target);
void PlayMendingWord(EffectStage& stage, const Widget& target);

}  // namespace fx
}  // namespace qv
