// The mixer's samples: hand-worked values, an independent slow reference for awkward
// rates and gains, and a measured level and pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sound/sound.h"

namespace {

using namespace plat::sound;

// The rate every test mixes at: a buffer played at this frequency moves exactly one of its frames
// per output frame.
constexpr uint32_t kOutRate = 44100;
// Every test buffer gets all three controls, so frequency, pan and volume can be set on any of
// them.
constexpr uint32_t kAllControls = kBufferCtrlFrequency | kBufferCtrlPan | kBufferCtrlVolume;

// Each sample becomes two little-endian bytes, low byte first; a negative value gives its two's
// complement bytes, so -2000 (0xF830) becomes 0x30 then 0xF8.
std::vector<uint8_t> Pcm16(std::initializer_list<int> samples) {
  std::vector<uint8_t> bytes;
  for (int s : samples) {
    bytes.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return bytes;
}

class SoundMixerTest : public ::testing::Test {
 protected:
  // Mixing runs by hand through the manual backend, and the primary buffer's format is the output:
  // 44100 Hz stereo 16-bit unless a test calls SetOutput again.
  void SetUp() override {
    SetBackendForTests(Backend::kManual);
    ASSERT_EQ(CreateDevice(&device_), Result::kOk);
    BufferDesc desc;
    desc.flags = kBufferPrimary;
    ASSERT_EQ(CreateBuffer(device_, desc, &primary_), Result::kOk);
    SetOutput(PcmFormat(kOutRate, 2, 16));
  }
  // Resets the whole sound module, so no device or buffer carries over into the next test.
  void TearDown() override { ResetSoundForTests(); }

  // MixFrames writes samples in whatever format the primary buffer was last given.
  void SetOutput(const WaveFormat& f) { ASSERT_EQ(SetBufferFormat(primary_, f), Result::kOk); }

  // The buffer is made exactly the data's size and filled by locking it whole and copying into the
  // first region; until SetBufferFrequency is called it plays at its format's rate.
  Buffer* Load(const WaveFormat& format, const std::vector<uint8_t>& data) {
    BufferDesc desc{kAllControls, static_cast<uint32_t>(data.size()), format};
    Buffer* b = nullptr;
    EXPECT_EQ(CreateBuffer(device_, desc, &b), Result::kOk);
    LockedRegions r;
    EXPECT_EQ(LockBuffer(b, 0, 0, &r, kLockEntireBuffer), Result::kOk);
    std::memcpy(r.first.data(), data.data(), data.size());
    EXPECT_EQ(UnlockBuffer(b, r), Result::kOk);
    return b;
  }

  // `frames` frames of 16-bit output of `channels` channels (stereo interleaved left, right).
  std::vector<int16_t> Render(uint32_t frames, int channels = 2) {
    // The byte count is frames times 2 bytes times channels, so the channels argument has to match
    // the last SetOutput.
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 2 * static_cast<size_t>(channels));
    EXPECT_EQ(MixFrames(out), Result::kOk);
    // The bytes are copied into int16 samples rather than cast, so the byte vector's alignment
    // never matters.
    std::vector<int16_t> s(out.size() / 2);
    std::memcpy(s.data(), out.data(), out.size());
    return s;
  }

  Device* device_ = nullptr;
  Buffer* primary_ = nullptr;
};

// Each row is traced by hand; the first steps half a frame per output frame (22050 on 44100): 0,
// 500, 1000, -500, -2000, 500, 3000, then 1500 between 3000 and the looped first frame.
TEST_F(SoundMixerTest, HandWorkedSamples) {
  struct Row {
    const char* what;
    WaveFormat format;
    std::vector<uint8_t> data;
    uint32_t hz;
    bool loop;
    // Volume and pan are in hundredths of a decibel; a positive pan lowers the left side: pan 1000
    // gives left gain 10^-0.5 x 65536 = 20724, and 10000 x 20724 / 65536 = 3162.
    int32_t volume, pan;
    std::vector<int> left, right;  // right empty: as left
  } rows[] = {
      {"16-bit mono at half rate: midpoints, wrap to the first frame",
       PcmFormat(22050, 1, 16),
       Pcm16({0, 1000, -2000, 3000}),
       22050,
       true,
       0,
       0,
       {0, 500, 1000, -500, -2000, 500, 3000, 1500, 0, 500},
       {}},
      {"8-bit mono once: centred on 128, silent after the end",
       PcmFormat(22050, 1, 8),
       {128, 192, 64},
       kOutRate,
       false,
       0,
       0,
       {0, 16384, -16384, 0, 0},
       {}},
      {"16-bit stereo at a quarter rate",
       PcmFormat(11025, 2, 16),
       Pcm16({100, -100, 300, 500}),
       11025,
       true,
       0,
       0,
       {100, 150, 200, 250, 300, 250, 200, 150, 100},
       {-100, 50, 200, 350, 500, 350, 200, 50, -100}},
      {"8-bit stereo channels kept apart",
       PcmFormat(kOutRate, 2, 8),
       {0, 255, 255, 0},
       kOutRate,
       true,
       0,
       0,
       {-32768, 32512, -32768},
       {32512, -32768, 32512}},
      {"-6 dB: Q16 gain 32846, products rounded toward zero",
       PcmFormat(kOutRate, 1, 16),
       Pcm16({10000, -10000}),
       kOutRate,
       true,
       -600,
       0,
       {5011, -5011, 5011},
       {}},
      {"pan right 10 dB: left gain 20724",
       PcmFormat(kOutRate, 1, 16),
       Pcm16({10000}),
       kOutRate,
       true,
       0,
       1000,
       {3162, 3162},
       {10000, 10000}},
      {"pan left 10 dB", PcmFormat(kOutRate, 1, 16), Pcm16({10000}), kOutRate, true, 0, -1000, {10000}, {3162}},
      {"a loop of two frames shorter than the step of 2.25 frames: positions taken modulo 2",
       PcmFormat(kOutRate, 1, 16),
       Pcm16({0, 1000}),
       99225,
       true,
       0,
       0,
       {0, 250, 500, 750, 1000, 750, 500, 250, 0, 250, 500},
       {}},
  };
  // Each row has its own buffer, with frequency, volume and pan set before it plays, and releases
  // it before the next, so one buffer feeds each mix.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Buffer* b = Load(row.format, row.data);
    ASSERT_EQ(SetBufferFrequency(b, row.hz), Result::kOk);
    ASSERT_EQ(SetBufferVolume(b, row.volume), Result::kOk);
    ASSERT_EQ(SetBufferPan(b, row.pan), Result::kOk);
    ASSERT_EQ(PlayBuffer(b, row.loop ? kPlayLooping : 0), Result::kOk);
    // A row that lists no right column expects the mono buffer's value on both channels.
    const auto& right = row.right.empty() ? row.left : row.right;
    // Only as many frames as the row lists are mixed; output interleaves left then right, hence 2n
    // and 2n+1.
    std::vector<int16_t> out = Render(static_cast<uint32_t>(row.left.size()));
    for (size_t n = 0; n < row.left.size(); ++n) {
      EXPECT_EQ(out[2 * n], row.left[n]) << "left " << n;
      EXPECT_EQ(out[2 * n + 1], right[n]) << "right " << n;
    }
    ReleaseBuffer(b);
  }
}

