// The demo world played through by the real program, headless, with scripted input:
// new_game.input goes from the title into a new game (the jumper joins in the town),
// talks to the townsman, opens the chest, walks through the brambles to the shop, takes
// the shopkeeper's gift and buys a herb, leaves through the gate, wanders the field's grass
// where the fights it meets are won, walks back through the gate, uses the herb on the
// leader in the menu (refused if she is unhurt), takes off her cap, saves in slot 1 and
// quits with Escape;
// continue.input starts the program again, continues from the title's load list, walks
// through the gate into the field and saves in slot 2.
//
// Where and which fights come is the game's draw: the fights, their frames and what they
// pay are read from the game's log and worked out from the data tree's tables, never
// taken from one run. The songs the play-through hears are replaced by tones of their own
// pitch, so the captured audio tells which song plays in each scene. The save files are
// read back field by field at the offsets of the save layout.
// NL_TEST_SEED plays them on another random stream (the harness's NIGHTLOOM_SEED).
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/music/song_builder.h"
#include "tests/playthrough/data_tables.h"
#include "tests/support/game_log.h"
#include "tests/support/game_run.h"
#include "tests/support/png_file.h"
#include "tests/support/save_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace {

using nltest::CountNear;
using nltest::Logged;
using nltest::ReadLe;
using nltest::ReadSave;
using nltest::Rgb;
using nltest::save_layout::kFlagsAt;
using nltest::save_layout::kFlagsBytes;
using nltest::save_layout::kLayoutBytes;
using nltest::save_layout::kMembersAt;
using nltest::save_layout::kScalarsAt;
using nltest::save_layout::kSummaryBytes;
using Wav = nltest::Pcm16Wav;

// ---- Songs ----

// A song that holds one note a bar long, bar after bar: key 36 + n sounds at the n-th
// entry of the octave's table (262 Hz ... 494 Hz).
struct Tone {
  const char* file;  // in Org/
  int key;
  double hz;
};
constexpr Tone kTitleTone{"title.org", 45, 440}, kTownTone{"town.org", 36, 262}, kFieldTone{"field.org", 40, 330},
    kBattleTone{"battle.org", 43, 392}, kVictoryTone{"victory.org", 47, 494}, kShopTone{"shop.org", 38, 294};
constexpr std::array kTones{kTitleTone, kTownTone, kFieldTone, kBattleTone, kVictoryTone, kShopTone};

std::string ToneSong(int key) {
  musictest::SongSpec spec;
  spec.tick_period = 50;
  spec.repeat_start = 0;
  spec.repeat_end = 64;
  spec.tracks[0].wave = 3;  // square
  for (int bar = 0; bar < 8; ++bar) spec.tracks[0].notes.push_back({bar * 8, uint8_t(key), 8, 160, 6});
  return musictest::SongBytes(spec);
}

// Power of one frequency in the channels' sum over [from_s, to_s) (Goertzel).
double PowerAt(const Wav& wav, double from_s, double to_s, double hz) {
  const size_t first = size_t(from_s * wav.rate),
               last = std::min(size_t(to_s * wav.rate), wav.samples.size() / wav.channels);
  const double w = 2 * std::numbers::pi * hz / wav.rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = first; i < last; ++i) {
    double x = 0;
    for (int ch = 0; ch < wav.channels; ++ch) x += wav.samples[i * wav.channels + ch];
    const double s0 = x + c * s1 - s2;
    s2 = s1, s1 = s0;
  }
  const double n = double(last > first ? last - first : 1);
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

// The song whose tone is the strongest in the window, and whether anything sounds there.
// The power is taken over blocks of 0.4 s and averaged: a tone a little off its nominal
// pitch keeps its power in a short block, where over many seconds it would cancel out.
const Tone* SongHeard(const Wav& wav, double from_s, double to_s) {
  constexpr double kBlock = 0.4;
  const Tone* best = nullptr;
  double best_power = 0;
  for (const Tone& t : kTones) {
    double sum = 0;
    int blocks = 0;
    for (double at = from_s; at + kBlock <= to_s; at += kBlock, ++blocks) sum += PowerAt(wav, at, at + kBlock, t.hz);
    const double p = blocks > 0 ? sum / blocks : PowerAt(wav, from_s, to_s, t.hz);
    if (p > best_power) best = &t, best_power = p;
  }
  return std::sqrt(best_power) > 100 ? best : nullptr;
}

