// The scene protocol, the render target and viewport, and the fixed-function setters.
#include "vexal/d3d/d3d_draw_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tests/vexal/d3d/d3d_fixture.h"
#include "vexal/graphics/drawing/d3d_row.h"
#include "vexal/graphics/drawing/draw_calls.h"
#include "vexal/graphics/drawing/draw_state.h"
#include "vexal/graphics/drawing/draw_target.h"
#include "vexal/graphics/graphs/bmp_data_table.h"
#include "vexal/graphics/mask/mask.h"
#include "vexal/graphics/screen/screen_access.h"

namespace {

using d3dtest::Direct3DTest;
namespace pd = plat::d3d;
namespace ps = plat::surface;

// Counts the journal lines that begin with the prefix, so a prefix such as
// "SetTextureStageState(0, kColorOp" picks out one call with one first argument.
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// One draw as every row-1 draw frames it.
void Draw() {
  // Opens a scene only when none is pending; the end call closes it only for the front screen, so
  // back-screen draws leave it open.
  vexal::BeginPending3DScene();
  vexal::EndSceneAfterDraw();
}

TEST_F(Direct3DTest, BackScreenDrawsShareOneSceneAndFrontScreenDrawsCloseTheirs) {
  Start3D();
  ASSERT_EQ(vexal::D3DSetDrawTarget(vexal::kBackScreen), 0);
  EXPECT_EQ(vexal::D3DTargetIsFront, 0);
  pd::RecordJournal(true);
  Draw();
  Draw();
  std::vector<std::string> lines = d3dtest::JournalLines();
  // Both back-screen draws share one scene, and the stage states go to the device only once.
  EXPECT_EQ(Count(lines, "BeginScene"), 1);
  EXPECT_EQ(Count(lines, "EndScene"), 0);
  EXPECT_EQ(Count(lines, "SetTextureStageState(0, kColorOp"), 1);  // the states re-sent once
  // The scene stays open until EndPending3DScene closes it.
  EXPECT_EQ(Current().SceneOpen, 1u);
  vexal::EndPending3DScene();
  EXPECT_EQ(Count(d3dtest::JournalLines(), "EndScene"), 1);

  ASSERT_EQ(vexal::D3DSetDrawTarget(vexal::kFrontScreen), 0);
  EXPECT_EQ(vexal::D3DTargetIsFront, 1);
  // Drawing to the front screen binds the primary surface as the render target.
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), vexal::GetPrimarySurface());
  // The counts below cover only the front-screen draws, since recording starts over here.
  pd::RecordJournal(true);
  Draw();
  Draw();
  lines = d3dtest::JournalLines();
  // Each front draw opens and closes its own scene and sends the states again, so every count is
  // two.
  EXPECT_EQ(Count(lines, "BeginScene"), 2);
  EXPECT_EQ(Count(lines, "EndScene"), 2);
  EXPECT_EQ(Count(lines, "SetTextureStageState(0, kColorOp"), 2);
  EXPECT_EQ(Current().SceneOpen, 0u);
}

TEST_F(Direct3DTest, TargetsTheDeviceCannotDrawOnAreRefused) {
  Start3D();
  // A graph of row 0 kept in system memory.
  vexal::GraphRecord* row0 = nullptr;
  // Direct3D is forbidden only for this call, so the graph goes to row 0. The flag is cleared
  // right after so later graphs are not affected.
  vexal::GraphTable.Direct3DForbidden = 1;
  const int handle = vexal::AddGraphHandle(16, 16, 0, 0, &row0, 0);
  vexal::GraphTable.Direct3DForbidden = 0;
  ASSERT_EQ(vexal::GetDrawBackendRow(0).CreateGraphStorage(row0), 0);
  vexal::BmpDataRecord* piece = vexal::GetBmpData(static_cast<int>(row0->Pieces[0]));
  ASSERT_NE(piece, nullptr);
  // Marking the piece as outside video memory makes it a target the device cannot draw on.
  piece->InVideoMemory = 0;
  EXPECT_EQ(vexal::D3DSetDrawTarget(handle), -1);
  EXPECT_EQ(vexal::D3DTargetUnusable, 1);
  // The draw area is left alone meanwhile.
  const pd::Viewport before = pd::GetViewport(Current().Device);
  const vexal::Rect area{1, 2, 3, 4};
  // While the target is unusable, the draw area is accepted with 0 but the viewport keeps its old
  // values.
  EXPECT_EQ(vexal::D3DSetDrawArea(&area), 0);
  EXPECT_EQ(pd::GetViewport(Current().Device), before);
  // Switching to the back screen clears the unusable flag.
  EXPECT_EQ(vexal::D3DSetDrawTarget(vexal::kBackScreen), 0);
  EXPECT_EQ(vexal::D3DTargetUnusable, 0);

  // A graph of row 1 is no target either: flags unchanged, the creation surface bound.
  vexal::GraphRecord* row1 = NewGraph(16, 16);
  ASSERT_EQ(vexal::D3DCreateGraphStorage(row1), 0);
  const int row1_handle = vexal::GetGraphHandleFromRecord(row1);
  // A row-1 graph is refused without touching either flag. The device falls back to the creation
  // surface and leaves texture stage 0 empty.
  EXPECT_EQ(vexal::D3DSetDrawTarget(row1_handle), -1);
  EXPECT_EQ(vexal::D3DTargetIsFront, 0);
  EXPECT_EQ(vexal::D3DTargetUnusable, 0);
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), Current().CreationSurface);
  EXPECT_EQ(pd::GetTexture(Current().Device, 0), nullptr);
}

