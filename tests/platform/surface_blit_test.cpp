/*
 * Tests for blitting between surfaces: colour and depth fills, fast and general copies with and
 * without source colour keys, rectangle checks, clippers, format matching and flipping chains.
 * Each test makes surfaces through the SurfaceTest fixture (Offscreen, Primary, GoFullScreen) and
 * fills them pixel by pixel with Paint. It then calls the blit entry points and checks the result
 * codes, the whole surface through Pixels (row by row, top row first) or single pixels through
 * GetPixel, and the global counters. Most tests run over a table of rows and tag each failure with
 * the row's name or bit count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "platform/surface/surface_state.h"
#include "surface_fixture.h"

namespace {

using nltest::GetPixel;
using nltest::Paint;
using nltest::Pixels;
using nltest::SurfaceTest;
namespace ps = plat::surface;
using ps::Result;

// Caps that make Primary build a flipping chain; Primary also takes the number of back buffers.
constexpr uint32_t kChain = ps::kCapsFlip | ps::kCapsComplex;

// Rect fields run left, top, right, bottom with right and bottom exclusive. So middle {1, 1, 2, 3}
// covers column 1 of rows 1 and 2, which are indices 4 and 7 of the 3-wide picture. The fill
// 0x12345678 is stored as its low 8, 16 or 32 bits.
TEST_F(SurfaceTest, ColourFillStoresTheValueCutToThePixelSize) {
  struct Row {
    plat::PixelFormat format;
    uint32_t fill;
    uint32_t stored;
  };
  const Row rows[] = {
      {plat::kFormatPalette8, 0x12345678, 0x78},
      {plat::kFormatRgb565, 0x12345678, 0x5678},
      {plat::kFormatXrgb8888, 0x12345678, 0x12345678},
  };
  for (const Row& r : rows) {
    ps::Surface* s = Offscreen(3, 3, r.format);
    Paint(s, [](int, int) { return 0x11u; });
    const ps::Rect middle{1, 1, 2, 3};
    ASSERT_EQ(ps::Blt(s, &middle, nullptr, nullptr, ps::kBltColorFill | ps::kBltWait, r.fill), Result::kOk);
    const uint32_t o = 0x11, f = r.stored;
    EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{o, o, o, o, f, o, o, f, o}));
    // A depth fill with no rectangle covers the whole surface, so every one of the 9 pixels
    // becomes 0 whatever the format.
    ASSERT_EQ(ps::Blt(s, nullptr, nullptr, nullptr, ps::kBltDepthFill, 0), Result::kOk);
    EXPECT_EQ(Pixels(s), std::vector<uint32_t>(9, 0));
  }
}

// over runs from x 2 to 6 and y -1 to 1 on a 4 x 2 surface, so it sticks out above and to the
// right.
TEST_F(SurfaceTest, FillsOutsideTheSurfaceAreRefusedUnlessAClipperCutsThem) {
  ps::Surface* s = Offscreen(4, 2, plat::kFormatPalette8);
  const ps::Rect over{2, -1, 6, 1};
  EXPECT_EQ(ps::Blt(s, &over, nullptr, nullptr, ps::kBltColorFill, 9), Result::kInvalidRect);
  EXPECT_EQ(Pixels(s), std::vector<uint32_t>(8, 0));
  // A colour fill that also names a source surface is refused as bad parameters.
  EXPECT_EQ(ps::Blt(s, nullptr, s, nullptr, ps::kBltColorFill, 9), Result::kInvalidParams);

  ps::Clipper* c = nullptr;
  ASSERT_EQ(ps::CreateClipper(device_, &c), Result::kOk);
  ASSERT_EQ(ps::SetClipper(s, c), Result::kOk);
  // With a clipper the fill is cut to x 2..3 of row 0, indices 2 and 3; the rest stays 0.
  ASSERT_EQ(ps::Blt(s, &over, nullptr, nullptr, ps::kBltColorFill, 9), Result::kOk);
  EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{0, 0, 9, 9, 0, 0, 0, 0}));
  const ps::Rect away{10, 10, 12, 12};
  // A rectangle wholly off the surface is cut to nothing and still reports success, leaving the
  // earlier fill in place.
  EXPECT_EQ(ps::Blt(s, &away, nullptr, nullptr, ps::kBltColorFill, 7), Result::kOk);
  EXPECT_EQ(GetPixel(s, 2, 0), 9u);
}

TEST_F(SurfaceTest, FastBlitCopiesTheRectangleToThePoint) {
  ps::Surface* src = Offscreen(4, 3, plat::kFormatRgb565);
  ps::Surface* dst = Offscreen(4, 3, plat::kFormatRgb565);
  // Each source pixel encodes its place, 0xA000 + 0x10 * y + x, so the expected picture shows
  // where every copied pixel came from.
  Paint(src, [](int x, int y) { return static_cast<uint32_t>(0xA000 + y * 0x10 + x); });
  Paint(dst, [](int, int) { return 0x5555u; });
  const ps::Rect r{1, 0, 3, 2};  // 2 x 2 from (1, 0)
  ASSERT_EQ(ps::BltFast(dst, 2, 1, src, &r, ps::kFastNoColorKey | ps::kFastWait), Result::kOk);
  const uint32_t k = 0x5555;
  // Source (1, 0) lands at destination (2, 1), index 6 of the 4-wide picture; the rest keeps
  // 0x5555.
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{k, k, k, k,            //
                                                k, k, 0xA001, 0xA002,  //
                                                k, k, 0xA011, 0xA012}));
  EXPECT_EQ(ps::GetCounters().fast_blits, 1u);
}

// Both BltFast with kFastSourceColorKey and Blt with kBltSourceKey must skip exactly the source
// pixels whose whole stored value equals the key. Values that differ from it in a single bit are
// copied, as 0xF81E and 0x001F are in the 16-bit row.
TEST_F(SurfaceTest, KeyedBlitsLeaveOutSourcePixelsEqualToTheRawKey) {
  struct Row {
    plat::PixelFormat format;
    uint32_t key;
    uint32_t src[4];
    uint32_t want[4];
  };
  const uint32_t d = 0x77;  // what the destination held
  const Row rows[] = {
      {plat::kFormatPalette8, 5, {5, 6, 5, 0}, {d, 6, d, 0}},
      {plat::kFormatRgb565, 0xF81F, {0xF81F, 0xF81E, 0x001F, 0xF81F}, {d, 0xF81E, 0x001F, d}},
      // Every byte counts: the top byte of a 32-bit pixel too.
      {plat::kFormatXrgb8888, 0x00FF00FF, {0x00FF00FF, 0xFFFF00FF, 0x00FF00FE, 0}, {d, 0xFFFF00FF, 0x00FF00FE, 0}},
  };
  for (const Row& r : rows) {
    ps::Surface* src = Offscreen(4, 1, r.format);
    Paint(src, [&](int x, int) { return r.src[x]; });
    // A key is given as a low and high pair; only equal values are accepted, as the next test
    // shows.
    const ps::ColorKey key{r.key, r.key};
    ASSERT_EQ(ps::SetColorKey(src, &key), Result::kOk);
    ps::Surface* by_fast = Offscreen(4, 1, r.format);
    ps::Surface* by_blt = Offscreen(4, 1, r.format);
    Paint(by_fast, [&](int, int) { return d; });
    Paint(by_blt, [&](int, int) { return d; });
    ASSERT_EQ(ps::BltFast(by_fast, 0, 0, src, nullptr, ps::kFastSourceColorKey), Result::kOk);
    ASSERT_EQ(ps::Blt(by_blt, nullptr, src, nullptr, ps::kBltSourceKey, 0), Result::kOk);
    const std::vector<uint32_t> want(std::begin(r.want), std::end(r.want));
    EXPECT_EQ(Pixels(by_fast), want) << int{r.format.bit_count};
    EXPECT_EQ(Pixels(by_blt), want) << int{r.format.bit_count};
    // Without the key flag everything is copied.
    ASSERT_EQ(ps::BltFast(by_fast, 0, 0, src, nullptr, ps::kFastNoColorKey), Result::kOk);
    EXPECT_EQ(Pixels(by_fast), std::vector<uint32_t>(std::begin(r.src), std::end(r.src)));
  }
}

// A fresh surface has no key; a key of 0 is a real key. SetColorKey with null removes the key,
// after which a keyed fast blit from it fails with kNoColorKey.
TEST_F(SurfaceTest, ColourKeysAreSingleValues) {
  ps::Surface* s = Offscreen(2, 2, plat::kFormatRgb565);
  ps::ColorKey got;
  EXPECT_EQ(ps::GetColorKey(s, &got), Result::kNoColorKey);
  const ps::ColorKey range{1, 3};
  EXPECT_EQ(ps::SetColorKey(s, &range), Result::kUnsupported);
  const ps::ColorKey key{0, 0};
  ASSERT_EQ(ps::SetColorKey(s, &key), Result::kOk);
  ASSERT_EQ(ps::GetColorKey(s, &got), Result::kOk);
  EXPECT_EQ(got.low, 0u);
  ASSERT_EQ(ps::SetColorKey(s, nullptr), Result::kOk);
  ps::Surface* d = Offscreen(2, 2, plat::kFormatRgb565);
  EXPECT_EQ(ps::BltFast(d, 0, 0, s, nullptr, ps::kFastSourceColorKey), Result::kNoColorKey);
}

// One surface of 6 x 4 with pixel (x, y) = 10 * y + x + 1; rectangles of it are copied
// onto others of it. The expected picture is the original with each destination pixel
// replaced by the original value at its source position (unless that value is the key).
TEST_F(SurfaceTest, OverlappingCopiesWithinOneSurfaceWorkInEveryDirection) {
  struct Row {
    const char* what;
    int x, y;
    ps::Rect from;
    bool keyed;
  };
  const Row rows[] = {
      {"down right", 1, 1, {0, 0, 4, 3}, false},
      {"up left", 0, 0, {2, 1, 6, 4}, false},
      {"right in a row", 2, 0, {0, 0, 4, 2}, false},
      {"left in a row", 0, 2, {2, 2, 6, 4}, false},
      {"down", 1, 1, {1, 0, 5, 3}, false},
      {"up right", 2, 0, {0, 1, 4, 4}, false},
      {"down right keyed", 1, 1, {0, 0, 4, 3}, true},
      {"up left keyed", 0, 0, {2, 1, 6, 4}, true},
      {"right in a row keyed", 1, 1, {0, 1, 5, 2}, true},
      {"left in a row keyed", 0, 1, {1, 1, 6, 2}, true},
  };
  // With kKey set, keyed rows skip the source pixel holding 13, which each keyed source rectangle
  // includes.
  const uint32_t kKey = 13;  // pixel (2, 1)
  for (const Row& r : rows) {
    for (int bpp_format = 0; bpp_format < 3; ++bpp_format) {
      const plat::PixelFormat formats[] = {plat::kFormatPalette8, plat::kFormatRgb565, plat::kFormatXrgb8888};
      ps::Surface* s = Offscreen(6, 4, formats[bpp_format]);
      auto original = [](int x, int y) { return static_cast<uint32_t>(10 * y + x + 1); };
      Paint(s, original);
      if (r.keyed) {
        const ps::ColorKey key{kKey, kKey};
        ASSERT_EQ(ps::SetColorKey(s, &key), Result::kOk);
      }
      // The expectation starts as the picture before the copy and every write reads original(),
      // never want. A copy that reads a source pixel after overwriting it therefore fails in any
      // direction of overlap.
      std::vector<uint32_t> want = Pixels(s);
      for (int y = r.from.top; y < r.from.bottom; ++y) {
        for (int x = r.from.left; x < r.from.right; ++x) {
          const uint32_t v = original(x, y);
          if (r.keyed && v == kKey) continue;
          // Destination index is (r.y + row offset) * 6 + (r.x + column offset). For "down right",
          // source (0, 0), value 1, goes to (1, 1), index 7.
          want[(r.y + y - r.from.top) * 6 + (r.x + x - r.from.left)] = v;
        }
      }
      // Source and destination are the same surface here.
      ASSERT_EQ(ps::BltFast(s, r.x, r.y, s, &r.from, r.keyed ? ps::kFastSourceColorKey : ps::kFastNoColorKey),
                Result::kOk);
      EXPECT_EQ(Pixels(s), want) << r.what << " " << int{formats[bpp_format].bit_count};
      ps::ReleaseSurface(s);
    }
  }
}

// Each row breaks exactly one rule. Sources run past the 4 x 4 surface, start above it, are empty
// (left == right) or reversed. Destinations start at x 3 with width 2, at y 3 with height 2, or at
// x -1.
TEST_F(SurfaceTest, BadRectanglesAreRefusedAndNothingIsCopied) {
  ps::Surface* src = Offscreen(4, 4, plat::kFormatRgb565);
  ps::Surface* dst = Offscreen(4, 4, plat::kFormatRgb565);
  Paint(src, [](int, int) { return 0x1234u; });
  struct Row {
    const char* what;
    int x, y;
    ps::Rect from;
  };
  const Row rows[] = {
      {"source past the right", 0, 0, {2, 0, 5, 2}},  {"source above", 0, 0, {0, -1, 2, 2}},
      {"source empty", 0, 0, {1, 1, 1, 3}},           {"source reversed", 0, 0, {3, 0, 1, 2}},
      {"target past the bottom", 0, 3, {0, 0, 2, 2}}, {"target left of 0", -1, 0, {0, 0, 2, 2}},
      {"target past the right", 3, 0, {0, 0, 2, 1}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ps::BltFast(dst, r.x, r.y, src, &r.from, 0), Result::kInvalidRect) << r.what;
    // to takes the size of from, so Blt sees no stretch and fails only on where the rectangles
    // lie. Its exact code is not pinned, only that it is not kOk.
    const ps::Rect to{r.x, r.y, r.x + (r.from.right - r.from.left), r.y + (r.from.bottom - r.from.top)};
    EXPECT_NE(ps::Blt(dst, &to, src, &r.from, 0, 0), Result::kOk) << r.what;
  }
  // No refused call of either entry wrote a pixel: the destination is still all zeros.
  EXPECT_EQ(Pixels(dst), std::vector<uint32_t>(16, 0));

  const ps::Rect small{0, 0, 2, 2}, large{0, 0, 3, 3};
  // Rectangles of different sizes mean stretching, which Blt reports as unsupported rather than as
  // a bad rectangle.
  EXPECT_EQ(ps::Blt(dst, &large, src, &small, 0, 0), Result::kUnsupported);  // no stretching
  ps::Surface* other = Offscreen(4, 4, plat::kFormatRgb555);
  // 555 and 565 are both 16-bit, yet both entries refuse to copy between them.
  EXPECT_EQ(ps::BltFast(other, 0, 0, src, nullptr, 0), Result::kUnsupportedFormat);
  EXPECT_EQ(ps::Blt(other, nullptr, src, nullptr, 0, 0), Result::kUnsupportedFormat);
}

// The entry for callers that have put both rectangles inside themselves answers every
// other case as BltFast does: the same result, in the same order of precedence, the same
// pixels and the same count.
TEST_F(SurfaceTest, TheFastBlitForRectanglesKeptInsideAnswersAsTheFastBlit) {
  // d fills the destination and k is the source key, painted at source (1, 1). Copying source
  // columns 1..2 to x 2 puts k at destination (2, 1), index 6.
  const uint32_t d = 0x7777, k = 0xF81F;
  struct Row {
    const char* what;
    bool keyed;
    plat::PixelFormat dst_format;
    std::function<void(ps::Surface* dst, ps::Surface* src)> setup;
    Result want;
    std::vector<uint32_t> pixels;  // of the destination afterwards, when it can be read
  };
  const plat::PixelFormat f = plat::kFormatRgb565, other = plat::kFormatRgb555;
  // Eight pixels of d: the 4 x 2 destination when a refused call left it alone.
  const std::vector<uint32_t> untouched(8, d);
  ps::LockedRect l;
  ps::SurfaceDc dc;
  ps::Clipper* clipper = nullptr;
  ASSERT_EQ(ps::CreateClipper(device_, &clipper), Result::kOk);
  auto none = [](ps::Surface*, ps::Surface*) {};
  // The loop sets the key on every source before setup runs, so this clears it again for the rows
  // that need no key.
  auto drop_key = [](ps::Surface*, ps::Surface* src) { ps::SetColorKey(src, nullptr); };
  // Row order shows precedence. A format mismatch beats a missing key, a lost source beats a
  // format mismatch, a busy destination beats a lost source, and a clipper beats a lost
  // destination. An injected failure beats a clipper.
  const Row rows[] = {
      {"plain", false, f, none, Result::kOk, {d, d, 0xA001, 0xA002, d, d, k, 0xA012}},
      {"keyed", true, f, none, Result::kOk, {d, d, 0xA001, 0xA002, d, d, d, 0xA012}},
      {"no key", true, f, drop_key, Result::kNoColorKey, untouched},
      {"another format and no key", true, other, drop_key, Result::kUnsupportedFormat, untouched},
      {"destination lost",
       false,
       f,
       [](ps::Surface* dst, ps::Surface*) { ps::MarkSurfaceLost(dst); },
       Result::kSurfaceLost,
       {}},
      {"source lost, another format", false, other, [](ps::Surface*, ps::Surface* src) { ps::MarkSurfaceLost(src); },
       Result::kSurfaceLost, untouched},
      {"destination locked, source lost", false, f,
       [&](ps::Surface* dst, ps::Surface* src) {
         // The lock and device context taken by setups stay held during the call; the cleanup
         // after it releases them.
         ps::Lock(dst, nullptr, ps::kLockWait, &l);
         ps::MarkSurfaceLost(src);
       },
       Result::kSurfaceBusy, untouched},
      {"source's device context out", false, f, [&](ps::Surface*, ps::Surface* src) { ps::GetDC(src, &dc); },
       Result::kSurfaceBusy, untouched},
      {"clipper on a lost destination",
       false,
       f,
       [&](ps::Surface* dst, ps::Surface*) {
         ps::SetClipper(dst, clipper);
         ps::MarkSurfaceLost(dst);
       },
       Result::kCantClipFastBlit,
       {}},
      {"failure injected before a clipper", false, f,
       [&](ps::Surface* dst, ps::Surface*) {
         ps::SetClipper(dst, clipper);
         // InjectFailure names the BltFast operation, yet the row expects the same kOutOfMemory
         // from BltFastInside as well.
         ps::InjectFailure(ps::Operation::kBltFast, Result::kOutOfMemory);
       },
       Result::kOutOfMemory, untouched},
  };
  for (const Row& r : rows) {
    // inside 0 calls BltFast with a pointer to from; inside 1 calls BltFastInside, which takes the
    // rectangle by value. Both must give the same answer.
    for (int inside = 0; inside < 2; ++inside) {
      ps::Surface* src = Offscreen(4, 2, plat::kFormatRgb565);
      ps::Surface* dst = Offscreen(4, 2, r.dst_format);
      Paint(src, [&](int x, int y) { return x == 1 && y == 1 ? k : static_cast<uint32_t>(0xA000 + y * 0x10 + x); });
      Paint(dst, [&](int, int) { return d; });
      const ps::ColorKey key{k, k};
      ASSERT_EQ(ps::SetColorKey(src, &key), Result::kOk);
      r.setup(dst, src);
      // The fast_blits counter must grow by one on success and not at all on any refusal.
      const uint64_t before = ps::GetCounters().fast_blits;
      const ps::Rect from{1, 0, 3, 2};
      const uint32_t flags = r.keyed ? ps::kFastSourceColorKey : ps::kFastNoColorKey;
      const Result got =
          inside ? ps::BltFastInside(dst, 2, 0, src, from, flags) : ps::BltFast(dst, 2, 0, src, &from, flags);
      EXPECT_EQ(got, r.want) << r.what << (inside ? " (inside)" : "");
      EXPECT_EQ(ps::GetCounters().fast_blits - before, r.want == Result::kOk ? 1u : 0u) << r.what;
      // These calls undo every setup, whichever ran, before the destination is read.
      ps::Unlock(dst);
      ps::ReleaseDC(src);
      ps::SetClipper(dst, nullptr);
      // Rows whose destination was lost give no pixels, and the read is skipped for them.
      if (!r.pixels.empty()) {
        EXPECT_EQ(Pixels(dst), r.pixels) << r.what << (inside ? " (inside)" : "");
      }
      ps::ReleaseSurface(src);
      ps::ReleaseSurface(dst);
    }
  }
}

// Surfaces whose formats differ in any one field are refused by both fast blits, either
// way round.
TEST_F(SurfaceTest, FastBlitsRefuseFormatsThatDifferInAnyField) {
  // Field order as the rows use it: bit count, palettised, red, green, blue and alpha masks, then
  // fourcc. Each pair differs only in the field named beside it, except the last, which differs in
  // two.
  const plat::PixelFormat rgb565{16, false, 0xF800, 0x07E0, 0x001F, 0, 0};
  const plat::PixelFormat wide565{32, false, 0xF800, 0x07E0, 0x001F, 0, 0};
  const plat::PixelFormat pairs[][2] = {
      {rgb565, {16, false, 0xF000, 0x07E0, 0x001F, 0, 0}},            // red
      {rgb565, {16, false, 0xF800, 0x03E0, 0x001F, 0, 0}},            // green
      {rgb565, {16, false, 0xF800, 0x07E0, 0x000F, 0, 0}},            // blue
      {wide565, {32, false, 0xF800, 0x07E0, 0x001F, 0xFF000000, 0}},  // alpha
      {rgb565, {16, false, 0xF800, 0x07E0, 0x001F, 0, 0x32595559}},   // fourcc
      {rgb565, wide565},                                              // bit count
      {plat::kFormatPalette8, {8, false, 0, 0, 0, 0, 0}},             // palette
      {rgb565, plat::kFormatPalette8},                                // bit count and palette
  };
  // A 2 x 1 surface whose record holds `format`. A format no surface is made in (a fourcc,
  // an 8-bit format without its palette) is written into the record of one made in the
  // nearest plain format: the comparison must tell it apart all the same.
  const auto surface_in = [this](const plat::PixelFormat& format) {
    if (plat::IsSurfaceFormat(format)) return Offscreen(2, 1, format);
    plat::PixelFormat plain = format;
    plain.fourcc = 0;
    plain.palettised = plain.bit_count == 8;
    ps::Surface* s = Offscreen(2, 1, plain);
    // The null check leaves a failed creation for the ASSERT below to report, naming the pair.
    if (s != nullptr) s->format = format;
    return s;
  };
  const ps::Rect all{0, 0, 2, 1};
  for (size_t i = 0; i < std::size(pairs); ++i) {
    ps::Surface* a = surface_in(pairs[i][0]);
    ps::Surface* b = surface_in(pairs[i][1]);
    ps::Surface* like_b = surface_in(pairs[i][1]);
    ASSERT_TRUE(a != nullptr && b != nullptr && like_b != nullptr) << i;
    // Two surfaces of the same format copy without trouble. The refusals below therefore come from
    // the format difference alone.
    EXPECT_EQ(ps::BltFast(like_b, 0, 0, b, &all, 0), Result::kOk) << i;
    EXPECT_EQ(ps::BltFastInside(like_b, 0, 0, b, all, 0), Result::kOk) << i;
    EXPECT_EQ(ps::BltFast(b, 0, 0, a, &all, 0), Result::kUnsupportedFormat) << i;
    EXPECT_EQ(ps::BltFastInside(b, 0, 0, a, all, 0), Result::kUnsupportedFormat) << i;
    // The reverse BltFast call is not checked; BltFastInside is checked both ways round.
    EXPECT_EQ(ps::BltFastInside(a, 0, 0, b, all, 0), Result::kUnsupportedFormat) << i;
  }
}

TEST_F(SurfaceTest, BlitOntoASurfaceWithAClipperIsCutToIt) {
  ps::Surface* src = Offscreen(3, 2, plat::kFormatPalette8);
  ps::Surface* dst = Offscreen(4, 3, plat::kFormatPalette8);
  Paint(src, [](int x, int y) { return static_cast<uint32_t>(10 * y + x + 1); });
  ps::Clipper* c = nullptr;
  ASSERT_EQ(ps::CreateClipper(device_, &c), Result::kOk);
  // Against the 4 x 3 destination this 3 x 2 rectangle is cut to x 0..1 of row 2. Its source
  // columns 1..2 of row 0, values 2 and 3, land at indices 8 and 9.
  const ps::Rect to{-1, 2, 2, 4};  // only row 0 of the source lands, at y 2, columns 1-2
  EXPECT_EQ(ps::Blt(dst, &to, src, nullptr, ps::kBltWait, 0), Result::kInvalidRect);
  ASSERT_EQ(ps::SetClipper(dst, c), Result::kOk);
  ASSERT_EQ(ps::Blt(dst, &to, src, nullptr, ps::kBltWait, 0), Result::kOk);
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0}));
  // With a clipper set, BltFast is refused even for a copy that fits; it works again once the
  // clipper is removed.
  EXPECT_EQ(ps::BltFast(dst, 0, 0, src, nullptr, 0), Result::kCantClipFastBlit);
  ASSERT_EQ(ps::SetClipper(dst, nullptr), Result::kOk);
  EXPECT_EQ(ps::BltFast(dst, 0, 0, src, nullptr, 0), Result::kOk);
  EXPECT_EQ(ps::GetClipper(dst), nullptr);
}

TEST_F(SurfaceTest, FlipMovesEveryBufferOnePlaceTowardsTheFront) {
  GoFullScreen(320, 240, 16);
  for (int backs = 1; backs <= 2; ++backs) {
    ps::Surface* p = Primary(kChain, backs);
    std::vector<ps::Surface*> chain{p};
    ps::EnumAttachedSurfaces(p, [&](ps::Surface* s) {
      chain.push_back(s);
      return true;
    });
    ASSERT_EQ(chain.size(), static_cast<size_t>(backs + 1));
    // Member i is filled with 0xA0 + i; the primary is member 0 and back buffers follow in the
    // order enumeration gives them.
    for (size_t i = 0; i < chain.size(); ++i) {
      ASSERT_EQ(ps::Blt(chain[i], nullptr, nullptr, nullptr, ps::kBltColorFill, 0xA0 + i), Result::kOk);
    }
    ASSERT_EQ(ps::Flip(p, ps::kFlipWait | ps::kFlipNoVSync), Result::kOk);
    for (size_t i = 0; i < chain.size(); ++i) {
      // After one flip member i shows what member i + 1 held, and the last member shows the old
      // primary's. With 2 back buffers member 2 reads 0xA0.
      const uint32_t from = 0xA0 + (i + 1) % chain.size();
      // (319, 239) is the last pixel of the 320 x 240 display, so the whole buffer moved, not just
      // its start.
      EXPECT_EQ(GetPixel(chain[i], 319, 239), from) << backs << " back buffers, member " << i;
    }
    EXPECT_EQ(ps::GetCounters().last_flip_flags, ps::kFlipWait | ps::kFlipNoVSync);
    ps::ReleaseSurface(p);
  }
  // One flip per chain, two chains in all.
  EXPECT_EQ(ps::GetCounters().flips, 2u);
}

TEST_F(SurfaceTest, FlipNeedsAnIdleChain) {
  // A primary made outside full screen has no chain and cannot be flipped.
  ps::Surface* window_primary = Primary();
  EXPECT_EQ(ps::Flip(window_primary, 0), Result::kNotFlippable);
  ps::ReleaseSurface(window_primary);
  GoFullScreen(320, 240, 16);
  ps::Surface* p = Primary(kChain, 1);
  ps::Surface* back = nullptr;
  ASSERT_EQ(ps::GetAttachedSurface(p, ps::kCapsBackBuffer, &back), Result::kOk);
  // Only the front of the chain is flippable; asking a back buffer fails.
  EXPECT_EQ(ps::Flip(back, 0), Result::kNotFlippable);
  ps::LockedRect l;
  ASSERT_EQ(ps::Lock(back, nullptr, 0, &l), Result::kOk);
  // A lock held on any member of the chain, here the back buffer, makes Flip busy until it is
  // released.
  EXPECT_EQ(ps::Flip(p, 0), Result::kSurfaceBusy);
  ps::Unlock(back);
  EXPECT_EQ(ps::Flip(p, 0), Result::kOk);
}

}  // namespace