// ---- Frames ----

// The title's lettering: its core (190, 200, 255) added onto the night sky.
int CountLettering(const nltest::Png& png) {
  int n = 0;
  for (size_t i = 0; i + 2 < png.rgb.size(); i += 3)
    if (png.rgb[i] >= 170 && png.rgb[i + 2] >= 230) ++n;
  return n;
}

// The menu's windows: a gradient of deep blues.
int CountWindowBlue(const nltest::Png& png) {
  int n = 0;
  for (size_t i = 0; i + 2 < png.rgb.size(); i += 3)
    if (png.rgb[i + 2] >= 100 && png.rgb[i + 2] >= png.rgb[i] + 60 && png.rgb[i + 2] >= png.rgb[i + 1] + 60) ++n;
  return n;
}

constexpr Rgb kTownGround{40, 36, 72}, kFieldGround{36, 72, 48};
constexpr int kViewPixels = 320 * 240;

// ---- The runs ----

// Frames of the first start that are captured: the title, the town, the gift's message,
// the shop's goods and its question, the field, every tenth frame while the field is played
// (the fights and the field between them are found there from the log), the menu in the
// town, the herb's target list, the equipment page, the save list, the town before Escape,
// and the last frames (the last one presented anchors the log's times). Those not checked
// on their own are compared between two play-throughs.
constexpr int kTitleFrame = 50, kTownFrame = 132, kShopFrame = 550, kFieldFrame = 790, kMenuFrame = 4040,
              kEquipmentFrame = 4200, kTownBeforeEscFrame = 4335;
constexpr int kFieldFrom = 800, kFieldTo = 4000, kFieldEvery = 10, kLastFrom = 4336, kLastTo = 4400;
std::string FirstFrames() {
  std::string list = "50,132,480,550,560,790";
  for (int f = kFieldFrom; f <= kFieldTo; f += kFieldEvery) list += "," + std::to_string(f);
  return list + ",4040,4110,4200,4280,4335," + std::to_string(kLastFrom) + "-" + std::to_string(kLastTo);
}
// ... and of the second: the title, the load list, the town after the load, the field
// through its gate, the save list.
constexpr int kLoadedFrame = 200, kFieldAgainFrame = 350;
constexpr char kSecondFrames[] = "50,90,200,350,590";
constexpr int kFrameMs = nltest::kFrameMs;

// Where in the captured audio a frame falls, near enough: each frame takes 35 ms, and the
// sound starts during start-up, less than a second before the first frame. The scenes'
// windows keep more than that from their ends.
double SecondsAt(int frame) { return frame * kFrameMs / 1000.0; }

constexpr int kWholeFirstRun = 4500;  // frames: more than the new game's input needs

struct PlayThrough {
  int first_status = -1, second_status = -1;
  std::string first_log, second_log;
};

class PlaythroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(nltest::GameProgram().c_str(), X_OK), 0) << nltest::GameProgram() << " is not built";
  }

  // A fresh copy of the demo world with tone songs under `name`, played twice: the new
  // game, then the continue; on the real clock when asked. capture_every > 0 captures
  // frames 1, 1 + n, 1 + 2n ... instead of the checked ones. A first_limit other than the
  // whole new game's stops it there and leaves out the continue.
  PlayThrough Play(const std::string& name, bool real_clock = false, int capture_every = 0,
                   int first_limit = kWholeFirstRun) {
    const std::string data = dir_.File(name + "/data");
    std::filesystem::create_directories(data);
    nltest::GameRun run(data, dir_.File(name));
    EXPECT_TRUE(run.CopyDemoWorld());
    for (const Tone& t : kTones) EXPECT_TRUE(nltest::WriteFileBytes(run.DataFile("Org/") + t.file, ToneSong(t.key)));
    run.Seed(nltest::TestSeed());
    if (real_clock) run.RealClock();
    run.Output("/dev/null", run.File("stderr.txt"));
    PlayThrough p;
    auto start = [&](const char* input, const char* frames, const std::string& capture, const std::string& audio,
                     int limit) {
      run.Input(std::string(NL_PLAYTHROUGH_DIR "/") + input);
      std::string list = frames;
      if (capture_every > 0) {
        list = "1";
        for (int f = 1 + capture_every; f <= limit; f += capture_every) list += "," + std::to_string(f);
      }
      run.Capture(list, capture);
      run.AudioOut(audio);
      // Escape ends both starts; the limit only stops a run that went astray.
      run.ExitAfter(limit);
      const int status = run.Run();
      const std::string log = run.Log();
      run.RemoveLog();
      return std::make_pair(status, log);
    };
    std::tie(p.first_status, p.first_log) =
        start("new_game.input", FirstFrames().c_str(), "first", "first.wav", first_limit);
    if (first_limit != kWholeFirstRun) return p;
    std::error_code missing;  // a run that went astray saved nothing
    std::filesystem::copy_file(data + "/save/data00.dat.ico", dir_.File(name + "/slot1-after-first.ico"), missing);
    std::tie(p.second_status, p.second_log) = start("continue.input", kSecondFrames, "second", "second.wav", 900);
    return p;
  }

  std::optional<nltest::Png> Frame(const std::string& name, const std::string& start, int n) const {
    return nltest::ReadFrame(dir_.File(name + "/" + start), n);
  }

  nltest::TempDir dir_;
};