TEST_F(Direct3DTest, MaskedDrawingGoesToTheMaskSurfaceOnlyWhileOneExists) {
  Start3D();
  // The mask buffer is removed first so the first sync has no mask surface to choose.
  vexal::DeleteMaskBuffer();
  ASSERT_EQ(vexal::GetMaskSurface(), nullptr);
  ASSERT_EQ(vexal::SetDrawTarget(vexal::kBackScreen), 0);
  // Argument 1 asks for masked drawing. With no mask surface, the back surface stays bound.
  EXPECT_EQ(vexal::D3DSyncDrawTarget(1), 0);
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), vexal::GetBackSurface());
  ASSERT_EQ(vexal::CreateMaskSurface(1, 1), 0);
  ASSERT_NE(vexal::GetMaskSurface(), nullptr);
  EXPECT_EQ(vexal::D3DSyncDrawTarget(1), 0);
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), vexal::GetMaskSurface());
  // Argument 0 goes back to the back surface even while a mask surface exists.
  EXPECT_EQ(vexal::D3DSyncDrawTarget(0), 0);
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), vexal::GetBackSurface());
}

TEST_F(Direct3DTest, TheViewportCarriesTheTargetOriginUnlessTheMaskIsDrawnForTheFront) {
  Start3D();
  // The target origin (100, 50) is added to the area's corner, giving a viewport of x 100, y 50,
  // 320 by 240.
  vexal::DrawState.TargetRect = {100, 50, 420, 290};
  const vexal::Rect area{0, 0, 320, 240};
  ASSERT_EQ(vexal::D3DSetDrawArea(&area), 0);
  EXPECT_EQ(pd::GetViewport(Current().Device), (pd::Viewport{100, 50, 320, 240, 0.0f, 1.0f}));

  // The front screen in a window, drawn through the screen-sized mask: the mask has no
  // desktop around it, so the viewport goes without the origin; unmasked it comes back.
  ASSERT_EQ(vexal::SetDrawTarget(vexal::kFrontScreen), 0);
  ASSERT_EQ(vexal::IsDrawingToFront(), 1);
  ASSERT_EQ(vexal::CreateMaskSurface(1, 1), 0);
  vexal::DrawState.TargetRect = {100, 50, 420, 290};
  vexal::DrawState.DrawArea = {10, 20, 110, 220};
  // The flag is set beforehand to show that a sync clears it.
  vexal::D3DTargetUnusable = 1;
  EXPECT_EQ(vexal::D3DSyncDrawTarget(1), 0);
  EXPECT_EQ(vexal::D3DTargetUnusable, 0);
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), vexal::GetMaskSurface());
  // Masked: DrawArea {10, 20, 110, 220} gives x 10, y 20, width 100, height 200, with no origin
  // added.
  EXPECT_EQ(pd::GetViewport(Current().Device), (pd::Viewport{10, 20, 100, 200, 0.0f, 1.0f}));
  EXPECT_EQ(vexal::D3DSyncDrawTarget(0), 0);
  EXPECT_EQ(pd::GetRenderTarget(Current().Device), vexal::GetPrimarySurface());
  // Unmasked: the origin comes back, so x is 10 + 100 = 110 and y is 20 + 50 = 70.
  EXPECT_EQ(pd::GetViewport(Current().Device), (pd::Viewport{110, 70, 100, 200, 0.0f, 1.0f}));

  // A viewport the device refuses ends the program with its message: here the target is
  // smaller.
  const vexal::Rect huge{0, 0, 5000, 5000};
  // The device refuses the 5000 by 5000 viewport, so the program exits with code 255 after logging
  // the message once.
  EXPECT_EXIT(vexal::D3DSetDrawArea(&huge), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(LinesWith("ビューポートのセットに失敗しました").size(), 1u);
}

