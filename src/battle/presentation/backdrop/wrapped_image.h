// A raw image whose window may lie anywhere: past an edge the texture begins again, whatever its own options say.
#pragma once

#include "engine/ui/image.h"

namespace qv {

class WrappedImage : public RawImage {
protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;
};

}  // namespace qv
