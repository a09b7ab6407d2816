// A battle in a data folder of the test's own: recorded drawing and picture loads, a key
// feed, recorded music, and random numbers from a script (then a constant).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/battle/battle.h"
#include "game/battle/battle_draw_calls.h"
#include "game/text/bitmap_font.h"
#include "tests/game/data/data_fixture.h"
#include "tests/game/data/record_words.h"

namespace battletest {

// Handed out from the front by Random. Tests assign a deque and later check that it is empty,
// which proves every scripted draw was taken.
inline std::deque<int32_t> Script;      // handed out first, each cut to the draw's max
// Used once Script is empty, and SetUp puts it back to 0. Setting it to 3 makes every later draw
// 3, or the draw's max when that is smaller.
inline int32_t Fallback = 0;            // then this, cut to the max
// Pushed before a value is chosen, so it lists the range of every draw, including draws served by
// Fallback.
inline std::vector<int32_t> Maxima;     // the max of every draw, in order
inline std::vector<std::string> Calls;  // recorded drawing calls
inline std::vector<int> Music;
inline bool Decide = false, Cancel = false, Down = false, Up = false, Left = false, Right = false;
// load_div_graph hands out handles counting up from here. SetUp does not reset it, so handle
// numbers keep growing across tests in one process.
inline int NextHandle = 1000;

// std::min caps only the top. For example, Script {15} with max 12 gives 12, and an empty Script
// with Fallback 3 and max 2 gives 2. A negative value passes through unchanged.
inline int32_t Random(int32_t max) {
  Maxima.push_back(max);
  int32_t v = Fallback;
  if (!Script.empty()) v = Script.front(), Script.pop_front();
  return std::min(v, max);
}
// SetUp passes this as both of the key set's press callbacks. A button counts as pressed only
// while its own flag is set.
inline bool Pressed(int b) {
  return (b == game::kButtonDecide && Decide) || (b == game::kButtonCancel && Cancel) ||
         (b == game::kButtonDown && Down) || (b == game::kButtonUp && Up) || (b == game::kButtonLeft && Left) ||
         (b == game::kButtonRight && Right);
}
inline bool Held(int) { return false; }
inline void NoClear() {}

inline void Rec(const std::string& s) { Calls.push_back(s); }
// Each drawing callback records one line of its integer arguments. Spans, strings and colours are
// dropped, so tests compare positions and numbers only. fill and copy record just their names, and
// item_info records nothing.
inline game::BattleDrawCalls RecordingCalls() {
  game::BattleDrawCalls c;
  c.graph = [](int x, int y, int g, int t) {
    Rec("graph " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(g) + " " + std::to_string(t));
  };
  c.blend = [](int m, int p) { Rec("blend " + std::to_string(m) + " " + std::to_string(p)); };
  c.bright = [](int r, int g, int b) {
    Rec("bright " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
  };
  c.frame_box = [](int x1, int y1, int x2, int y2, int s) {
    Rec("box " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " + std::to_string(y2) +
        " " + std::to_string(s));
  };
  c.glyphs = [](int x, int y, int w, int l, std::span<const uint8_t>) {
    Rec("glyphs " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(l));
  };
  c.text = [](int x, int y, std::string_view) { Rec("text " + std::to_string(x) + " " + std::to_string(y)); };
  c.number = [](int x, int y, int v, int w, int m) {
    Rec("number " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(v) + " " + std::to_string(w) +
        " " + std::to_string(m));
  };
  c.circle = [](int x, int y, int r, uint32_t, int) {
    Rec("circle " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(r));
  };
  c.fill_box = [](int, int, int, int, uint32_t) { Rec("fill"); };
  c.copy_screen = [](int) { Rec("copy"); };
  c.hand = [](int x, int y, int a, int b) {
    Rec("hand " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(a) + " " + std::to_string(b));
  };
  c.item_info = [](int) {};
  c.message_window = [](std::span<const uint8_t>) { Rec("message window"); };
  // Writes `all` consecutive handles into h, so h must have room for that many. It always reports
  // success with 0.
  c.load_div_graph = [](std::string_view file, int all, int, int, int, int, int* h) {
    Rec("load " + std::string(file) + " " + std::to_string(all));
    for (int i = 0; i < all; ++i) h[i] = NextHandle++;
    return 0;
  };
  c.delete_graph = [](int g) { Rec("delete " + std::to_string(g)); };
  return c;
}

// The 512-code buffer is trimmed to the count SjisToGlyphCodes returns.
inline std::vector<uint8_t> Codes(std::string_view sjis) {
  std::vector<uint8_t> out(512);
  out.resize(game::SjisToGlyphCodes(sjis, out));
  return out;
}
// Stops at the first 0. With no 0 in the array, it copies the whole array.
inline std::vector<uint8_t> Message(const game::Battle& b) {
  std::vector<uint8_t> out;
  for (uint8_t c : b.message) {
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

class BattleTest : public datatest::DataTest {
 protected:
  // The base SetUp runs first, then its recording hooks are replaced with copies whose random
  // draws go to Random. ResetBattle runs after the hooks are installed. Mode is set to 2 after it,
  // which overrides any mode the reset reported through set_game_mode.
  void SetUp() override {
    DataTest::SetUp();
    Script.clear();
    Fallback = 0;
    Maxima.clear();
    Calls.clear();
    Music.clear();
    Decide = Cancel = Down = Up = Left = Right = false;
    game::GameDataHooks hooks = datatest::kRecordingHooks;
    hooks.random_up_to = Random;
    game::SetGameDataHooks(hooks);
    game::SetBattleDrawCalls(RecordingCalls());
    game::SetBattleKeys({Held, Pressed, Pressed, NoClear});
    game::BattleHooks bh;
    bh.play_music = [](int n) { Music.push_back(n); };
    bh.play_battle_music = [](int n) { Music.push_back(1000 + n); };
    bh.set_game_mode = [](int m) { Mode = m; };
    game::SetBattleHooks(bh);
    game::ResetEnemyGraphCache();
    game::ResetBattle();
    Mode = 2;
  }
  // Hooks and draw calls are cleared before the base TearDown, so nothing later reaches the
  // recorders.
  void TearDown() override {
    game::SetBattleDrawCalls({});
    game::SetBattleKeys({});
    game::SetBattleHooks({});
    game::ResetBattle();
    game::ResetEnemyGraphCache();
    DataTest::TearDown();
  }
  // Installs the hooks after Data() returns, so draws made through game data reach Random
  // whichever hooks were set before.
  game::GameData& D() {
    game::GameData& d = Data();
    game::GameDataHooks hooks = datatest::kRecordingHooks;
    hooks.random_up_to = Random;
    game::SetGameDataHooks(hooks);
    return d;
  }
  // Member k present with id k, the given HP and the four stats (also as equipped).
  void SetMember(int k, int hp, std::array<int, 4> stats) {
    // fill(0) clears every other word. Words 6-9 and 10-13 both get the stats: {10, 2, 10, 3} puts
    // 10 in words 6 and 10 and 2 in words 7 and 11. PP is always 10.
    auto& m = D().Members[k];
    m.fill(0);
    m[member_word::kPresent] = 1;
    m[member_word::kId] = k;
    m[member_word::kHp] = m[member_word::kMaxHp] = hp;
    m[member_word::kPp] = m[member_word::kMaxPp] = 10;
    m[member_word::kBaseMaxHp] = hp;
    m[member_word::kBaseMaxPp] = 10;
    for (int s = 0; s < 4; ++s) m[6 + s] = m[10 + s] = stats[s];
  }
  // Item id: kind, target type, helpful, raise, multiplier, mode, stat, hits, effect kind.
  void SetAction(int id, int kind, int range, int helpful, int raise, int mult, int mode, int stat = 0, int hits = 1,
                 int effect = 2) {
    auto& v = D().Items[id].values;
    v[item_word::kKind] = kind;
    v[item_word::kRange] = range;
    v[item_word::kHelpful] = helpful;
    v[item_word::kRaise] = raise;
    v[item_word::kMultiplier] = mult;
    v[item_word::kMode] = mode;
    v[item_word::kDependsOn] = stat;
    v[item_word::kHits] = hits;
    v[item_word::kEffectKind] = effect;
  }
  void SetEnemy(int id, std::string_view name, int hp, std::array<int, 4> stats, int skill, int money = 0,
                int drop = 0) {
    // The name is cut to 16 codes and zero-padded by the fill.
    auto& e = D().Enemies[id];
    auto codes = Codes(name);
    e.name.fill(0);
    std::copy_n(codes.begin(), std::min<size_t>(codes.size(), 16), e.name.begin());
    e.values[enemy_word::kHp] = hp;
    for (int s = 0; s < 4; ++s) e.values[enemy_word::kAttack + s] = stats[s];
    e.values[enemy_word::kCommand] = skill;
    e.values[enemy_word::kDrop] = drop;
    e.values[enemy_word::kMoney] = money;
  }
  // Entries not given stay 0, so Start({7}) passes 7 followed by seven zeros. The setup array is
  // all zero.
  void Start(std::array<int32_t, 8> group) {
    std::array<int32_t, 16> setup{};
    game::TheBattle.StartBattle(group, 1, setup);
  }
  // Written only by the set_game_mode hook and by SetUp. Tests loop while it is 2 and expect 0
  // once the battle has ended.
  static inline int Mode = 2;
};

}  // namespace battletest
