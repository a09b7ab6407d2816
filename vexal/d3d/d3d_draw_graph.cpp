// Slots 13 to 17 of row 1: a graph stored in textures drawn plainly, stretched, rotated
// and onto a free quadrilateral, one triangle strip per texture piece.
#include "vexal/d3d/d3d_draw_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/numeric/saturate.h"
#include "vexal/d3d/d3d_device.h"
#include "vexal/d3d/d3d_draw_state.h"
#include "vexal/d3d/render_state_cache.h"
#include "vexal/d3d/texture_records.h"
#include "vexal/graphics/drawing/d3d_row.h"
#include "vexal/graphics/drawing/draw_state.h"
#include "vexal/graphics/graphs/graph_record.h"
#include "vexal/graphics/pictures/clip_rect.h"
#include "vexal/graphics/screen/screen_access.h"

namespace vexal {

namespace pd = plat::d3d;

namespace {

// Vertex format given to every strip: a pre-transformed position with reciprocal w, one diffuse
// colour and one texture coordinate set.
constexpr uint32_t kFvfTexVertex = pd::kFvfXyzRhw | pd::kFvfDiffuse | pd::kFvfTex1;
using Quad = std::array<TexVertex, 4>;

D3DDeviceRecord* Current() { return UsableD3DDevice(D3DCurrentDevice); }

// Truncated toward zero, held inside the int range (NaN: 0), as row 0 converts.
using plat::numeric::TruncSaturated32;

// Piece i of the graph as a texture record; callers keep i below PieceCount.
const TextureRecord* PieceOf(const GraphRecord* graph, int i) {
  return GetTexData(static_cast<int>(graph->Pieces[static_cast<size_t>(i)]));
}

// On a front-screen target, moves every vertex by the target rectangle's top-left corner. The
// callers clip first and shift afterwards, because DrawArea is measured within the target.
void FrontShift(Quad& q) {
  if (IsDrawingToFront() != 1 || D3DDrawState == nullptr) return;
  for (TexVertex& v : q) {
    v.x += static_cast<float>(D3DDrawState->TargetRect.left);
    v.y += static_cast<float>(D3DDrawState->TargetRect.top);
  }
}

// Draws count vertices from v as one triangle strip: 4 vertices give the triangles (0,1,2) and
// (1,2,3); 3 vertices give a single triangle.
void Strip(D3DDeviceRecord* rec, const TexVertex* v, uint32_t count) {
  pd::DrawPrimitive(rec->Device, pd::PrimitiveType::kTriangleStrip, kFvfTexVertex, v, count, 0);
}

// The piece's vertices with the draw's colour.
Quad Copy(const TextureRecord& t, uint32_t diffuse) {
  Quad q = t.vertices;
  for (TexVertex& v : q) v.diffuse = diffuse;
  return q;
}

// Some vertex on each side of every target edge: the piece may show.
bool MayShow(const Quad& q) {
  // A bounding-box test. A quad that passes may still miss the target, but a quad that fails lies
  // wholly beyond one edge. Example: if every x is above w, no vertex has x <= w and the piece is
  // skipped. With no draw state, w and h are 0.
  const float w = D3DDrawState != nullptr ? static_cast<float>(D3DDrawState->TargetWidth) : 0.0f;
  const float h = D3DDrawState != nullptr ? static_cast<float>(D3DDrawState->TargetHeight) : 0.0f;
  auto any = [&](auto pred) { return std::any_of(q.begin(), q.end(), pred); };
  return any([](const TexVertex& v) { return v.x >= 0.0f; }) && any([&](const TexVertex& v) { return v.x <= w; }) &&
         any([](const TexVertex& v) { return v.y >= 0.0f; }) && any([&](const TexVertex& v) { return v.y <= h; });
}

// Steps 1 and 2 and the state of the common frame; null when the draw returns at once
// (result in *early).
D3DDeviceRecord* Begin(const GraphRecord* graph, int trans, int* early) {
  // Returns -1 only when there is no D3D object. Every other reason to stop gives 0, so callers
  // report a skipped draw the same way as a drawn one.
  if (D3DObject == nullptr) {
    *early = -1;
    return nullptr;
  }
  if (D3DTargetUnusable != 0 || graph == nullptr || graph->PieceCount == 0 || PieceOf(graph, 0) == nullptr) {
    *early = 0;
    return nullptr;
  }
  // A scene must be open before drawing; failing to open one also yields 0.
  if (BeginPending3DScene() != 0) {
    *early = 0;
    return nullptr;
  }
  // The device is looked up again after the state is set. If it comes back null, the caller
  // returns the 0 it put in *early.
  ApplyGraphTextureState(graph, trans);
  return Current();
}

}  // namespace

// Sets the colour key, blend and texture-alpha state for a graph, judged by its first piece only.
// The colour-key and texture-alpha changes are skipped when the cached value already matches.
void ApplyGraphTextureState(const GraphRecord* graph, int trans) {
  D3DDeviceRecord* rec = Current();
  if (rec == nullptr || graph == nullptr || graph->PieceCount == 0) return;
  // D3DColorKeySwitch caches the last colour-key value sent, so the render-state call runs only on
  // a change.
  if (static_cast<uint32_t>(trans) != D3DColorKeySwitch) {
    pd::SetRenderState(rec->Device, pd::RenderState::kColorKeyEnable, static_cast<uint32_t>(trans));
    D3DColorKeySwitch = static_cast<uint32_t>(trans);
  }
  if (D3DDrawState != nullptr && D3DDrawState->BlendMode != 0) {
    D3DSetBlendState(D3DDrawState->BlendMode, D3DDrawState->BlendParam, D3DCurrentDevice);
  }
  const TextureRecord* first = PieceOf(graph, 0);
  if (first == nullptr) return;
  // wants is 1 when the first piece carries any alpha. An alpha-test piece turns texture alpha on
  // only when trans is nonzero; a plain alpha piece passes AlphaValid as it is.
  const uint32_t wants = (first->AlphaValid != 0 || first->AlphaTestValid != 0) ? 1u : 0u;
  if (wants != rec->TextureAlpha) {
    const int on = first->AlphaTestValid != 0 ? (trans != 0 ? 1 : 0) : first->AlphaValid;
    D3DSetBlendState(kBlendTextureAlpha, on, D3DCurrentDevice);
  }
}

// Bright holds one byte per channel above its low byte: bits 8-15 are r, 16-23 are g, 24-31 are b.
// They are repacked as 0x00RRGGBB. Example: 0x40804000 gives r 0x40, g 0x80, b 0x40, which becomes
// 0x00408040.
uint32_t BrightColor() {
  const uint32_t bright = D3DDrawState != nullptr ? D3DDrawState->Bright : kBrightNone;
  const uint32_t r = (bright >> 8) & 0xFF, g = (bright >> 16) & 0xFF, b = (bright >> 24) & 0xFF;
  return r << 16 | g << 8 | b;
}

uint32_t GraphDiffuse() {
  const DrawStateBlock* s = D3DDrawState;
  uint32_t alpha = 255;
  // A parameter of 256 (left by the texture-alpha switch) would spill into no byte.
  if (s != nullptr && s->BlendMode != 0) alpha = static_cast<uint32_t>(std::clamp(s->BlendParam, 0, 255));
  return alpha << 24 | BrightColor();
}

// Skips the SetTexture call when stage 0 already holds this surface, unless Force asks for every
// state to be sent again.
void BindStageTexture(D3DDeviceRecord* rec, plat::surface::Surface* texture) {
  if (rec == nullptr) return;
  if (rec->Texture == texture && rec->Force == 0) return;
  pd::SetTexture(rec->Device, 0, texture);
  rec->Texture = texture;
}

int D3DDrawGraph(int x, int y, GraphRecord* graph, int trans) {
  int early = 0;
  D3DDeviceRecord* rec = Begin(graph, trans, &early);
  if (rec == nullptr) return early;
  const uint32_t diffuse = GraphDiffuse();
  // The half-pixel shift lines up texel centres with pixel centres for pre-transformed vertices.
  const float fx = static_cast<float>(x) - 0.5f, fy = static_cast<float>(y) - 0.5f;
  const Rect a = D3DDrawState != nullptr ? D3DDrawState->DrawArea : Rect{};
  const float L = static_cast<float>(a.left), T = static_cast<float>(a.top);
  const float R = static_cast<float>(a.right), B = static_cast<float>(a.bottom);
  // Each piece is clipped to DrawArea vertex by vertex. A vertex past an edge is pulled onto it,
  // and its texture coordinate moves by the same distance in texels; this holds because the draw
  // is unscaled, so one pixel is 1/tw in u. Example: tw 256, x -10 and L 0 raise u by 10/256 and
  // set x to 0.
  for (int i = 0; i < graph->PieceCount; ++i) {
    const TextureRecord* t = PieceOf(graph, i);
    if (t == nullptr) continue;
    const float tw = t->texWidth, th = t->texHeight;
    Quad q = Copy(*t, diffuse);
    for (TexVertex& v : q) {
      v.x += fx;
      v.y += fy;
      if (v.x < L) {
        v.u += (L - v.x) / tw;
        v.x = L;
      } else if (v.x > R) {
        v.u -= (v.x - R) / tw;
        v.x = R;
      }
      if (v.y < T) {
        v.v += (T - v.y) / th;
        v.y = T;
      } else if (v.y > B) {
        v.v -= (v.y - B) / th;
        v.y = B;
      }
    }
    FrontShift(q);
    BindStageTexture(rec, t->surface);
    Strip(rec, q.data(), 4);
  }
  EndSceneAfterDraw();
  return 0;
}

int G_D3D_DrawExtendGraph(int x1, int y1, int x2, int y2, GraphRecord* graph, int trans) {
  if (D3DObject == nullptr) return -1;
  if (D3DTargetUnusable != 0) return 0;
  // A zero-width or zero-height destination returns -1 before any state is set. Swapped corners,
  // such as x2 below x1, give a negative scale and mirror the graph.
  if (x1 == x2 || y1 == y2) return -1;
  if (graph == nullptr || graph->Width == 0 || graph->Height == 0) return -1;
  int early = 0;
  D3DDeviceRecord* rec = Begin(graph, trans, &early);
  if (rec == nullptr) return early;
  const uint32_t diffuse = GraphDiffuse();
  // The difference is taken in 64 bits so x2 - x1 cannot overflow int. Example: a graph 100 wide
  // drawn from 10 to 310 gives sx 3.
  const float sx = static_cast<float>(int64_t{x2} - x1) / static_cast<float>(graph->Width);
  const float sy = static_cast<float>(int64_t{y2} - y1) / static_cast<float>(graph->Height);
  const Rect a = D3DDrawState != nullptr ? D3DDrawState->DrawArea : Rect{};
  // Here the clip edges carry the half-pixel shift, because the scaled vertices below receive it
  // too.
  const float L = static_cast<float>(a.left) - 0.5f, T = static_cast<float>(a.top) - 0.5f;
  const float R = static_cast<float>(a.right) - 0.5f, B = static_cast<float>(a.bottom) - 0.5f;
  for (int i = 0; i < graph->PieceCount; ++i) {
    const TextureRecord* t = PieceOf(graph, i);
    if (t == nullptr) continue;
    const float tw = t->texWidth, th = t->texHeight;
    Quad q = Copy(*t, diffuse);
    // du and dv are the piece's texture span across and down; hu and hv are half a destination
    // pixel in texture units. Example: a piece 256 pixels wide with du 1 and sx 2 gives hu
    // 0.5/512.
    const float du = q[1].u - q[0].u, dv = q[2].v - q[0].v;
    const float hu = 0.5f * du / std::fabs((q[1].x - q[0].x) * sx);
    const float hv = 0.5f * dv / std::fabs((q[2].y - q[0].y) * sy);
    for (int k = 0; k < 4; ++k) {
      TexVertex& v = q[static_cast<size_t>(k)];
      v.x = sx * v.x + static_cast<float>(x1) - 0.5f;
      v.y = sy * v.y + static_cast<float>(y1) - 0.5f;
      // Since q[1].u is q[0].u + du, the left u becomes u0 + 0.5/tw - hu and the right u becomes
      // u0 + (usedWidth - 0.5)/tw + hu. Sampling therefore runs from half a texel inside the used
      // area and is widened by half a destination pixel at each end; v follows the same rule with
      // usedHeight.
      if (k == 0 || k == 2) {
        v.u += 0.5f / tw - hu;
      } else {
        v.u += (static_cast<float>(t->usedWidth) - 0.5f) / tw - du + hu;
      }
      if (k < 2) {
        v.v += 0.5f / th - hv;
      } else {
        v.v += (static_cast<float>(t->usedHeight) - 0.5f) / th - dv + hv;
      }
      // The clip shifts are divided by tw * sx, because one destination pixel covers 1/sx texels
      // here.
      if (v.x < L) {
        v.u += (L - v.x) / (tw * sx);
        v.x = L;
      } else if (v.x > R) {
        v.u -= (v.x - R) / (tw * sx);
        v.x = R;
      }
      if (v.y < T) {
        v.v += (T - v.y) / (th * sy);
        v.y = T;
      } else if (v.y > B) {
        v.v -= (v.y - B) / (th * sy);
        v.y = B;
      }
    }
    // When exactly one axis is mirrored, the strip's triangles wind the other way. Swapping
    // vertices 1 and 2 restores the winding of the unmirrored case.
    if ((sx < 0.0f) != (sy < 0.0f)) std::swap(q[1], q[2]);
    FrontShift(q);
    BindStageTexture(rec, t->surface);
    Strip(rec, q.data(), 4);
  }
  EndSceneAfterDraw();
  return 0;
}

int G_D3D_DrawRotaGraph(int x, int y, double scale, double angle, GraphRecord* graph, int trans, int turn) {
  if (D3DObject == nullptr) return -1;
  if (D3DTargetUnusable != 0) return 0;
  if (scale == 0.0) return -1;
  if (graph == nullptr) return -1;
  const int w = graph->Width, h = graph->Height;
  // Without rotation the draw takes the simpler paths: D3DDrawGraph at the top-left corner, or
  // G_D3D_DrawExtendGraph with scaled corners that are swapped for a turn. Example: x 100, w 64
  // and scale 2 give ex1 36 and ex2 164.
  if (angle == 0.0) {
    if (scale == 1.0 && turn == 0) {
      // The corner lies beyond the int range only when the graph lies beyond every area.
      return D3DDrawGraph(SaturatedCoordinate(int64_t{x} - (w >> 1)), SaturatedCoordinate(int64_t{y} - (h >> 1)), graph,
                          trans);
    }
    int ex1 = TruncSaturated32(x - w * 0.5 * scale);
    const int ey1 = TruncSaturated32(y - h * 0.5 * scale);
    int ex2 = TruncSaturated32(ex1 + w * scale);
    const int ey2 = TruncSaturated32(ey1 + h * scale);
    if (turn != 0) std::swap(ex1, ex2);
    return G_D3D_DrawExtendGraph(ex1, ey1, ex2, ey2, graph, trans);
  }
  int early = 0;
  D3DDeviceRecord* rec = Begin(graph, trans, &early);
  if (rec == nullptr) return early;
  const uint32_t diffuse = GraphDiffuse();
  // m is -1 only when turn is 1, which mirrors x about the centre before scaling and rotation.
  const float m = turn == 1 ? -1.0f : 1.0f;
  const float s = std::sin(static_cast<float>(angle)), c = std::cos(static_cast<float>(angle));
  const float e = static_cast<float>(scale);
  // The rotation centre is half the graph size; the shift rounds odd sizes down.
  const float cx = static_cast<float>(w >> 1), cy = static_cast<float>(h >> 1);
  for (int i = 0; i < graph->PieceCount; ++i) {
    const TextureRecord* t = PieceOf(graph, i);
    if (t == nullptr) continue;
    Quad q = Copy(*t, diffuse);
    for (TexVertex& v : q) {
      // Each vertex is moved relative to the centre, mirrored, scaled, rotated by angle in radians
      // and placed at (x, y) with the half-pixel shift. Example: angle pi/2, scale 1, a vertex 10
      // right of centre gives px 10 and py 0, so x becomes x - 0.5 and y becomes y + 9.5.
      const float px = (v.x - cx) * m * e, py = (v.y - cy) * e;
      v.x = px * c - py * s + static_cast<float>(x) - 0.5f;
      v.y = px * s + py * c + static_cast<float>(y) - 0.5f;
    }
    if (turn != 0) std::swap(q[1], q[2]);
    // Rotated pieces are not clipped vertex by vertex; a piece wholly off the target is skipped
    // and the others are drawn whole.
    if (!MayShow(q)) continue;
    FrontShift(q);
    BindStageTexture(rec, t->surface);
    Strip(rec, q.data(), 4);
  }
  EndSceneAfterDraw();
  return 0;
}

int G_D3D_DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, GraphRecord* graph, int trans) {
  // An axis-aligned rectangle goes to G_D3D_DrawExtendGraph with corners 1 and 4. Here corners 1
  // and 3 share a column, corners 2 and 4 share a column, 1 and 2 share a row, and 3 and 4 share a
  // row.
  if (x1 == x3 && x2 == x4 && y1 == y2 && y3 == y4) return G_D3D_DrawExtendGraph(x1, y1, x4, y4, graph, trans);
  auto f = [](int v) { return static_cast<float>(v); };
  return G_D3D_DrawModiGraphFloat(f(x1), f(y1), f(x2), f(y2), f(x3), f(y3), f(x4), f(y4), graph, trans);
}

