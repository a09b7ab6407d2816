// Slot 23 of row 0: part of the draw target copied into a graph's pieces; and the copy a
// blank graph keeps of it for after a device loss.
//
// Only (x1, y1) places the copy: each piece receives the screen pixels at its own place
// in the graph moved by (x1, y1), as far as the source reaches; x2 and y2 serve the
// validation alone. Only what lies on the draw surface is read: a window reaching past an
// edge of the desktop has no pixels there, and the graph keeps its own where none come.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/surface/display.h"
#include "platform/surface/surface.h"
#include "vexal/app/window/window_access.h"
#include "vexal/d3d/d3d_device.h"
#include "vexal/d3d/d3d_draw_state.h"
#include "vexal/d3d/d3d_screen_copy.h"
#include "vexal/graphics/drawing/ddraw_row.h"
#include "vexal/graphics/drawing/draw_state.h"
#include "vexal/graphics/drawing/draw_target.h"
#include "vexal/graphics/graphs/bmp_data_record.h"
#include "vexal/graphics/graphs/bmp_data_table.h"
#include "vexal/graphics/graphs/graph_table.h"
#include "vexal/graphics/screen/color_format.h"
#include "vexal/graphics/screen/ddraw_state.h"
#include "vexal/graphics/screen/screen_access.h"
#include "vexal/graphics/screen/screen_present.h"

namespace vexal {
namespace {

namespace ps = plat::surface;

// What the copy may read: w x h pixels from (x, y) of the draw surface on.
struct SourceArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// Flag 0 with the front screen drawn in window mode reads the whole desktop in desktop
// coordinates; otherwise the draw target through its origin.
bool Source(int flag, SourceArea* out) {
  if (flag == 0 && IsWindowMode() != 0 && DrawState.DrawScreen == kFrontScreen) {
    const plat::display::CurrentMode screen = plat::display::Current();
    *out = {0, 0, screen.width, screen.height};
    return true;
  }
  int w = 0, h = 0;
  if (GetGraphDimensions(DrawState.DrawScreen, &w, &h) == -1) return false;
  int x = 0, y = 0;
  GetDrawTargetOrigin(&x, &y);
  *out = {x, y, w, h};
  return true;
}

bool Refused(int x1, int y1, int x2, int y2, const SourceArea& area, const GraphRecord& graph) {
  return x1 < 0 || x1 >= x2 || y1 < 0 || y1 >= y2 || x1 > area.w || y1 > area.h || x2 - x1 > graph.Width ||
         y2 - y1 > graph.Height;
}

// The part of a rectangle of the draw surface's coordinates that lies on a surface of the
// given size; empty when none of it does.
ps::Rect OnSurface(int64_t left, int64_t top, int64_t right, int64_t bottom, ps::SurfaceSize surface) {
  const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
  const int64_t r = std::min<int64_t>(right, surface.width), b = std::min<int64_t>(bottom, surface.height);
  if (r <= l || b <= t) return {0, 0, 0, 0};
  return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)};
}

bool IsEmpty(const ps::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

ps::Rect Meet(const ps::Rect& a, const ps::Rect& b) {
  const ps::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? ps::Rect{0, 0, 0, 0} : r;
}

void CopyPiece(const BmpDataRecord& piece, int x1, int y1, const SourceArea& area) {
  const int px = piece.GraphX + x1;
  const int py = piece.GraphY + y1;
  if (px > area.w || py > area.h) return;
  const int pw = px + piece.Width > area.w ? area.w - px : piece.Width;
  const int ph = py + piece.Height > area.h ? area.h - py : piece.Height;
  if (pw <= 0 || ph <= 0 || piece.Surface == nullptr) return;
  const int64_t left = int64_t{area.x} + px, top = int64_t{area.y} + py;
  const ps::Rect src = OnSurface(left, top, left + pw, top + ph, ps::GetSurfaceSize(DDrawState.DrawSurface));
  if (IsEmpty(src)) return;
  // Where the surface's left or top edge cuts the source, the piece is filled from as far in.
  const int x = piece.X + static_cast<int>(src.left - left), y = piece.Y + static_cast<int>(src.top - top);
  // Video memory is never read through a device context; system memory may be, when
  // that measured faster at start-up.
  if (piece.InVideoMemory != 0) {
    ps::BltFast(piece.Surface, x, y, DDrawState.DrawSurface, &src, ps::kFastNoColorKey);
  } else {
    BltToScreenDC(piece.Surface, DDrawState.DrawSurface, x, y, &src);
  }
}

// The kept copy being written from the locked draw surface, in graph coordinates: graph
// pixel (x, y) is surface pixel (x + dx, y + dy).
struct KeptWrite {
  const ps::LockedRect& surface;
  KeptScreenCopy& kept;
  int64_t dx, dy;

  void Copy(const ps::Rect& r) const {
    if (IsEmpty(r)) return;
    const size_t bytes = kept.Format.BytesPerPixel;
    for (int y = r.top; y < r.bottom; ++y) {
      const uint8_t* from = surface.bits + static_cast<ptrdiff_t>(y + dy) * surface.pitch +
                            static_cast<ptrdiff_t>(r.left + dx) * static_cast<ptrdiff_t>(bytes);
      std::memcpy(At(r.left, y), from, static_cast<size_t>(r.right - r.left) * bytes);
    }
  }
  void Zero(const ps::Rect& r) const {
    if (IsEmpty(r)) return;
    for (int y = r.top; y < r.bottom; ++y) {
      std::memset(At(r.left, y), 0, static_cast<size_t>(r.right - r.left) * kept.Format.BytesPerPixel);
    }
  }
  uint8_t* At(int x, int y) const {
    return kept.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(kept.Pitch) +
           static_cast<size_t>(x) * kept.Format.BytesPerPixel;
  }
};

// Row 0 writes each piece as far as the source reaches and leaves the rest alone.
void KeepSurfacePieces(const GraphRecord& graph, const ps::Rect& reached, const KeptWrite& write) {
  for (int i = 0; i < graph.PieceCount; ++i) {
    const BmpDataRecord* piece = GetBmpData(static_cast<int>(graph.Pieces[static_cast<size_t>(i)]));
    if (piece == nullptr || piece->Surface == nullptr) continue;
    write.Copy(
        Meet({piece->GraphX, piece->GraphY, piece->GraphX + piece->Width, piece->GraphY + piece->Height}, reached));
  }
}

// Row 1 loads the whole used area of each piece it reaches, zero where the source gave no
// pixels, and leaves a piece it does not reach alone.
void KeepTexturePieces(const GraphRecord& graph, int x1, int y1, const SourceArea& area, const ps::Rect& reached,
                       const KeptWrite& write) {
  const ps::Rect whole{0, 0, graph.Width, graph.Height};
  for (int i = 0; i < graph.PieceCount; ++i) {
    const TextureRecord* piece = GetTexData(static_cast<int>(graph.Pieces[static_cast<size_t>(i)]));
    int cw = 0, ch = 0;
    if (piece == nullptr || piece->surface == nullptr || !ScreenCopyReach(*piece, x1, y1, area.w, area.h, &cw, &ch)) {
      continue;
    }
    const int left = piece->posX, top = piece->posY;
    write.Zero(Meet({left, top, left + piece->usedWidth, top + piece->usedHeight}, whole));
    write.Copy(Meet({left, top, left + cw, top + ch}, reached));
  }
}

}  // namespace