// The enemies of a group, its 0s left out.
std::vector<int> Enemies(const std::array<int, 8>& group) {
  std::vector<int> out;
  for (int e : group)
    if (e > 0) out.push_back(e);
  return out;
}

TEST_F(PlaythroughTest, TitleToSaveAndBackAsAPlayerGetsItTheSameEachTime) {
  const PlayThrough a = Play("a");
  ASSERT_EQ(a.first_status, 0);
  ASSERT_EQ(a.second_status, 0);

  // The fights, from the log: at least one met in the field, every one won (at once, or
  // fought again after a loss), and each of a group the field's table can make for the two
  // (its enemies, at most five); what each pays is its enemies' money in the data tree's
  // table, onto the purse of the gift (200) less the herb (20).
  const std::string data = dir_.File("a/data");
  const auto enemies = playtest::TableRows(nltest::ReadFileBytes(data + "/ene/enemy.txt"), 1, 64);
  const auto groups = playtest::TableRows(nltest::ReadFileBytes(data + "/ene/party.txt"), 0, 24);
  ASSERT_TRUE(groups.count(34)) << "the field's encounter row";
  const std::vector<int>& field_table = groups.at(34);
  const std::vector<nltest::LoggedFight> fights = nltest::Fights(a.first_log);
  ASSERT_GE(fights.size(), 1u) << "no fight in the field";
  long purse = 200 - 20;
  int lost = 0;
  for (size_t i = 0; i < fights.size(); ++i) {
    const nltest::LoggedFight& f = fights[i];
    SCOPED_TRACE("the fight at " + std::to_string(f.begins_ms) + " ms");
    // The script's taps are fixed: a group may beat them. Its question is answered with
    // decide alone, which fights it again, the same group from where the fight began.
    if (i > 0 && !fights[i - 1].won) {
      EXPECT_FALSE(f.met) << "a lost fight fought again";
      EXPECT_EQ(f.group, fights[i - 1].group);
    } else {
      EXPECT_TRUE(f.met) << "met in the field";
    }
    if (!f.won) {
      ++lost;
      EXPECT_LT(i + 1, fights.size()) << "a lost fight is fought again";
      EXPECT_EQ(f.found, -1) << "a lost fight pays nothing";
      continue;
    }
    const std::vector<int> group = Enemies(f.group);
    EXPECT_GE(group.size(), 1u);
    EXPECT_LE(group.size(), 5u);
    int money = 0;
    for (int e : group) {
      EXPECT_NE(std::find(field_table.begin(), field_table.end(), e), field_table.end()) << "enemy " << e;
      ASSERT_TRUE(enemies.count(e)) << e;
      money += enemies.at(e)[24];
    }
    EXPECT_EQ(f.found, money) << "the money its enemies carry";
    purse += money;
    EXPECT_EQ(f.money_after, purse);
  }
  EXPECT_EQ(nltest::CountLogged(a.first_log, "battle: the party fell"), lost);
  EXPECT_TRUE(Logged(a.first_log, "treasure: flag 300 set, kind 2, 1"));
  EXPECT_TRUE(Logged(a.first_log, "treasure: flag 302 set, kind 1, 200"));
  for (const std::string* log : {&a.first_log, &a.second_log}) {
    EXPECT_TRUE(Logged(*log, "ソフトの２重起動検査... ２重起動はされていませんでした"));
    EXPECT_TRUE(Logged(*log, "ＣＯＭを終了... 完了"));
    for (const char* fault : {"refused", "skipped", "UNDEFINED CODE"}) EXPECT_FALSE(Logged(*log, fault)) << fault;
  }

  // The frames the fights and the field around them showed, found from the log: the last
  // frame presented (the last one captured) anchors its times.
  int last_frame = 0;
  for (int f = kLastFrom; f <= kLastTo; ++f)
    if (Frame("a", "first", f)) last_frame = f;
  ASSERT_GT(last_frame, 0) << "the run's last frames";
  auto frame_at = [&](long ms) { return nltest::FrameAt(a.first_log, ms, last_frame); };
  // A captured frame of the field's stretch at or after frame n.
  auto grid = [](int n) { return std::max(kFieldFrom, (n + kFieldEvery - 1) / kFieldEvery * kFieldEvery); };
  // The first fight's screen, from its start to the end of its victory (after any loss).
  const auto first_won = std::find_if(fights.begin(), fights.end(), [](const auto& f) { return f.won; });
  ASSERT_NE(first_won, fights.end());
  const int first_begins = frame_at(fights.front().begins_ms), first_ends = frame_at(first_won->ends_ms);
  ASSERT_GT(first_ends - first_begins, 60) << "a fight lasts";
  std::printf("the last frame %d; %zu fights, the first from frame %d to %d\n", last_frame, fights.size(), first_begins,
              first_ends);
  std::fflush(stdout);
  const int in_fight = grid(first_begins + 30);
  // The field after a fight met in the grass (a fight met on the gate warps into the town).
  const auto in_grass = std::find_if(fights.begin(), fights.end(), [](const nltest::LoggedFight& f) {
    return f.met && *f.met != std::pair{130, 144};
  });
  const int after_fight = in_grass == fights.end() ? 0 : grid(frame_at(in_grass->ends_ms) + 5);

  // What the player sees, where other screens cannot overlap: the title's lettering, the
  // town's and the field's ground filling the view, hidden by the fight and the menu.
  const auto title = Frame("a", "first", kTitleFrame), town = Frame("a", "first", kTownFrame),
             shop = Frame("a", "first", kShopFrame), field = Frame("a", "first", kFieldFrame),
             battle = Frame("a", "first", in_fight), menu = Frame("a", "first", kMenuFrame),
             equipment = Frame("a", "first", kEquipmentFrame), before_esc = Frame("a", "first", kTownBeforeEscFrame),
             loaded = Frame("a", "second", kLoadedFrame), field_again = Frame("a", "second", kFieldAgainFrame);
  ASSERT_TRUE(title && town && shop && field && battle && menu && equipment && before_esc && loaded && field_again);
  // 138 lettering cells of 5 x 5 pixels, each with a one-pixel rim: 1500..3450 core pixels.
  EXPECT_GE(CountLettering(*title), 1500);
  EXPECT_LE(CountLettering(*title), 138 * 25);
  EXPECT_GT(CountNear(*town, kTownGround), kViewPixels * 5 / 10) << "the town at the start";
  EXPECT_LT(CountNear(*shop, kTownGround), kViewPixels / 10) << "the shop's pages hide the town";
  EXPECT_GT(CountNear(*field, kFieldGround), kViewPixels * 3 / 10) << "the field through the gate";
  EXPECT_LT(CountNear(*battle, kFieldGround), kViewPixels / 10) << "the fight hides the field, frame " << in_fight;
  if (after_fight > 0) {
    const auto after_battle = Frame("a", "first", after_fight);
    ASSERT_TRUE(after_battle) << after_fight;
    // A fight met in a corner of the field shows a quarter of the view's grass again.
    EXPECT_GT(CountNear(*after_battle, kFieldGround), kViewPixels / 8)
        << "the field after the fight, frame " << after_fight;
  }
  for (const auto* page : {&*menu, &*equipment}) {
    EXPECT_LT(CountNear(*page, kTownGround), kViewPixels / 10) << "the menu's pages hide the town";
    EXPECT_GT(CountWindowBlue(*page), kViewPixels * 3 / 10) << "the menu's windows";
  }
  EXPECT_GT(CountNear(*before_esc, kTownGround), kViewPixels * 3 / 10) << "the town after the menu";
  EXPECT_GT(CountNear(*loaded, kTownGround), kViewPixels * 3 / 10) << "the town again after the load";
  EXPECT_GT(CountNear(*field_again, kFieldGround), kViewPixels * 3 / 10) << "the field, continued";

  // What the player hears: each scene's own song (title 440 Hz, town 262, field 330, battle
  // 392); the shop keeps the town's. The field's song resumes after the fight.
  const auto first = nltest::ReadPcm16Wav(nltest::ReadFileBytes(dir_.File("a/first.wav")));
  const auto second = nltest::ReadPcm16Wav(nltest::ReadFileBytes(dir_.File("a/second.wav")));
  ASSERT_TRUE(first && second);
  struct Scene {
    const char* what;
    const Wav* wav;
    int from, to;  // frames
    const Tone* song;
  };
  std::vector<Scene> scenes = {{"title", &*first, 10, 80, &kTitleTone},
                               {"town and its shop", &*first, 160, 610, &kTownTone},
                               {"field", &*first, 790, std::min(first_begins - 5, 1000), &kFieldTone},
                               {"battle", &*first, first_begins + 10, first_ends - 30, &kBattleTone},
                               {"the menu in the town", &*first, kMenuFrame - 10, kTownBeforeEscFrame, &kTownTone},
                               {"title again", &*second, 10, 60, &kTitleTone},
                               {"loaded town", &*second, 160, 230, &kTownTone},
                               {"field again", &*second, 320, 460, &kFieldTone}};
  if (after_fight > 0) {
    const int ends = frame_at(in_grass->ends_ms);
    scenes.push_back({"field after the fight", &*first, ends + 5, ends + 35, &kFieldTone});
  }
  for (const Scene& s : scenes) {
    if (s.to - s.from < 20) continue;  // a fight met at once leaves the field no time
    const Tone* heard = SongHeard(*s.wav, SecondsAt(s.from), SecondsAt(s.to));
    EXPECT_EQ(heard ? heard->file : "silence", std::string(s.song->file)) << s.what << " " << s.from << "-" << s.to;
  }

  // What the player keeps: slot 1 as the first start left it, in the town below its gate.
  const auto slot1 = ReadSave(dir_.File("a/slot1-after-first.ico"));
  ASSERT_TRUE(slot1);
  EXPECT_TRUE(slot1->Flag(300)) << "the chest is open";
  EXPECT_TRUE(slot1->Flag(302)) << "the gift was given";
  EXPECT_FALSE(slot1->Flag(301)) << "the shadow was not fought";
  EXPECT_EQ(slot1->MaterialCount(1), 2) << "a new game's material 1 and the chest's";
  EXPECT_EQ(slot1->MaterialCount(0), 1);
  EXPECT_EQ(slot1->Scalar(0), uint32_t(purse)) << "money: the gift, the herb and the fights";
  // The herb, bought before the fights, heals the leader whom the brambles (3 HP) and the
  // fights hurt (its 30, up to her 68); had a fight left her down it would not, and stay.
  // The fights' taps are fixed, so on some streams they take the herb in her command slot
  // instead of the attack: if it left her at her full HP, the bag's herb is refused there
  // and kept, and the cap goes into the stack after it.
  const int32_t leader_hp = slot1->Member(0, 2);
  EXPECT_LE(leader_hp, slot1->Member(0, 3)) << "the leader's HP";
  const std::pair<int, int> kHerb{1, 1}, kCap{211, 0xFFE0};
  std::printf("the leader: HP %d of %d, the bag's first stack (%d, %d), the command slot's herb %d\n", leader_hp,
              slot1->Member(0, 3), slot1->Bag(0).first, slot1->Bag(0).second, slot1->Equipment(0, 4).second);
  if (leader_hp == 0) {
    EXPECT_EQ(slot1->Bag(0), kHerb) << "the herb kept: a leader who is down is not healed";
  } else if (slot1->Bag(0) == kHerb) {
    EXPECT_EQ(leader_hp, slot1->Member(0, 3)) << "the herb refused only at full HP";
    EXPECT_EQ(slot1->Bag(1), kCap) << "the cap, taken off, after the herb";
  } else {
    EXPECT_GE(leader_hp, 1 + 30) << "the herb's 30 on an able leader";
    // The cap in the stack the herb left, with the level that equipment is given on file
    // (999 and up read as -32, 0xFFE0 as a u16, which the bag shows as "-").
    EXPECT_EQ(slot1->Bag(0), kCap) << "the cap, taken off";
  }
  EXPECT_EQ(slot1->Equipment(0, 1).first, 121) << "the sword still worn";
  EXPECT_EQ(slot1->Equipment(0, 2).first, 0) << "the cap's slot empty";
  // Growth raises only base values: what a member shows is the base plus what is worn (the
  // data tree's items), and the base never falls below a new game's. みなみ's defence is
  // never exercised by her blows, so it is still 1; the boots add 1, the cap no more.
  const auto items = playtest::TableRows(nltest::ReadFileBytes(data + "/system/backup.txt"), 2, 64, true);
  constexpr int kStart[2][4] = {{6, 1, 5, 4}, {5, 2, 8, 4}};  // attack, defence, speed, spirit
  for (int m = 0; m < 2; ++m) {
    for (int stat = 0; stat < 4; ++stat) {
      int worn = 0;
      for (int slot = 0; slot < 11; ++slot) {
        const int id = slot1->Equipment(m, slot).first;
        if (id != 0 && items.count(id)) worn += items.at(id)[4 + stat];
      }
      EXPECT_GE(slot1->Member(m, 6 + stat), kStart[m][stat]) << "member " << m << " base stat " << stat;
      EXPECT_EQ(slot1->Member(m, 10 + stat), slot1->Member(m, 6 + stat) + worn) << "member " << m << " stat " << stat;
    }
  }
  EXPECT_EQ(slot1->Member(0, 11), 1 + 1) << "defence: base 1 and the boots' 1, the cap's 1 gone";
  EXPECT_EQ(slot1->Scalar(5), 33u) << "saved in the town";
  EXPECT_EQ(slot1->Position(), (std::array<uint32_t, 3>{33, 115, 121})) << "below the town's gate";
  EXPECT_EQ(slot1->Scalar(7), 1u) << "the first save";

  // Slot 2, saved after the load: the same party and purse, one save more, in the field
  // where the gate lands.
  const auto slot2 = ReadSave(dir_.File("a/data/save/data01.dat.ico"));
  ASSERT_TRUE(slot2);
  EXPECT_EQ(slot2->layout.substr(kMembersAt, kScalarsAt - kMembersAt),
            slot1->layout.substr(kMembersAt, kScalarsAt - kMembersAt))
      << "members, equipment, bag, stock and materials came back with the load";
  EXPECT_EQ(slot2->layout.substr(kFlagsAt, kFlagsBytes), slot1->layout.substr(kFlagsAt, kFlagsBytes))
      << "the flags came back";
  EXPECT_EQ(slot2->Scalar(0), slot1->Scalar(0));
  EXPECT_EQ(slot2->Scalar(7), 2u) << "the load kept the save count";
  EXPECT_EQ(slot2->Position(), (std::array<uint32_t, 3>{34, 130, 143})) << "in the field by the gate";
  const std::string list = nltest::ReadFileBytes(dir_.File("a/data/save/nightloom.sav"));
  ASSERT_EQ(list.size(), 16u * kSummaryBytes);
  const nltest::SlotList slots{list};
  for (int slot : {0, 1}) {
    EXPECT_EQ(slots.Leader(slot), 0) << "slot " << slot + 1 << " led by the first member";
    EXPECT_EQ(slots.Value(slot, 0), uint32_t(leader_hp)) << "slot " << slot + 1 << "'s HP";
    EXPECT_EQ(slots.Value(slot, 1), uint32_t(slot1->Member(0, 3)));
  }
  EXPECT_EQ(slots.Leader(2), 0xFFFF) << "slot 3 empty";

  // Two play-throughs from the same start give the same pictures and samples.
  const PlayThrough b = Play("b");
  ASSERT_EQ(b.first_status, 0);
  ASSERT_EQ(b.second_status, 0);
  for (const char* start : {"first", "second"}) {
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File(std::string("a/") + start))) {
      const std::string other = dir_.File(std::string("b/") + start + "/" + entry.path().filename().string());
      EXPECT_EQ(nltest::ReadPng(entry.path()).value().rgb, nltest::ReadPng(other).value_or(nltest::Png{}).rgb)
          << start << " " << entry.path().filename();
      ++compared;
    }
    EXPECT_GT(compared, 0) << start;
    EXPECT_EQ(nltest::ReadFileBytes(dir_.File(std::string("a/") + start + ".wav")),
              nltest::ReadFileBytes(dir_.File(std::string("b/") + start + ".wav")))
        << start << " audio";
  }
  // The saves differ only by their noise.
  EXPECT_EQ(ReadSave(dir_.File("b/slot1-after-first.ico"))->layout.substr(kMembersAt, kLayoutBytes - kMembersAt),
            slot1->layout.substr(kMembersAt, kLayoutBytes - kMembersAt));
}

