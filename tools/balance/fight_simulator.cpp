// The headless fights: the battle's own frame loop, fed a key that always decides and a
// command chosen for the member whose turn it is.
#include "tools/balance/fight_simulator.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "game/battle/battle.h"
#include "game/battle/battle_draw_calls.h"
#include "game/codec/lz_codec.h"
#include "game/codec/scrambled_copy.h"
#include "game/data/game_data.h"
#include "game/field/event_script.h"
#include "game/field/map_file.h"
#include "game/frame/frame_loop.h"
#include "platform/fs/fs.h"

namespace balance {
namespace {

using game::TheBattle;
using game::TheGameData;

constexpr int kFrameLimit = 200000;    // a fight that runs longer is taken as lost
constexpr int kShadowStartSound = 27;  // the field script's sixth value of its battle code
constexpr int kMoneyTreasure = 1;      // the treasure code's kind of a gift of money

// Whether a script line's first value is the given command code.
bool IsCode(int value, game::ScriptCode code) { return value == static_cast<int>(code); }

WorldNumbers world;  // what LoadWorld read

// splitmix64: small, fast, and the same on every standard library.
uint64_t rng_state = 0;
// Each call first moves rng_state by a fixed odd step and then mixes it, so the sequence repeats
// exactly when DrawFieldGroup or Fight reloads rng_state from a seed.
uint64_t NextRandom() {
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Returns a value from 0 to max inclusive: max 5 gives NextRandom() % 6, so 0 to 5. A max of zero
// or below gives 0 and draws no number, leaving the sequence unchanged.
int32_t RandomUpTo(int32_t max) {
  if (max <= 0) return 0;
  return static_cast<int32_t>(NextRandom() % (static_cast<uint64_t>(max) + 1));
}

// The battle's set_game_mode hook writes here. Fight resets it to MODE_BATTLE before each start
// and treats a change to MODE_FIELD as a win.
int game_mode = game::MODE_BATTLE;
void SetMode(int mode) { game_mode = mode; }
void NoSound(int) {}
void NoPopup(std::string_view) {}
// Reports every requested load as done, handing out the distinct nonzero handles 1 to all, and
// returns 0.
int NoLoad(std::string_view, int all, int, int, int, int, int* handles) {
  for (int i = 0; i < all; ++i) handles[i] = 1 + i;
  return 0;
}
// Installed among the battle keys, it answers true only for kButtonDecide. Every menu is therefore
// confirmed on whatever entry is selected at that moment.
bool Decide(int button) { return button == game::kButtonDecide; }
bool Never(int) { return false; }
void NoClear() {}

// Replaces the game-data, draw, key and battle hooks with the stubs above, so a battle runs with
// no screen, sound, file or input. Each public entry calls this first, so the hooks are in place
// whichever entry runs first.
void InstallHooks() {
  game::SetGameDataHooks({NoSound, NoPopup, RandomUpTo, NoLoad});
  game::BattleDrawCalls draw;
  draw.graph = [](int, int, int, int) {};
  draw.blend = [](int, int) {};
  draw.bright = [](int, int, int) {};
  draw.frame_box = [](int, int, int, int, int) {};
  draw.glyphs = [](int, int, int, int, std::span<const uint8_t>) {};
  draw.text = [](int, int, std::string_view) {};
  draw.number = [](int, int, int, int, int) {};
  draw.circle = [](int, int, int, uint32_t, int) {};
  draw.fill_box = [](int, int, int, int, uint32_t) {};
  draw.copy_screen = [](int) {};
  draw.hand = [](int, int, int, int) {};
  draw.item_info = [](int) {};
  draw.message_window = [](std::span<const uint8_t>) {};
  draw.load_div_graph = NoLoad;
  draw.delete_graph = [](int) {};
  game::SetBattleDrawCalls(draw);
  game::SetBattleKeys({Never, Decide, Never, NoClear});
  game::BattleHooks hooks;
  hooks.set_game_mode = SetMode;
  game::SetBattleHooks(hooks);
}

// Counts slots, not uses: a slot counts when it holds a herb whose count, read as a signed 16-bit
// value, is above zero. Fight's herbs_used therefore counts only slots that were emptied.
int CountHerbs() {
  int n = 0;
  for (const auto& worn : TheGameData().Equipment) {
    for (int s = 0; s < game::kUsedEquipSlots; ++s) {
      if (IsHerb(worn[s].id)) n += static_cast<int16_t>(worn[s].count) > 0 ? 1 : 0;
    }
  }
  return n;
}

// ---- The walk's and the purse's numbers from the data tree ----

// A file of the data tree turned back from its stored form (scrambled or packed) through a
// scratch file outside the tree; empty when that fails.
std::string Unstored(const std::string& game_path, bool packed) {
  // The process id in the name keeps runs that execute at the same time from sharing one scratch
  // file. The file is removed after reading, whether or not the conversion worked.
  const std::string scratch =
      (std::filesystem::temp_directory_path() / ("nl_balance_" + std::to_string(getpid()) + ".plain")).string();
  const bool ok = packed ? game::PackFile(game_path, scratch, game::kPackFileModeUnpack) == game::kPackFileOk
                         : game::XorCopyFile(game_path, scratch) == 0;
  std::string text;
  if (ok) {
    std::ifstream in(scratch, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(scratch.c_str());
  return text;
}

// The script's command lines, each as its code and parameters, with the block they stand in.
struct Command {
  // Stays -1 for command lines that come before any '*' line.
  int block = -1;
  std::vector<int> values;  // code, then p1...
};
// A line starting with '*' sets the block for the lines after it. A line starting with '@' is
// split on commas through atoi, so "@12,3,4" in block 2 becomes {2, {12, 3, 4}}, and text that is
// not a number becomes 0.
std::vector<Command> Commands(const std::string& script) {
  std::vector<Command> out;
  std::istringstream lines(script);
  int block = -1;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '*') block = std::atoi(line.c_str() + 1);
    if (line.empty() || line[0] != '@') continue;
    Command c{block, {}};
    std::istringstream values(line.substr(1));
    for (std::string v; std::getline(values, v, ',');) c.values.push_back(std::atoi(v.c_str()));
    out.push_back(c);
  }
  return out;
}

// Reads three sources in turn. The town script gives the gift and the warp point into the field
// map. The field script gives the encounter spread and the block of the battle command. The field
// map then gives the event in that block, whose step count is needed last.
bool ReadWorldNumbers() {
  world = {};
  const game::GameData& d = TheGameData();
  world.herb_price = d.Items[kHerbItem].values[game::kItemPrice];
  int entry_x = -1, entry_y = -1;
  for (const Command& c : Commands(Unstored("map\\town.scr", false))) {
    const auto& v = c.values;
    // Only the first money treasure is kept; the world.gift == 0 test skips the rest.
    if (IsCode(v[0], game::ScriptCode::kTreasure) && v.size() > 3 && v[3] == kMoneyTreasure && world.gift == 0)
      world.gift = v[2];
    // When several warps lead to the field map, the last one read sets the entry point.
    if (IsCode(v[0], game::ScriptCode::kWarp) && v.size() > 3 && v[1] == kFieldMap) entry_x = v[2], entry_y = v[3];
  }
  int shadow_block = -1;
  for (const Command& c : Commands(Unstored("map\\field.scr", false))) {
    const auto& v = c.values;
    if (IsCode(v[0], game::ScriptCode::kRollGaussValue) && v.size() > 2 && c.block == 0)
      world.encounter_mean = v[1], world.encounter_spread = v[2];
    if (IsCode(v[0], game::ScriptCode::kStartBattle)) shadow_block = c.block;
  }
  const std::string map = Unstored("map\\" + std::string(d.MapList[kFieldMap].data()), true);
  game::MapFileImage image;
  // A non-empty result from ParseMapFile is taken as failure.
  if (map.empty() ||
      !game::ParseMapFile(std::span(reinterpret_cast<const uint8_t*>(map.data()), map.size()), image).empty())
    return false;
  // Event 0 is skipped, and only each event's first page is checked; the first match wins.
  for (int e = 1; e < game::kMapEventCount; ++e) {
    const game::MapEventPage& page = image.events[e][0];
    if (page[game::kPageX] == game::kEmptyEventX || page[game::kPageBlock] != shadow_block) continue;
    // Counts grid steps to the tile below the event. Entry (3,10) and event (8,4) give |3-8| +
    // |10-5| = 10.
    world.path_steps = std::abs(entry_x - page[game::kPageX]) + std::abs(entry_y - (page[game::kPageY] + 1));
    break;
  }
  // True only when the gift, the price, the entry point and the path were all found; the encounter
  // numbers are not checked.
  return world.gift > 0 && world.herb_price > 0 && entry_x >= 0 && world.path_steps > 0;
}

// The able member below a third of its maximum HP with the least HP left, or -1.
int MemberInNeed() {
  int best = -1;
  for (int k = 0; k < kMembers; ++k) {
    const game::Combatant& c = TheBattle.fighters[k];
    if (c.Kind() != game::kKindMember || !c.Able()) continue;
    // The product is widened to 64 bits. With max HP 100, HP 33 gives 99 and counts as in need,
    // while HP 34 gives 102 and does not.
    if (int64_t{c.Word(game::kMemberHp)} * 3 >= c.Word(game::kMemberMaxHp)) continue;
    // On equal HP, the member with the lowest index is kept.
    if (best < 0 || c.Word(game::kMemberHp) < TheBattle.fighters[best].Word(game::kMemberHp)) best = k;
  }
  return best;
}

// Returns the first command slot below kLastCommandSlot that holds a usable herb, or -1.
// kLastCommandSlot itself is the slot Fight picks when no herb is used.
int HerbSlot(const game::Combatant& c) {
  for (int s = 0; s < game::kLastCommandSlot; ++s) {
    if (IsHerb(c.commands[s].id) && c.commands[s].count > 0) return s;
  }
  return -1;
}

}  // namespace

const WorldNumbers& World() { return world; }

bool IsHerb(int id) {
  const game::GameData& d = TheGameData();
  // An item counts as a herb when its name and values both equal those of kHerbItem, under any id.
  // Id 0 and ids out of range never count.
  return id > 0 && id < game::kItemCount && d.Items[id].name == d.Items[kHerbItem].name &&
         d.Items[id].values == d.Items[kHerbItem].values;
}

// The directory is set before anything loads, and the hooks are installed before the game data is
// created. Fails when the shadow enemy has no HP or the world numbers are incomplete.
bool LoadWorld(const std::string& data_dir) {
  if (!plat::fs::SetCurrentDirectory(data_dir)) return false;
  game::ResetGameData();
  InstallHooks();
  game::CreateGameData();
  TheGameData().LoadGameDatabase();
  game::ResetEnemyGraphCache();
  game::ResetBattle();
  return TheGameData().Enemies[kShadowEnemy].values[game::kEnemyHpValue] > 0 && ReadWorldNumbers();
}

void NewParty(const PartyPlan& plan) {
  game::GameData& d = TheGameData();
  InstallHooks();
  d.NewGame();
  for (auto& s : d.Status) s.fill(0);
  // Only members in the range 0 to kMembers - 1 are marked present; any other number in the plan
  // is ignored.
  for (int m : plan.members) {
    if (m >= 0 && m < kMembers) d.Members[m][game::kMemberPresent] = 1;
  }
  d.RecalcPartyStats();
  d.Scalars[game::kScalarCurrentMap] = kFieldMap;
  // Herbs go round the members into their free command slots, as a player would put them.
  const auto uses = static_cast<uint16_t>(d.Items[kHerbItem].values[game::kItemUses]);
  int left = plan.herbs;
  // Each pass puts at most one herb per member into their first empty slot, and the loop stops
  // when herbs run out or a pass places none. Two members with 5 herbs and room to spare get 2, 2,
  // then 1.
  for (bool placed = true; left > 0 && placed;) {
    placed = false;
    for (int m : plan.members) {
      if (left == 0 || m < 0 || m >= kMembers) continue;
      auto& worn = d.Equipment[m];
      auto free = std::find_if(worn.begin(), worn.begin() + game::kUsedEquipSlots,
                               [](const game::ItemStack& s) { return s.id == 0; });
      if (free == worn.begin() + game::kUsedEquipSlots) continue;
      *free = {static_cast<uint16_t>(kHerbItem), uses};
      --left;
      placed = true;
    }
  }
}

// The seed drives BuildEncounter through the RandomUpTo hook, so the same seed draws the same
// group. The first 8 entries are copied.
Group DrawFieldGroup(uint64_t seed) {
  InstallHooks();
  rng_state = seed;
  game::GameData& d = TheGameData();
  d.Scalars[game::kScalarCurrentMap] = kFieldMap;
  d.BuildEncounter();
  Group g{};
  for (int i = 0; i < 8; ++i) g[i] = static_cast<int32_t>(d.EncounterList[i]);
  return g;
}

FightResult Fight(const Group& group, Policy policy, uint64_t seed) {
  InstallHooks();
  rng_state = seed;
  game::GameData& d = TheGameData();
  d.Scalars[game::kScalarCurrentMap] = kFieldMap;
  // An all-zero group is a wandering fight: it starts with kind 0 and no start sound. Any other
  // group starts with kind 1 and kShadowStartSound.
  const bool wandering = std::all_of(group.begin(), group.end(), [](int32_t e) { return e == 0; });
  std::array<int32_t, game::kBattleSetupWords> setup{};
  if (!wandering) setup[game::kSetupStartSound] = kShadowStartSound;
  const int herbs_before = CountHerbs();
  game_mode = game::MODE_BATTLE;
  TheBattle.StartBattle(group, wandering ? 0 : 1, setup);

  FightResult r;
  int last_index = -1, herb_target = -1;
  // The loop ends in one of three ways: the defeat phase means a loss, field mode means a win, and
  // hitting kFrameLimit leaves won false.
  for (int frame = 0; frame < kFrameLimit; ++frame) {
    if (TheBattle.phase == game::kPhaseDefeat) break;
    if (game_mode == game::MODE_FIELD) {
      r.won = true;
      break;
    }
    // A round is counted on the first frame and again whenever order_index drops, which marks a
    // new pass through the turn order.
    if (TheBattle.order_index < last_index || r.rounds == 0) ++r.rounds;
    last_index = TheBattle.order_index;
    const int a = TheBattle.actor;
    if (TheBattle.phase == game::kPhaseCommand && a >= 0 && a < kMembers) {
      game::Combatant& c = TheBattle.fighters[a];
      int slot = game::kLastCommandSlot;
      // Cleared at every command phase, so a later target phase cannot reuse an earlier member's
      // herb target.
      herb_target = -1;
      if (policy == Policy::kAttackHerb) {
        const int need = MemberInNeed(), herb = HerbSlot(c);
        if (need >= 0 && herb >= 0) slot = herb, herb_target = need;
      }
      c.status[game::kStatusSelected] = static_cast<uint8_t>(slot);
    } else if (TheBattle.phase == game::kPhaseTarget && herb_target >= 0) {
      TheBattle.target = herb_target;
      TheBattle.side = 1;
    }
    TheBattle.BattleFrame();
  }
  for (int k = 0; k < kMembers; ++k) {
    // After a win, the members' data is read back from the game data. After a loss, it comes from
    // the fighters, whose HP can be below zero and is clamped to 0.
    const game::PartyMember& m = r.won ? d.Members[k] : TheBattle.fighters[k].block;
    if (m[game::kMemberPresent] == 0) continue;
    r.hp[k] = r.won ? m[game::kMemberHp] : std::max(m[game::kMemberHp], 0);
    r.max_hp[k] = m[game::kMemberMaxHp];
  }
  r.herbs_used = r.won ? herbs_before - CountHerbs() : 0;
  return r;
}

int RollEncounterSteps(uint64_t seed) {
  game::GameData& d = TheGameData();
  // The 64-bit product wraps and is cut down to 32 bits for the Gauss seed.
  game::SeedGaussRand(static_cast<uint32_t>(seed * 2654435761u + 1));
  d.Scalars[game::kScalarEncounterMean] = static_cast<uint32_t>(world.encounter_mean);
  d.Scalars[game::kScalarEncounterSpread] = static_cast<uint32_t>(world.encounter_spread);
  return static_cast<int>(d.RollGaussValue());
}

WalkResult Walk(const PartyPlan& plan, Policy policy, uint64_t seed) {
  NewParty(plan);
  game::GameData& d = TheGameData();
  RollEncounterSteps(seed);
  WalkResult w;
  for (int step = 0; step < world.path_steps; ++step) {
    d.Scalars[game::kScalarEncounterSteps] -= 1;
    // Read as signed, a countdown that has gone past zero shows as zero or below and starts a
    // fight.
    if (static_cast<int32_t>(d.Scalars[game::kScalarEncounterSteps]) > 0) continue;
    ++w.fights;
    // The fight's end rolls the next countdown, as on the field.
    if (!Fight(Group{}, policy, seed * 1000003u + static_cast<uint64_t>(w.fights)).won) return w;
  }
  w.reached = true;
  w.shadow = Fight(Group{kShadowEnemy}, policy, seed * 7919u + 17u);
  return w;
}

// Lists ids separated by spaces up to the first zero, so {5, 5, 0, ...} gives "5 5". An empty
// group gives "-".
std::string GroupText(const Group& group) {
  std::string s;
  for (int32_t e : group) {
    if (e == 0) break;
    if (!s.empty()) s += ' ';
    s += std::to_string(e);
  }
  return s.empty() ? "-" : s;
}

}  // namespace balance
