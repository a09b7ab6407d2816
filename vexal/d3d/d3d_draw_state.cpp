// Row 1's state slots, the scene protocol, the render target and viewport, and the stored
// fixed-function setters.
#include "vexal/d3d/d3d_draw_state.h"

#include <cstdint>

#include "vexal/app/startup/fatal_exit.h"
#include "vexal/d3d/d3d_device.h"
#include "vexal/d3d/render_state_cache.h"
#include "vexal/d3d/texture_formats.h"
#include "vexal/graphics/drawing/d3d_row.h"
#include "vexal/graphics/drawing/draw_state.h"
#include "vexal/graphics/graphs/bmp_data_record.h"
#include "vexal/graphics/graphs/bmp_data_table.h"
#include "vexal/graphics/graphs/graph_table.h"
#include "vexal/graphics/mask/mask.h"
#include "vexal/graphics/pictures/clip_rect.h"
#include "vexal/graphics/screen/color_format.h"
#include "vexal/graphics/screen/screen_access.h"

namespace vexal {

namespace pd = plat::d3d;
namespace ps = plat::surface;

namespace {

// Screen values understood by D3DSetDrawTarget: -4 is the front screen and -2 the back screen. Any
// other value is looked up as a graph.
constexpr int kFrontScreenHandle = -4;
constexpr int kBackScreenHandle = -2;
// Value written over the whole depth buffer by D3DClearDrawTarget.
constexpr uint32_t kDepthFillFar = 0xFFFF;

D3DDeviceRecord* Current() { return UsableD3DDevice(D3DCurrentDevice); }

// SceneOpen records whether a scene is open, so a second call does nothing.
void CloseScene(D3DDeviceRecord* rec) {
  if (rec == nullptr || rec->SceneOpen == 0) return;
  pd::EndScene(rec->Device);
  rec->SceneOpen = 0;
}

// A null surface rebinds the creation surface, but only while RenderTarget is set. A non-null
// surface is bound on every call without comparing it to the current one.
void BindRenderTarget(ps::Surface* s) {
  D3DDeviceRecord* rec = Current();
  if (rec == nullptr) return;
  if (s == nullptr) {
    if (rec->RenderTarget != nullptr) {
      pd::SetRenderTarget(rec->Device, rec->CreationSurface, 0);
      rec->RenderTarget = rec->CreationSurface;
    }
    return;
  }
  pd::SetRenderTarget(rec->Device, s, 0);
  rec->RenderTarget = s;
}

// Held to the int range: an area past it gives a viewport the device refuses, as any
// other area outside the target does.
pd::Viewport ViewportOf(const Rect& area, int originX, int originY) {
  // Example: area (10, 20, 330, 260) with origin (100, 0) gives x 110, y 20, width 320 and height
  // 240. Depth always spans 0 to 1.
  pd::Viewport v;
  v.x = static_cast<uint32_t>(SaturatedCoordinate(int64_t{area.left} + originX));
  v.y = static_cast<uint32_t>(SaturatedCoordinate(int64_t{area.top} + originY));
  v.width = static_cast<uint32_t>(SaturatedCoordinate(int64_t{area.right} - area.left));
  v.height = static_cast<uint32_t>(SaturatedCoordinate(int64_t{area.bottom} - area.top));
  v.min_z = 0.0f;
  v.max_z = 1.0f;
  return v;
}

void SetViewportOrDie(D3DDeviceRecord* rec, const pd::Viewport& v) {
  // A refused viewport ends the program through FatalErrorExit instead of returning.
  if (pd::SetViewport(rec->Device, v) != pd::Result::kOk) FatalErrorExit("ビューポートのセットに失敗しました");
}

// Runs a fixed-function setter on the current device; -1 when there is none.
template <class F>
int OnDevice(F&& f) {
  D3DDeviceRecord* rec = Current();
  if (rec == nullptr) return -1;
  return f(rec->Device);
}

// Turns a device result into the 0 or -1 convention of the setters below.
int ResultOf(pd::Result r) { return r == pd::Result::kOk ? 0 : -1; }

}  // namespace

int EndPending3DScene() {
  CloseScene(Current());
  return 0;
}

// A scene is opened at most once; later calls return 0 while SceneOpen is 1. Each new scene
// resends the stored device state through D3DReapplyDeviceState.
int BeginPending3DScene() {
  D3DDeviceRecord* rec = Current();
  if (rec == nullptr) return -1;
  if (rec->SceneOpen != 0) return 0;
  pd::BeginScene(rec->Device);
  rec->SceneOpen = 1;
  D3DReapplyDeviceState(D3DCurrentDevice);
  return 0;
}

// Only a front-screen target closes the scene after each draw. Other targets keep it open until a
// target change, a clear or EndPending3DScene closes it.
void EndSceneAfterDraw() {
  if (D3DTargetIsFront != 0) CloseScene(Current());
}

// Sets stage 0 colour to texture times diffuse. Stage 0 alpha is texture times diffuse when
// TextureAlpha is 1, and the diffuse alpha alone otherwise.
int D3DSetStageDefaults(int handle) {
  D3DDeviceRecord* rec = UsableD3DDevice(handle);
  if (rec == nullptr) return -1;
  auto stage = [&](pd::StageState s, uint32_t v) { pd::SetTextureStageState(rec->Device, 0, s, v); };
  stage(pd::StageState::kColorOp, pd::kOpModulate);
  stage(pd::StageState::kColorArg1, pd::kArgTexture);
  stage(pd::StageState::kColorArg2, pd::kArgDiffuse);
  if (rec->TextureAlpha == 1) {
    stage(pd::StageState::kAlphaOp, pd::kOpModulate);
    stage(pd::StageState::kAlphaArg1, pd::kArgTexture);
  } else {
    stage(pd::StageState::kAlphaOp, pd::kOpSelectArg2);
  }
  stage(pd::StageState::kAlphaArg2, pd::kArgDiffuse);
  pd::SetRenderState(rec->Device, pd::RenderState::kLighting, 1);
  return 0;
}

int D3DSetZEnable(int flag, int handle) {
  D3DDeviceRecord* rec = UsableD3DDevice(handle);
  if (rec == nullptr) return -1;
  const uint32_t value = flag != 0 ? 1 : 0;
  // The call is skipped while the stored value equals flag, unless Force is set.
  if (rec->ZEnable == static_cast<uint32_t>(flag) && rec->Force == 0) return 0;
  pd::SetRenderState(rec->Device, pd::RenderState::kZEnable, value);
  rec->ZEnable = static_cast<uint32_t>(flag);
  return 0;
}

int D3DSetTextureAddress(int mode, int handle) {
  D3DDeviceRecord* rec = UsableD3DDevice(handle);
  if (rec == nullptr) return -1;
  if (rec->TextureAddress == static_cast<uint32_t>(mode) && rec->Force == 0) return 0;
  // The stored mode changes only when the device accepts it, so a refused mode is sent again on
  // the next call.
  if (pd::SetTextureStageState(rec->Device, 0, pd::StageState::kAddress, static_cast<uint32_t>(mode)) !=
      pd::Result::kOk) {
    return -1;
  }
  rec->TextureAddress = static_cast<uint32_t>(mode);
  return 0;
}

void D3DReapplyDeviceState(int handle) {
  D3DDeviceRecord* rec = UsableD3DDevice(handle);
  if (rec == nullptr) return;
  // Force makes D3DSetZEnable and D3DSetTextureAddress send their values even when they match the
  // stored ones. It is cleared once all setters have run.
  rec->Force = 1;
  D3DSetStageDefaults(handle);
  D3DSetTextureFilter(static_cast<int>(rec->TextureFilter), handle);
  D3DSetBlendState(rec->BlendMode, rec->BlendParam, handle);
  D3DSetZEnable(static_cast<int>(rec->ZEnable), handle);
  D3DSetTextureAddress(static_cast<int>(rec->TextureAddress), D3DCurrentDevice);
  rec->Force = 0;
}

int D3DSetDrawMode(int mode) {
  if (D3DObject == nullptr) return -1;
  D3DSetTextureFilter(mode, D3DCurrentDevice);
  return 0;
}

int D3DSetBlendMode(int mode, int param) {
  D3DSetBlendState(mode, param, D3DCurrentDevice);
  return 0;
}

int D3DSetDrawArea(const Rect* area) {
  if (D3DObject == nullptr) return -1;
  if (D3DTargetUnusable != 0) return 0;
  D3DDeviceRecord* rec = Current();
  if (rec == nullptr || area == nullptr) return -1;
  // The viewport origin is the target rectangle's top-left corner, or (0, 0) without draw state.
  const int ox = D3DDrawState != nullptr ? D3DDrawState->TargetRect.left : 0;
  const int oy = D3DDrawState != nullptr ? D3DDrawState->TargetRect.top : 0;
  SetViewportOrDie(rec, ViewportOf(*area, ox, oy));
  return 0;
}

int D3DSetDrawTarget(int screen) {
  if (D3DObject == nullptr) return 0;
  D3DDeviceRecord* rec = Current();
  if (rec == nullptr) return 0;  // half restored: nothing to bind yet
  // The scene is closed and the creation surface and an empty texture are restored before the new
  // target is bound. This keeps the texture from being bound while it is also the target.
  CloseScene(rec);
  if (rec->RenderTarget != nullptr) {
    pd::SetRenderTarget(rec->Device, rec->CreationSurface, 0);
    rec->RenderTarget = rec->CreationSurface;
  }
  if (rec->Texture != nullptr || rec->Force != 0) {
    pd::SetTexture(rec->Device, 0, nullptr);
    rec->Texture = nullptr;
  }
  // The front and back screens always succeed. D3DTargetIsFront decides whether draws close the
  // scene after each call.
  if (screen == kFrontScreenHandle) {
    BindRenderTarget(GetPrimarySurface());
    D3DTargetUnusable = 0;
    D3DTargetIsFront = 1;
    return 0;
  }
  if (screen == kBackScreenHandle) {
    BindRenderTarget(GetBackSurface());
    D3DTargetUnusable = 0;
    D3DTargetIsFront = 0;
    return 0;
  }
  const GraphRecord* graph = GetGraphRecord(screen);
  if (graph == nullptr) return -1;
  // A graph of more than one piece returns 0, leaving the creation surface bound and
  // D3DTargetUnusable as it was.
  if (graph->PieceCount > 1) return 0;
  if (graph->Row == kD3DRow) return -1;
  const BmpDataRecord* piece = GetBmpData(static_cast<int>(graph->Pieces[0]));
  if (piece == nullptr || piece->Surface == nullptr) return -1;
  // Only a surface in video memory is bound. A system-memory surface marks the target unusable,
  // and the draw calls then return 0 without drawing until another target is set.
  if (piece->InVideoMemory == 0) {
    D3DTargetUnusable = 1;
    return -1;
  }
  BindRenderTarget(piece->Surface);
  D3DTargetUnusable = 0;
  D3DTargetIsFront = 0;
  return 0;
}

int D3DGetGraphColorDesc(ColorFormatRecord* out, int alpha) {
  if (out == nullptr) return 0;
  *out = *GetTextureColorFormat(alpha != 0 ? 1 : 0, 0, TextureDepthIndex());
  return 0;
}

int D3DClearDrawTarget() {
  if (D3DObject == nullptr) return -1;
  // A suspended draw state skips the clear and still returns 0.
  if (D3DDrawState != nullptr && D3DDrawState->Suspended != 0) return 0;
  CloseScene(Current());
  // Depth is filled to the far value over the screen size before any colour fill.
  if (ZBufferSurface != nullptr) {
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    const ps::Rect all{0, 0, w, h};
    ps::Blt(ZBufferSurface, &all, nullptr, nullptr, ps::kBltDepthFill | ps::kBltWait, kDepthFillFar);
  }
  const int screen = D3DDrawState != nullptr ? D3DDrawState->DrawScreen : kBackScreenHandle;
  const GraphRecord* graph = GetGraphRecord(screen);
  if (graph == nullptr) return -1;
  // Only a graph whose Row is kD3DRow is filled here, with colour 0 over the target size.
  if (graph->Row == kD3DRow && D3DDrawState != nullptr) {
    G_D3D_DrawFillBox(0, 0, D3DDrawState->TargetWidth, D3DDrawState->TargetHeight, 0);
  }
  return 0;
}

int D3DSyncDrawTarget(int masked) {
  if (D3DObject == nullptr) return -1;
  // Without a mask surface the draws go to the draw surface, as row 0's do.
  ps::Surface* mask = masked != 0 ? GetMaskSurface() : nullptr;
  BindRenderTarget(mask != nullptr ? mask : GetDrawSurface());
  D3DDeviceRecord* rec = Current();
  // Masked drawing to the front screen sets the viewport straight from DrawArea at origin (0, 0).
  // Every other case goes through D3DSetDrawArea, which adds the target rectangle's offset.
  if (IsDrawingToFront() == 1 && masked != 0) {
    D3DTargetUnusable = 0;
    if (rec != nullptr && D3DDrawState != nullptr) SetViewportOrDie(rec, ViewportOf(D3DDrawState->DrawArea, 0, 0));
  } else if (D3DDrawState != nullptr) {
    D3DSetDrawArea(&D3DDrawState->DrawArea);
  }
  return 0;
}

int D3DSetWorldTransform(const void* m) {
  if (m == nullptr) return -1;
  // The transform setters return 0 whenever a device exists. The light, material and render-state
  // setters below return -1 when the device refuses.
  return OnDevice([&](pd::Device* d) {
    pd::SetTransform(d, pd::TransformState::kWorld, *static_cast<const pd::Matrix*>(m));
    return 0;
  });
}

int D3DSetViewTransform(const void* m) {
  if (m == nullptr) return -1;
  return OnDevice([&](pd::Device* d) {
    pd::SetTransform(d, pd::TransformState::kView, *static_cast<const pd::Matrix*>(m));
    return 0;
  });
}

int D3DSetProjectionTransform(const void* m) {
  if (m == nullptr) return -1;
  return OnDevice([&](pd::Device* d) {
    pd::SetTransform(d, pd::TransformState::kProjection, *static_cast<const pd::Matrix*>(m));
    return 0;
  });
}

int D3DSetLight(const void* args) {
  // args is read as a D3DLightArgs; both the block and its light pointer must be non-null.
  const auto* a = static_cast<const D3DLightArgs*>(args);
  if (a == nullptr || a->light == nullptr) return -1;
  return OnDevice([&](pd::Device* d) { return ResultOf(pd::SetLight(d, a->index, *a->light)); });
}

int D3DEnableLight(const void* args) {
  const auto* a = static_cast<const D3DLightEnableArgs*>(args);
  if (a == nullptr) return -1;
  return OnDevice([&](pd::Device* d) { return ResultOf(pd::LightEnable(d, a->index, a->enable != 0)); });
}

int D3DSetMaterial(const void* m) {
  if (m == nullptr) return -1;
  return OnDevice([&](pd::Device* d) { return ResultOf(pd::SetMaterial(d, *static_cast<const pd::Material*>(m))); });
}

int D3DSetCullMode(const void* args) {
  const auto* a = static_cast<const D3DCullModeArgs*>(args);
  if (a == nullptr) return -1;
  return OnDevice([&](pd::Device* d) {
    // A nonzero flag culls counter-clockwise triangles; zero turns culling off.
    return ResultOf(pd::SetRenderState(d, pd::RenderState::kCullMode, a->flag != 0 ? pd::kCullCcw : pd::kCullNone));
  });
}

int D3DSetAmbientLight(const void* args) {
  const auto* a = static_cast<const D3DAmbientArgs*>(args);
  if (a == nullptr) return -1;
  return OnDevice([&](pd::Device* d) { return ResultOf(pd::SetRenderState(d, pd::RenderState::kAmbient, a->color)); });
}

}  // namespace vexal
