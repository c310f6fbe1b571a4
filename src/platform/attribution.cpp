/*
 * Keeps one process-wide factory; GetInstance calls it on each request and gives null until one is
 * installed, so instances are not cached here.
 */
#include "platform/attribution.h"

namespace qv {
namespace {

Attribution::Factory& Installed() {
    static Attribution::Factory factory;
    return factory;
}

}  // namespace

void Attribution::Install(Factory factory) { Installed() = std::move(factory); }

bool Attribution::IsSupported() { return Installed() != nullptr; }

std::shared_ptr<AttributionProvider> Attribution::GetInstance(const std::string& sdkKey) {
    return IsSupported() ? Installed()(sdkKey) : nullptr;
}

}  // namespace qv