int G_D3D_DrawModiGraphFloat(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                             GraphRecord* graph, int trans) {
  if (D3DObject == nullptr) return -1;
  // A missing or empty graph gives 0 while the target is unusable, and -1 otherwise.
  if (graph == nullptr || graph->Width == 0 || graph->Height == 0) return D3DTargetUnusable != 0 ? 0 : -1;
  int early = 0;
  D3DDeviceRecord* rec = Begin(graph, trans, &early);
  if (rec == nullptr) return early;
  const uint32_t diffuse = GraphDiffuse();
  const float W = graph->Width, H = graph->Height;
  // Two affine maps from graph pixels to the screen. a, b, c, d are anchored at corner 1 along the
  // edges 1->2 and 1->3; a2, b2, c2, d2 are anchored at corner 4 along 3->4 and 2->4. Example: W
  // and H 100, corner 1 at (0,0), corner 2 at (200,0) and corner 3 at (0,50) give a 2, b 0, c 0, d
  // 0.5.
  const float a = (x2 - x1) / W, b = (x3 - x1) / H, c = (y2 - y1) / W, d = (y3 - y1) / H;
  const float a2 = (x4 - x3) / W, b2 = (x4 - x2) / H, c2 = (y4 - y3) / W, d2 = (y4 - y2) / H;
  for (int i = 0; i < graph->PieceCount; ++i) {
    const TextureRecord* t = PieceOf(graph, i);
    if (t == nullptr) continue;
    Quad q = Copy(*t, diffuse);
    for (size_t k = 0; k < 4; ++k) {
      TexVertex& v = q[k];
      const float px = v.x, py = v.y;
      // A flag of 1 places the vertex with the corner-1 map; any other value uses the corner-4
      // map, measured back from (W, H). For a parallelogram both maps give the same point.
      if (t->upperLeftFlags[k] == 1) {
        v.x = px * a + py * b + x1 - 0.5f;
        v.y = px * c + py * d + y1 - 0.5f;
      } else {
        v.x = (px - W) * a2 + (py - H) * b2 + x4 - 0.5f;
        v.y = (px - W) * c2 + (py - H) * d2 + y4 - 0.5f;
      }
    }
    if (!MayShow(q)) continue;
    auto cross = [](const TexVertex& o, const TexVertex& p, const TexVertex& r) {
      return (p.x - o.x) * (r.y - o.y) - (p.y - o.y) * (r.x - o.x);
    };
    // k1 and k2 are the signed areas of triangles (0,1,2) and (3,2,1). When both are zero or
    // negative, swapping vertices 1 and 2 turns the quad to the positive winding; the values are
    // not recomputed after the swap.
    const float k1 = cross(q[0], q[1], q[2]);
    const float k2 = cross(q[3], q[2], q[1]);
    if (k1 <= 0.0f && k2 <= 0.0f) std::swap(q[1], q[2]);
    BindStageTexture(rec, t->surface);
    FrontShift(q);
    // When k1 and k2 have the same sign, the quad draws as one strip. Opposite signs mean it
    // crosses itself; after a swap when k1 is negative, the triangles (0,1,2) and (1,2,3) are
    // drawn separately.
    if (k1 * k2 >= 0.0f) {
      Strip(rec, q.data(), 4);
    } else {
      // Folded: the two halves as triangles of their own.
      if (k1 < 0.0f) std::swap(q[1], q[2]);
      Strip(rec, q.data(), 3);
      Strip(rec, q.data() + 1, 3);
    }
  }
  EndSceneAfterDraw();
  return 0;
}

}  // namespace vexal