int DDrawCopyScreenToGraph(int x1, int y1, int x2, int y2, GraphRecord* graph, int flag) {
  if (DDrawState.Object == nullptr || DDrawState.DrawSurface == nullptr || graph == nullptr) return -1;
  EndPending3DScene();
  SourceArea area;
  if (!Source(flag, &area) || Refused(x1, y1, x2, y2, area, *graph)) return -1;
  for (int i = 0; i < graph->PieceCount; ++i) {
    const BmpDataRecord* piece = GetBmpData(static_cast<int>(graph->Pieces[i]));
    if (piece != nullptr) CopyPiece(*piece, x1, y1, area);
  }
  return 0;
}

void KeepScreenCopy(int x1, int y1, int flag, GraphRecord* graph) {
  if (graph == nullptr) return;
  // Direct3D copies nothing onto a target it cannot use: the graph still holds what it kept.
  if (graph->Row == kD3DRow && D3DTargetUnusable != 0) return;
  KeptScreenCopy earlier = std::move(graph->ScreenCopy);
  KeptScreenCopy& kept = graph->ScreenCopy;
  kept = KeptScreenCopy{};
  SourceArea area;
  ps::Surface* const surface = DDrawState.DrawSurface;
  if (surface == nullptr || DDrawState.ScreenColorBits == 8 || !Source(flag, &area)) return;
  const ColorFormatRecord& format = DDrawState.Screen.Format;
  const int bytes = format.BytesPerPixel;
  if (bytes < 1 || graph->Width == 0 || graph->Height == 0) return;
  ps::LockedRect locked;
  if (ps::Lock(surface, nullptr, ps::kLockWait | ps::kLockReadOnly, &locked) != ps::Result::kOk) return;
  kept.Width = graph->Width;
  kept.Height = graph->Height;
  kept.Pitch = kept.Width * bytes;
  kept.Format = format;
  // Where this copy writes nothing the graph still shows what it kept before.
  if (earlier.Width == kept.Width && earlier.Height == kept.Height && earlier.Format == format) {
    kept.Pixels = std::move(earlier.Pixels);
  }
  kept.Pixels.resize(static_cast<size_t>(kept.Pitch) * static_cast<size_t>(kept.Height), 0);
  // Graph pixel (x, y) holds the source's (x1 + x, y1 + y), as far as the source reaches
  // and where the surface has it.
  const int64_t origin_x = int64_t{area.x} + x1, origin_y = int64_t{area.y} + y1;
  const ps::Rect on =
      OnSurface(std::max<int64_t>(origin_x, area.x), std::max<int64_t>(origin_y, area.y),
                std::min<int64_t>(origin_x + kept.Width, int64_t{area.x} + area.w),
                std::min<int64_t>(origin_y + kept.Height, int64_t{area.y} + area.h), {locked.width, locked.height});
  const ps::Rect reached =
      IsEmpty(on) ? ps::Rect{0, 0, 0, 0}
                  : ps::Rect{static_cast<int>(on.left - origin_x), static_cast<int>(on.top - origin_y),
                             static_cast<int>(on.right - origin_x), static_cast<int>(on.bottom - origin_y)};
  const KeptWrite write{locked, kept, origin_x, origin_y};
  if (graph->Row == kD3DRow) {
    KeepTexturePieces(*graph, x1, y1, area, reached, write);
  } else {
    KeepSurfacePieces(*graph, reached, write);
  }
  ps::Unlock(surface);
}

}  // namespace vexal