// An area whose corner, width or height (with the target origin) passes the int range
// is held to it and refused by the device like any other area beyond the target.
TEST_F(Direct3DTest, AnAreaBeyondTheIntRangeGivesAViewportTheDeviceRefuses) {
  Start3D();
  struct Case {
    vexal::Rect area;
    int origin_x;
  };
  // In each case some value falls outside the int range. For example, 50 - INT_MIN is a width too
  // large for an int, and INT_MAX - 5 plus the origin 100 is a corner past INT_MAX.
  const Case cases[] = {
      {{INT_MIN, 10, 50, 40}, 0},        // width 50 - INT_MIN
      {{10, INT_MIN, 50, 40}, 0},        // height
      {{10, 10, INT_MIN, 40}, 0},        // width INT_MIN - 10
      {{10, 10, 50, INT_MIN}, 0},        // height INT_MIN - 10
      {{INT_MAX - 5, 10, 50, 40}, 100},  // corner moved by the origin
  };
  int refused = 0;
  for (const Case& c : cases) {
    // The origin is set per case, so only the last case moves the corner.
    vexal::DrawState.TargetRect = {c.origin_x, 0, c.origin_x + 640, 480};
    EXPECT_EXIT(vexal::D3DSetDrawArea(&c.area), ::testing::ExitedWithCode(255), "")
        << c.area.left << "," << c.area.top << "," << c.area.right << "," << c.area.bottom;
    // Log lines build up across the cases, so the expected count is the number of refusals so far.
    EXPECT_EQ(LinesWith("ビューポートのセットに失敗しました").size(), static_cast<size_t>(++refused));
  }
}

TEST_F(Direct3DTest, FixedFunctionSettersReachTheDeviceAndReportItsRefusals) {
  Start3D();
  pd::Device* d = Current().Device;
  // Argument 5 turns on counter-clockwise culling and 0 turns culling off, as the reads below
  // check.
  const vexal::D3DCullModeArgs on{5}, off{0};
  EXPECT_EQ(vexal::D3DSetCullMode(&on), 0);
  EXPECT_EQ(pd::GetRenderState(d, pd::RenderState::kCullMode), pd::kCullCcw);
  EXPECT_EQ(vexal::D3DSetCullMode(&off), 0);
  EXPECT_EQ(pd::GetRenderState(d, pd::RenderState::kCullMode), pd::kCullNone);
  const vexal::D3DAmbientArgs ambient{0x00112233};
  EXPECT_EQ(vexal::D3DSetAmbientLight(&ambient), 0);
  // The ambient colour reaches the render state unchanged.
  EXPECT_EQ(pd::GetRenderState(d, pd::RenderState::kAmbient), 0x00112233u);
  pd::Matrix m;
  m.m[0] = 2.0f;
  EXPECT_EQ(vexal::D3DSetViewTransform(&m), 0);
  EXPECT_EQ(pd::GetTransform(d, pd::TransformState::kView), m);
  pd::Light light;
  light.range = 9.0f;
  const vexal::D3DLightArgs set{3, &light};
  const vexal::D3DLightEnableArgs enable{3, 1}, missing{4, 1};
  EXPECT_EQ(vexal::D3DSetLight(&set), 0);
  EXPECT_EQ(vexal::D3DEnableLight(&enable), 0);
  // Slot 4 never had a light set, so enabling it fails with -1.
  EXPECT_EQ(vexal::D3DEnableLight(&missing), -1);  // no light was set there
  // The injected failure hits only the next SetMaterial call: the first call returns -1 and the
  // second returns 0.
  pd::InjectFailure(pd::Call::kSetMaterial, pd::Result::kInvalidParams);
  const pd::Material material;
  EXPECT_EQ(vexal::D3DSetMaterial(&material), -1);
  EXPECT_EQ(vexal::D3DSetMaterial(&material), 0);
  // After Direct3D ends, the cull and draw-mode setters refuse with -1. The blend mode and the
  // back-screen target still return 0.
  vexal::EndDirect3D();
  EXPECT_EQ(vexal::D3DSetCullMode(&on), -1);
  EXPECT_EQ(vexal::D3DSetDrawMode(1), -1);
  EXPECT_EQ(vexal::D3DSetBlendMode(1, 1), 0);
  EXPECT_EQ(vexal::D3DSetDrawTarget(vexal::kBackScreen), 0);
}

}  // namespace
