// The pictures' bytes in the sanitizers' build, made once and optimised (bitmap.h).
#include "engine/render/bitmap.h"

#if QV_DEV
template class std::vector<std::uint8_t, qv::UnsetAllocator<std::uint8_t>>;
#endif