// Two buffers of 30000 sum to 60000, past 16 bits, which must clamp to 32767; the negative pair
// clamps to -32768. Two stereo frames give four samples.
TEST_F(SoundMixerTest, SumsClampToSixteenBits) {
  for (int v : {30000, -30000}) {
    Buffer* a = Load(PcmFormat(kOutRate, 1, 16), Pcm16({v}));
    Buffer* b = Load(PcmFormat(kOutRate, 1, 16), Pcm16({v}));
    PlayBuffer(a, kPlayLooping);
    PlayBuffer(b, kPlayLooping);
    std::vector<int16_t> out = Render(2);
    EXPECT_EQ(out, std::vector<int16_t>(4, v > 0 ? 32767 : -32768));
    ReleaseBuffer(a);
    ReleaseBuffer(b);
  }
}

// An 8-bit mono output takes each 16-bit sum, shifts it right by 8 and adds 128.
TEST_F(SoundMixerTest, EightBitAndMonoOutput) {
  SetOutput(PcmFormat(kOutRate, 1, 8));
  struct Row {
    WaveFormat format;
    std::vector<uint8_t> data;
    uint8_t expected;
  } rows[] = {
      {PcmFormat(kOutRate, 1, 16), Pcm16({1000}), 131},        // (1000 >> 8) + 128
      {PcmFormat(kOutRate, 1, 16), Pcm16({-1000}), 124},       // the shift floors
      {PcmFormat(kOutRate, 2, 16), Pcm16({1000, 3000}), 135},  // mono is the mean
      {PcmFormat(kOutRate, 1, 8), {128}, 128},
  };
  for (const Row& row : rows) {
    Buffer* b = Load(row.format, row.data);
    PlayBuffer(b, kPlayLooping);
    // Three bytes are three frames of 8-bit mono; a looping one-frame buffer makes them all equal.
    std::vector<uint8_t> out(3);
    ASSERT_EQ(MixFrames(out), Result::kOk);
    EXPECT_EQ(out, std::vector<uint8_t>(3, row.expected));
    ReleaseBuffer(b);
  }
}