// NIGHTLOOM_SEED picks the random stream: the title's sparks are drawn from it, so one
// seed draws the same title twice and another seed another title; a value that is no seed
// is reported and the game seeds itself as it does without one.
TEST_F(PlaythroughTest, TheHarnessSeedChoosesTheRandomStream) {
  struct Title {
    std::vector<uint8_t> rgb;
    std::string errors;
  };
  auto title = [](const std::optional<std::string>& seed) {
    nltest::GameRun run;
    EXPECT_TRUE(run.CopyDemoWorld());
    if (seed) run.Set("NIGHTLOOM_SEED", *seed);
    run.Output("/dev/null", run.File("stderr.txt"));
    EXPECT_EQ(run.Run(NL_PLAYTHROUGH_DIR "/new_game.input", "50", 50), 0);
    const auto png = run.Frame(50);
    EXPECT_TRUE(png);
    return Title{png ? png->rgb : std::vector<uint8_t>{}, nltest::ReadFileBytes(run.File("stderr.txt"))};
  };
  const Title one = title("1"), again = title("1"), two = title("2"), none = title(std::nullopt), bad = title("12x");
  ASSERT_FALSE(one.rgb.empty());
  EXPECT_TRUE(one.rgb == again.rgb) << "seed 1 twice";
  EXPECT_TRUE(one.rgb != two.rgb) << "seeds 1 and 2";
  EXPECT_TRUE(one.rgb != none.rgb) << "seed 1 and the clock's";
  EXPECT_TRUE(bad.rgb == none.rgb) << "no seed taken from 12x";
  EXPECT_NE(bad.errors.find("NIGHTLOOM_SEED: not a number from 0 to 4294967295: 12x"), std::string::npos) << bad.errors;
  EXPECT_EQ(one.errors.find("NIGHTLOOM_SEED"), std::string::npos);
}

