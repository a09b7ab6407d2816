// How far a screen copy into a graph kept in textures reaches into each piece. The copy
// itself is slot 23 of row 1 (d3d_row.h); the graphics core's kept copy of a blank graph
// follows the same reach.
#pragma once

#include "vexal/d3d/texture_records.h"

namespace vexal {

// The piece's first cw x ch pixels take the source's pixels from (x1 + posX, y1 + posY) of
// a w x h source, and the rest of its used area the fresh work texture's zeros. false when
// the copy leaves the piece as it was.
bool ScreenCopyReach(const TextureRecord& piece, int x1, int y1, int w, int h, int* cw, int* ch);

}  // namespace vexal