// Mono output is (left + right) >> 1 of the two sums, which floors a negative odd sum, and
// it is taken before the clamp. Each row plays one-frame stereo buffers in a loop at the
// output rate, so the sums are the samples themselves.
TEST_F(SoundMixerTest, SixteenBitMonoOutputHalvesTheSumBeforeClamping) {
  SetOutput(PcmFormat(kOutRate, 1, 16));
  struct Row {
    std::vector<std::vector<int>> buffers;  // left, right of each
    int16_t expected;
  } rows[] = {
      {{{-1000, -999}}, -1000},                    // -1999 >> 1: toward zero would give -999
      {{{-999, -999}}, -999},                      // halving each channel first would give -1000
      {{{-1, 0}}, -1},                             // the smallest negative odd sum
      {{{1000, 999}}, 999},                        // a positive odd sum is floored too
      {{{-30000, 5000}, {-30000, 5001}}, -25000},  // (-60000 + 10001) >> 1; clamped first -11384
      {{{-32768, -32767}}, -32768},
  };
  // All of a row's buffers play together, three mono frames are mixed, and they are released
  // before the next row.
  for (const Row& row : rows) {
    testing::Message trace;
    for (const std::vector<int>& frame : row.buffers) trace << "(" << frame[0] << ", " << frame[1] << ") ";
    SCOPED_TRACE(trace);
    std::vector<Buffer*> playing;
    for (const std::vector<int>& frame : row.buffers) {
      playing.push_back(Load(PcmFormat(kOutRate, 2, 16), Pcm16({frame[0], frame[1]})));
      PlayBuffer(playing.back(), kPlayLooping);
    }
    EXPECT_EQ(Render(3, 1), std::vector<int16_t>(3, row.expected));
    for (Buffer* b : playing) ReleaseBuffer(b);
  }
}

// An independent slow reference: each output frame's position is k x step computed
// afresh, not accumulated; gains from the documented law.
struct ReferenceBuffer {
  // Samples decoded to int32 around zero: 8-bit as (byte - 128) x 256, 16-bit as their signed
  // value.
  std::vector<std::vector<int32_t>> channels;  // decoded samples per channel
  uint32_t hz;
  bool loop;
  int32_t volume, pan;
};

// Rounds to nearest: -6 dB gives 0.50119 x 65536 = 32845.9, so 32846.
int32_t Q16(double amplitude) { return static_cast<int32_t>(std::lround(amplitude * 65536.0)); }