// The town's main row (y 132, where the party wakes) walked from wall to wall forty times
// from the start of a new game, the key held each way: nothing on it hurts, so the game is
// still in the town at the end. Every captured frame shows the town's ground and no
// message window (the wipe-out's "ちからつきた…" comes in one, then the title).
// A damage chip of 3 HP on the row takes みなみ's 68 in 23 crossings.
TEST_F(PlaythroughTest, WalkingTheTownsMainRowFromWallToWallNeverEndsTheGame) {
  // The title as new_game.input plays it: the town takes input from frame 104. The party
  // walks west from (115, 132) to the wall, then crosses the row's 28 steps, a step every
  // 8 frames while the key is down; 240 frames a crossing leave it standing at the wall.
  constexpr int kCrossings = 40, kCrossingFrames = 240, kFirstWalk = 110;
  std::string script =
      "60 down pad:1\n61 up pad:1\n70 down Up\n71 up Up\n80 down pad:1\n81 up pad:1\n"
      "90 down pad:1 W\n92 up pad:1 W\n";
  std::string frames;
  int at = kFirstWalk;
  std::vector<int> at_wall;  // a frame at the end of each crossing, and at the first walk's
  for (int c = 0; c <= kCrossings; ++c) {
    const char* key = c % 2 == 0 ? "Left" : "Right";
    script +=
        std::to_string(at) + " down " + key + "\n" + std::to_string(at + kCrossingFrames - 2) + " up " + key + "\n";
    at += kCrossingFrames;
    at_wall.push_back(at - 1);
  }
  for (int f = kFirstWalk; f < at; f += 40) frames += std::to_string(f) + ",";
  for (int f : at_wall) frames += std::to_string(f) + ",";
  frames.pop_back();
  nltest::GameRun run;
  ASSERT_TRUE(run.CopyDemoWorld());
  run.Seed(nltest::TestSeed());
  ASSERT_TRUE(run.InputText(script));
  run.Capture(frames);
  run.ExitAfter(at + 5);
  ASSERT_EQ(run.Run(), 0);
  int checked = 0;
  for (const long f : nltest::CapturedFrames(run.CaptureDir())) {
    if (f < kFirstWalk || f >= at) continue;
    const auto png = run.Frame(f);
    ASSERT_TRUE(png) << "frame " << f;
    ++checked;
    // At a wall the view shows the town's corner: an eighth of the view or more.
    EXPECT_GT(CountNear(*png, kTownGround), kViewPixels / 8) << "the town, frame " << f;
    EXPECT_LT(CountWindowBlue(*png), 240 * 40) << "no message window, frame " << f;
    EXPECT_LT(CountLettering(*png), 1500) << "not the title, frame " << f;
  }
  EXPECT_GT(checked, 200);
  // The walk went from wall to wall: the view at the west wall is not the view at the east.
  const auto east = run.Frame(at_wall[at_wall.size() - 2]), west = run.Frame(at_wall.back());
  ASSERT_TRUE(east && west);
  EXPECT_NE(east->rgb, west->rgb);
  EXPECT_TRUE(Logged(run.Log(), "ＣＯＭを終了... 完了"));
}

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// When each captured frame was written, in ms, in frame order.
std::vector<double> WriteTimesMs(const std::string& dir) {
  std::map<std::string, double> times;  // frame-NNNNNN.png sorts in frame order
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    if (stat(entry.path().c_str(), &st) == 0)
      times[entry.path().filename().string()] = double(st.st_mtim.tv_sec) * 1000.0 + double(st.st_mtim.tv_nsec) / 1e6;
  }
  std::vector<double> out;
  for (const auto& [name, ms] : times) out.push_back(ms);
  return out;
}

