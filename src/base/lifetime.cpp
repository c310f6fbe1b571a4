/*
 * An object and those who remember it share one flag on the heap, which outlives the object and
 * reads false from then on.
 */
#include "base/lifetime.h"

namespace qv {
namespace {

constexpr bool kAlways = true;

}  // namespace

Lifetime::Lifetime() : _alive(std::make_shared<bool>(true)) {}
Lifetime::~Lifetime() { EndLifetime(); }

Owner::Owner() = default;
Owner::Owner(const Lifetime* lifetime) : _keeper(lifetime ? lifetime->_alive : nullptr), _flag(_keeper.get()) {}
Owner::Owner(const Lifetime& lifetime) : Owner(&lifetime) {}
// No keeper is needed: the constant is never destroyed.
Owner::Owner(Forever) : _flag(&kAlways) {}
Owner::Owner(const Owner&) = default;
Owner& Owner::operator=(const Owner&) = default;
Owner::~Owner() = default;

void ThrowDeadReference() { throw DeadReference("a destroyed or unset object was used"); }

}  // namespace qv