std::vector<int16_t> SlowMix(const ReferenceBuffer& b, uint32_t frames) {
  const uint32_t count = static_cast<uint32_t>(b.channels[0].size());
  // Decibel hundredths become a linear gain of 10^(hundredths / 2000).
  const double base = std::pow(10.0, b.volume / 2000.0);
  const double away = std::pow(10.0, -std::abs(b.pan) / 2000.0);
  // A positive pan lowers only the left channel and a negative pan only the right; the other
  // channel keeps the base gain.
  const int32_t gain[2] = {Q16(b.pan > 0 ? base * away : base), Q16(b.pan < 0 ? base * away : base)};
  // The step is the buffer rate over the output rate in 32.32 fixed point; 30001 Hz gives about
  // 0.6803 frames per output frame.
  const uint64_t step = (static_cast<uint64_t>(b.hz) << 32) / kOutRate;
  // 128 bits, so neither step x k nor the length in the same fixed point can overflow at large
  // steps or long renders.
  const unsigned __int128 length = static_cast<unsigned __int128>(count) << 32;
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
  for (uint32_t k = 0; k < frames; ++k) {
    unsigned __int128 pos = static_cast<unsigned __int128>(step) * k;
    // Past the end a one-shot buffer stops, leaving the rest of out at zero; a loop wraps by
    // modulo, which also covers a step longer than the whole loop.
    if (pos >= length) {
      if (!b.loop) break;
      pos %= length;
    }
    const uint32_t i = static_cast<uint32_t>(pos >> 32);
    // The interpolation partner is the next frame, the first frame again in a loop, or the last
    // frame itself at a one-shot buffer's end.
    const uint32_t j = i + 1 < count ? i + 1 : (b.loop ? 0 : i);
    // Only the top 16 bits of the 32-bit fraction weigh the interpolation.
    const int64_t f = static_cast<int64_t>((pos >> 16) & 0xFFFF);
    for (int c = 0; c < 2; ++c) {
      const auto& s = b.channels[b.channels.size() == 1 ? 0 : c];
      // The product is 64-bit because f is, and the shift floors: a step of -1 at half weight (f =
      // 32768) gives -1, not 0.
      const int32_t v = s[i] + static_cast<int32_t>(((s[j] - s[i]) * f) >> 16);
      out[2 * k + c] = static_cast<int16_t>((v * gain[c]) / 65536);  // toward zero
    }
  }
  return out;
}

// Rows combine odd rates, gains, pans and loop lengths; 8000 frames are mixed and every sample
// must equal SlowMix exactly.
TEST_F(SoundMixerTest, MatchesASlowReferenceAtAwkwardRatesAndGains) {
  struct Row {
    uint16_t channels, bits;
    uint32_t frames, hz;
    bool loop;
    int32_t volume, pan;
  } rows[] = {
      {1, 8, 37, 30001, true, -1234, 567},
      {2, 8, 50, 8000, false, 0, -3000},
      {1, 16, 8, 100000, true, -2040, 2560},  // a melody cycle: many wraps per frame
      {2, 16, 1000, 16317, false, -10000, 10000},
      {1, 16, 3, 100, true, -1, -1},  // far below the output rate
      {2, 16, 300, 63232, true, -700, 0},
      // loops shorter than one output step
      {1, 16, 1, 66150, true, -500, 0},
      {2, 16, 2, 100000, true, -1234, 4321},
      {1, 8, 2, 97301, true, 0, -250},
  };
  // A fixed seed gives the same random samples on every run.
  std::mt19937 rng(12345);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.channels << "ch " << row.bits << "bit " << row.hz << " Hz");
    ReferenceBuffer ref{std::vector<std::vector<int32_t>>(row.channels), row.hz, row.loop, row.volume, row.pan};
    std::vector<uint8_t> data;
    for (uint32_t n = 0; n < row.frames; ++n) {
      for (uint16_t c = 0; c < row.channels; ++c) {
        const uint32_t r = rng();
        // An 8-bit sample is r's low byte and a 16-bit one its low two bytes, little-endian; the
        // reference decodes each exactly as the mixer should.
        if (row.bits == 8) {
          data.push_back(static_cast<uint8_t>(r));
          ref.channels[c].push_back((static_cast<int32_t>(r & 0xFF) - 128) * 256);
        } else {
          data.push_back(static_cast<uint8_t>(r));
          data.push_back(static_cast<uint8_t>(r >> 8));
          ref.channels[c].push_back(static_cast<int16_t>(r & 0xFFFF));
        }
      }
    }
    // The format's 22050 Hz only fixes the layout; row.hz replaces it before play.
    Buffer* b = Load(PcmFormat(22050, row.channels, row.bits), data);
    SetBufferFrequency(b, row.hz);
    SetBufferVolume(b, row.volume);
    SetBufferPan(b, row.pan);
    PlayBuffer(b, row.loop ? kPlayLooping : 0);
    // In pieces, so the state carried from one mixing pass to the next counts too.
    std::vector<int16_t> got;
    // 1 + 999 + 2000 + 5000 = 8000 frames, the count SlowMix renders.
    for (uint32_t piece : {1u, 999u, 2000u, 5000u}) {
      std::vector<int16_t> part = Render(piece);
      got.insert(got.end(), part.begin(), part.end());
    }
    std::vector<int16_t> want = SlowMix(ref, 8000);
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < want.size(); ++n) {
      ASSERT_EQ(got[n], want[n]) << "sample " << n;
    }
    ReleaseBuffer(b);
  }
}