// The new game's first 400 frames on the real clock (title, menu, prologue, the town;
// about 15 s), every fifth frame captured: the time between two captures is five frames
// of the game's pace. A frame is released no sooner than 35 ms after the one before; a
// loaded machine (or the sanitizers) may make frames later, never sooner. The figures
// are printed; the upper bound only catches a game that crawls.
TEST_F(PlaythroughTest, OnTheRealClockTheFramesKeepTheirPace) {
  constexpr int kEvery = 5;
  constexpr int kFrames = 400;
  const double started = MonotonicSeconds();
  const PlayThrough p = Play("real", true, kEvery, kFrames);
  const double wall_s = MonotonicSeconds() - started;
  EXPECT_EQ(p.first_status, 0);
  const char* start = "first";
  const std::vector<double> at = WriteTimesMs(dir_.File(std::string("real/") + start));
  ASSERT_GT(at.size(), 50u) << start;
  // Per frame, over five; the start-up's own presentations (the boot log) come first.
  std::vector<double> frame_ms;
  for (size_t i = 3; i < at.size(); ++i) frame_ms.push_back((at[i] - at[i - 1]) / kEvery);
  std::vector<double> sorted = frame_ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double g : frame_ms) sum += g;
  const double mean = sum / double(frame_ms.size()), median = sorted[sorted.size() / 2];
  const double p95 = sorted[sorted.size() * 95 / 100], longest = sorted.back(), shortest = sorted.front();
  std::printf(
      "%s start: frames 1-%zu over %.1f s; ms a frame (over %d): mean %.2f, median %.2f, 95%% %.2f, "
      "shortest %.2f, longest %.2f\n",
      start, 1 + (at.size() - 1) * kEvery, (at.back() - at.front()) / 1000, kEvery, mean, median, p95, shortest,
      longest);
  RecordProperty(std::string(start) + "_mean_ms", std::to_string(mean));
  RecordProperty(std::string(start) + "_median_ms", std::to_string(median));
  // A picture written late makes the next gap short, so single gaps may dip below 35 ms.
  EXPECT_GE(mean, kFrameMs * 0.98) << start << ": frames come sooner than the pace allows";
  EXPECT_GE(median, kFrameMs * 0.95) << start;
  EXPECT_LE(median, kFrameMs * 10.0) << start << ": frames crawl";
  std::printf("the real-clock run of %d frames took %.1f s\n", kFrames, wall_s);
}

}  // namespace
