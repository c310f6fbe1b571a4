// The definitions that the service's rules read (heroes, stages and their enemies, bosses, raids, gear, items, shop,
// missions, the pass, levels), loaded before the service answers its first call. A fight played again on any
// thread then meets only definitions already made, and no call pays for reading one.
#pragma once

namespace qv::service {

void LoadRuleDefinitions();

}  // namespace qv::service