// Full attenuation is silence: the smallest gain of a quiet negative sample rounds to 0,
// not to -1, so no half-wave of one step is left on the silent side.
TEST_F(SoundMixerTest, FullAttenuationIsSilence) {
  // Must hold the same samples as the buffer loaded below.
  const std::vector<int> wave = {-32768, -20000, -1, 0, 1, 20000, 32767, -5};
  struct Case {
    int32_t volume, pan;
    bool left_silent, right_silent;
  } cases[] = {{-10000, 0, true, true}, {0, 10000, true, false}, {0, -10000, false, true}};
  // At -10000 the gain is 10^-5 x 65536 = 0.66, which rounds to 1 in Q16; -32768 x 1 / 65536 =
  // -0.5 must then truncate to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    Buffer* b = Load(PcmFormat(kOutRate, 1, 16), Pcm16({-32768, -20000, -1, 0, 1, 20000, 32767, -5}));
    SetBufferVolume(b, c.volume);
    SetBufferPan(b, c.pan);
    // One-shot play over exactly the wave's eight frames.
    PlayBuffer(b, 0);
    const std::vector<int16_t> out = Render(static_cast<uint32_t>(wave.size()));
    for (size_t n = 0; n < wave.size(); ++n) {
      if (c.left_silent) {
        EXPECT_EQ(out[2 * n], 0) << n;
      }
      if (c.right_silent) {
        EXPECT_EQ(out[2 * n + 1], 0) << n;
      }
      // A side left unattenuated passes the wave unchanged at 0 dB.
      if (!c.left_silent) {
        EXPECT_EQ(out[2 * n], wave[n]) << n;
      }
    }
    ReleaseBuffer(b);
  }
}

// Level in dB and pitch of a resampled tone, measured on the output.
TEST_F(SoundMixerTest, ToneComesOutAtTheSetPitchAndLevel) {
  constexpr double kAmplitude = 16000.0;
  constexpr uint32_t kCycleFrames = 2205;  // 100 cycles of 1000 Hz at 22050 Hz
  std::vector<uint8_t> data;
  for (uint32_t n = 0; n < kCycleFrames; ++n) {
    // A whole number of cycles fills the buffer, so the loop joins without a jump.
    const int s = static_cast<int>(std::lround(kAmplitude * std::sin(2 * M_PI * 100 * n / kCycleFrames)));
    data.push_back(static_cast<uint8_t>(s & 0xFF));
    data.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  Buffer* b = Load(PcmFormat(22050, 1, 16), data);
  ASSERT_EQ(SetBufferFrequency(b, 33075), Result::kOk);  // x 1.5: 1500 Hz
  ASSERT_EQ(SetBufferVolume(b, -600), Result::kOk);
  ASSERT_EQ(SetBufferPan(b, 300), Result::kOk);  // left 3 dB further down
  PlayBuffer(b, kPlayLooping);
  // One second of output, so the count of upward zero crossings is the pitch in hertz.
  std::vector<int16_t> out = Render(kOutRate);

  for (int c = 0; c < 2; ++c) {
    double sum = 0;
    int rising = 0;
    for (uint32_t n = 0; n < kOutRate; ++n) {
      const double v = out[2 * n + c];
      sum += v * v;
      // A rising crossing is a negative sample followed by one at or above zero.
      if (n > 0 && out[2 * (n - 1) + c] < 0 && v >= 0) ++rising;
    }
    // The RMS over an ideal sine's RMS (amplitude / sqrt 2), in dB: the right side expects -6, the
    // left -6 - 3 = -9.
    const double level_db = 20 * std::log10(std::sqrt(sum / kOutRate) / (kAmplitude / std::sqrt(2.0)));
    EXPECT_NEAR(level_db, c == 0 ? -9.0 : -6.0, 0.1) << "channel " << c;
    EXPECT_NEAR(rising, 1500, 1) << "channel " << c;
  }
}

}  // namespace
