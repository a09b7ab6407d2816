// The field menu's rules without a screen: item use, the state machine's steps, cursor
// bounds, jump gating, the load list, concoction and the two-step shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/codec/lz_codec.h"
#include "game/data/game_data.h"
#include "game/entry/field_wiring.h"
#include "game/field/field_map.h"
#include "game/field/map_file.h"
#include "game/frame/frame_loop.h"
#include "game/menu/field_menu.h"
#include "game/text/bitmap_font.h"
#include "tests/game/data/data_fixture.h"
#include "tests/game/data/record_words.h"

namespace {

using namespace game;

// The help line as the Shift-JIS it was set from.
std::array<uint8_t, kMenuHelpBytes> HelpCodes(std::string_view sjis) {
  // The array starts all zero and the conversion writes into it, so any byte the message does not
  // reach stays zero; tests compare the whole array against the menu's help line.
  std::array<uint8_t, kMenuHelpBytes> codes{};
  SjisToGlyphCodes(sjis, codes);
  return codes;
}

// One press of button n (pressed, held and pulsed).
MenuKeys Press(int n) {
  // Sets the same single bit in all three key fields, so one call stands for a button that went
  // down, is held and pulses in the same frame; n must be below 16 for the bit to fit the 16-bit
  // fields.
  const auto bit = static_cast<uint16_t>(1u << n);
  return MenuKeys{bit, bit, bit};
}

// Fixture for every test here: the data fixture's setup runs first, then StartCase, so each test
// begins with the menu open on its main page. Table tests call StartCase again per row so no row
// sees what an earlier row changed.
class MenuRules : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    StartCase();
  }
  // What each case starts from, again before each row of a table: fresh game data, and the
  // menu open on its main page over an empty party and bag.
  void StartCase() {
    // The resets run before the party is cleared and the menu opened, so the menu opens over a
    // frame loop and menu state left by no earlier case.
    ResetState();
    ResetFieldMenu();
    ResetFrameLoop();
    GameData& d = Data();
    // Every member's words, status bytes and worn slots are zeroed, so a member counts as present
    // only once AddMember sets its word.
    for (int m = 0; m < kMemberCount; ++m) {
      d.Members[m] = {};
      d.Status[m] = {};
      d.Equipment[m] = {};
    }
    d.ItemBag = {};
    // Opening the menu last leaves state and page at main for every case.
    menu().OpenMenu(kMenuStateMain, kMenuPageMain);
  }
  // The field is reset here as well because some tests wire the menu to the real field and load
  // maps into it.
  void TearDown() override {
    ResetFieldMenu();
    ResetFrameLoop();
    ResetField();
    DataTest::TearDown();
  }
  static FieldMenu& menu() { return TheFieldMenu; }
  // The maximum and the base maximum get the same value, so a recalculation that rebuilds maxima
  // from base words leaves max_hp and max_pp as given.
  void AddMember(int m, int id, int hp, int max_hp, int pp = 0, int max_pp = 0) {
    PartyMember& p = Data().Members[m];
    p[member_word::kPresent] = 1;
    p[member_word::kId] = id;
    p[member_word::kHp] = hp, p[member_word::kMaxHp] = p[member_word::kBaseMaxHp] = max_hp;
    p[member_word::kPp] = pp, p[member_word::kMaxPp] = p[member_word::kBaseMaxPp] = max_pp;
  }
  // Item 5 with a field-use type, a fixed amount and sound 40, single target, in bag 0.
  void GiveItem(int type, int base, int range = 0) {
    // Always item 5 in bag entry 0 with a count of 3: a use that takes effect leaves 2, a refused
    // one leaves 3, which the tests check. Sound 40 is what a successful use plays.
    auto& v = Data().Items[5].values;
    v[item_word::kKind] = 1, v[item_word::kUses] = 3, v[item_word::kFieldUse] = type, v[item_word::kRaise] = base,
    v[item_word::kSound] = 40;
    v[item_word::kRange] = range;
    Data().ItemBag[0] = {5, 3};
  }
  // One call is one frame of input to the menu's state machine.
  void Step(MenuKeys k) { menu().UpdateMenu(k); }
};

// One row of the effect table: the target's starting HP and PP with their maxima, the down and
// paralysed status bytes, the member id, the HP and PP expected after the use, the help message
// expected and whether one item is spent.
struct EffectCase {
  const char* name;
  int type;
  int hp, max_hp, pp, max_pp;
  uint8_t down, ailment;
  int id;
  int want_hp, want_pp;
  const char* message;
  bool used;
};

TEST_F(MenuRules, UseItemEffectTable) {
  const EffectCase cases[] = {
      {"heal", field_use::kHealHp, 10, 50, 0, 0, 0, 0, 0, 35, 0, "HPかいふく!", true},
      {"heal capped", field_use::kHealHp, 40, 50, 0, 0, 0, 0, 0, 50, 0, "HPかいふく!", true},
      {"heal full", field_use::kHealHp, 50, 50, 0, 0, 0, 0, 0, 50, 0, "かいふくできないぜ", false},
      {"heal down", field_use::kHealHp, 0, 50, 0, 0, 1, 0, 0, 0, 0, "かいふくできないぜ", false},
      {"pp", field_use::kHealPp, 10, 50, 1, 9, 0, 0, 0, 10, 9, "PPかいふく!", true},
      {"pp at full pp", field_use::kHealPp, 10, 50, 9, 9, 0, 0, 0, 10, 9, "PPかいふく!", true},
      {"pp down", field_use::kHealPp, 0, 50, 1, 9, 1, 0, 0, 0, 1, "かいふくできないぜ", false},
      {"cure ailment at full hp", field_use::kCure, 50, 50, 0, 0, 0, 1, 0, 50, 0, "げんきになった!", true},
      {"cure nothing", field_use::kCure, 50, 50, 0, 0, 0, 0, 0, 50, 0, "かいふくできないぜ", false},
      {"revive", field_use::kRevive, 0, 50, 0, 0, 1, 0, 0, 25, 0, "いしきを＿とりもどした!", true},
      {"revive healthy", field_use::kRevive, 50, 50, 0, 0, 0, 0, 0, 50, 0, "げんきですよ", false},
      {"full", field_use::kFullHeal, 1, 50, 0, 9, 0, 1, 0, 50, 9, "かんぜんかいふく!", true},
      {"hp and pp", field_use::kRestore, 1, 50, 0, 9, 0, 0, 0, 50, 9, "HP・PPかいふく!", true},
      {"full at full values", field_use::kFullHeal, 50, 50, 9, 9, 0, 0, 0, 50, 9, "かんぜんかいふく!", true},
      {"hp and pp at full values", field_use::kRestore, 50, 50, 9, 9, 0, 0, 0, 50, 9, "HP・PPかいふく!", true},
      {"full down", field_use::kFullHeal, 0, 50, 0, 9, 1, 0, 0, 0, 0, "かいふくできないぜ", false},
      {"hp and pp down", field_use::kRestore, 0, 50, 0, 9, 1, 0, 0, 0, 0, "かいふくできないぜ", false},
      {"attack on the down", field_use::kRaiseAttack, 0, 50, 0, 0, 1, 0, 0, 0, 0, "しんでるぜ", false},
      {"esp right member", field_use::kJumpLevel, 5, 50, 0, 0, 0, 0, 1, 5, 0, "ESPレベルが＿あがった!", true},
      {"esp other member", field_use::kJumpLevel, 5, 50, 0, 0, 0, 0, 2, 5, 0, "そのひとには＿こうかがない", false},
      {"jump other member", field_use::kJumpPoints, 5, 50, 0, 0, 0, 0, 0, 5, 0, "そのひとには＿こうかがない", false},
      {"unknown type", 30, 5, 50, 0, 0, 0, 0, 0, 5, 0, "", false},
  };
  // Each row runs the same path: a fresh case, a bag item of the row's type with amount 25, then a
  // single-target use on member 0. For example the heal row starts at 10 of 50 and ends at 10 + 25
  // = 35, while the capped row's 40 + 25 stops at the maximum 50.
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    AddMember(0, c.id, c.hp, c.max_hp, c.pp, c.max_pp);
    Data().Status[0][kStatusDown] = c.down;
    Data().Status[0][kStatusParalysed] = c.ailment;
    GiveItem(c.type, 25);
    menu().SetMenuLine(1, "");
    // Cleared so the first recorded sound belongs to this use.
    datatest::Sounds.clear();
    // User -1 means the bag, entry 0, item 5; with range 0 the item needs a target, so the menu
    // must stand at the target step.
    menu().BeginUseItem(-1, 0, 5);
    ASSERT_EQ(menu().state, kMenuStateItemTarget);
    // The effect is applied to member 0; whatever the outcome, the menu moves to the result step
    // with its timer set.
    menu().UseItemEffect(0);
    // RecalcPartyStats rebuilds the maxima from the base words, so only the current values are checked.
    EXPECT_EQ(Data().Members[0][member_word::kHp], c.want_hp);
    EXPECT_EQ(Data().Members[0][member_word::kPp], c.want_pp);
    EXPECT_EQ(menu().help_line, HelpCodes(c.message));
    EXPECT_EQ(menu().state, kMenuStateItemResult);
    EXPECT_EQ(menu().result_timer, kItemResultFrames);
    // A refused use keeps the item: the count stays 3 and sound row 4 plays instead of the item's
    // own sound 40.
    EXPECT_EQ(Data().ItemBag[0].count, c.used ? 2 : 3);
    ASSERT_FALSE(datatest::Sounds.empty());
    EXPECT_EQ(datatest::Sounds.front(), c.used ? 40 : 4);
    // Only rows whose use succeeds must clear the paralysed byte; a refused cure leaves it as set.
    if (c.ailment && c.used) {
      EXPECT_EQ(Data().Status[0][kStatusParalysed], 0);
    }
    // The level item raises the ESP level word by one, from 0 to 1, only for member id 1; id 2
    // gets the no-effect message.
    if (c.type == field_use::kJumpLevel && c.used) {
      EXPECT_EQ(Data().Members[0][member_word::kEspLevel], 1);
    }
  }
}

// A save refuses levels above 99, so the ESP item stops there rather than make a game that
// cannot be loaded again.
TEST_F(MenuRules, TheEspItemStopsAtTheHighestLevelASaveKeeps) {
  // At 98 one use reaches 99 and spends the item; at 99 the use is refused, the level stays and
  // the count stays 3.
  const struct {
    int level, want_level;
    bool used;
  } cases[] = {{98, 99, true}, {99, 99, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    StartCase();
    AddMember(0, 1, 5, 50);
    Data().Members[0][member_word::kEspLevel] = c.level;
    GiveItem(field_use::kJumpLevel, 25);
    menu().BeginUseItem(-1, 0, 5);
    menu().UseItemEffect(0);
    EXPECT_EQ(Data().Members[0][member_word::kEspLevel], c.want_level);
    EXPECT_EQ(Data().ItemBag[0].count, c.used ? 2 : 3);
    EXPECT_EQ(menu().help_line, HelpCodes(c.used ? "ESPレベルが＿あがった!" : "そのひとには＿こうかがない"));
  }
}

TEST_F(MenuRules, StatItemsRaiseTheirWordsAndMaxHpStays) {
  // Member id 0 with all stat words at zero, so each raise shows as the raise amount itself.
  AddMember(0, 0, 10, 50);
  GiveItem(field_use::kRaiseAttack, 3);
  menu().BeginUseItem(-1, 0, 5);
  menu().UseItemEffect(0);
  EXPECT_EQ(Data().Members[0][member_word::kBaseAttack], 3);
  EXPECT_EQ(menu().help_line, HelpCodes("こうげきが＿あがった!"));

  // The max-HP raise adds to the base word: 50 + 7 = 57, and the message names the stat raised.
  GiveItem(field_use::kRaiseMaxHp, 7);
  menu().BeginUseItem(-1, 0, 5);
  menu().UseItemEffect(0);
  EXPECT_EQ(Data().Members[0][member_word::kBaseMaxHp], 57);
  EXPECT_EQ(menu().help_line, HelpCodes("さいだいHPが＿あがった!"));

  // A huge raise stays within the word.
  Data().Members[0][member_word::kBaseAttack] = 2147483000;
  // 2147483000 + 999999 would pass INT32_MAX, so the base word is held at 2147483647 rather than
  // wrapping negative.
  GiveItem(field_use::kRaiseAttack, 999999);
  menu().BeginUseItem(-1, 0, 5);
  menu().UseItemEffect(0);
  EXPECT_EQ(Data().Members[0][member_word::kBaseAttack], 2147483647);
}

// A stat item used until the base word is full, on a member wearing a weapon that adds to
// every derived word: the derived words stay at the top too.
TEST_F(MenuRules, RaisingAStatToTheTopOfItsWordUnderWornBonuses) {
  // Member id 1 with 10 of 50 HP and 5 of 9 PP; item 30 is a worn weapon adding 3 to each of the
  // four attack-family words and to max HP and max PP.
  AddMember(0, 1, 10, 50, 5, 9);
  auto& knife = Data().Items[30].values;
  knife[item_word::kKind] = 101;
  for (int t = 0; t < 4; ++t) knife[item_word::kAttackBonus + t] = 3;
  knife[item_word::kMaxHpBonus] = knife[item_word::kMaxPpBonus] = 3;
  // Worn in slot 0, so the recalculated words are base plus 3 and could overflow once the base is
  // at the top.
  Data().Equipment[0][0] = {30, 1};
  // Each raise type in turn, from attack to max PP. With 22 uses of 99999999 each, about 2.2
  // billion, every base word is driven past INT32_MAX, and a count of 30 keeps the item from
  // running out first.
  for (int type = field_use::kRaiseAttack; type <= field_use::kRaiseMaxPp; ++type) {
    SCOPED_TRACE(type);
    GiveItem(type, 999999);  // 99999999 a use
    Data().ItemBag[0].count = 30;
    for (int use = 0; use < 22; ++use) {
      menu().BeginUseItem(-1, 0, 5);
      menu().UseItemEffect(0);
    }
  }
  const PartyMember& p = Data().Members[0];
  for (int t = 0; t < 4; ++t) {
    // Both the base word and the derived word carrying the +3 bonus must sit exactly at INT32_MAX,
    // showing the bonus is added with saturation too.
    EXPECT_EQ(p[member_word::kBaseAttack + t], INT32_MAX) << t;
    EXPECT_EQ(p[member_word::kAttack + t], INT32_MAX) << t;
  }
  EXPECT_EQ(p[member_word::kBaseMaxHp], INT32_MAX);
  EXPECT_EQ(p[member_word::kMaxHp], INT32_MAX);
  EXPECT_EQ(p[member_word::kMaxPp], INT32_MAX);
  // Raising the maximum HP leaves the current HP where it was.
  EXPECT_EQ(p[member_word::kHp], 10);
}

// Heals add the amount to the current value and saturate like every other sum: an amount
// far below the word leaves the value at the bottom, not wrapped round to the top; the PP
// cost is taken off the same way.
TEST_F(MenuRules, HealsAndThePpCostSaturate) {
  // Each row uses an ESP item (kind 301) from member 0's slot on member 1, whose spirit is 3, so
  // the amount gains 3 × multiplier. The third row takes a cost of INT32_MIN from 9 PP: 9 -
  // INT32_MIN saturates to INT32_MAX, and the maximum is INT32_MAX so nothing caps it.
  const struct {
    const char* name;
    int type;
    int32_t mult, base, cost;
    int32_t user_pp, want_hp, want_pp, want_user_pp;
  } cases[] = {
      // Target spirit 3 x INT32_MIN = -6442450944, far below the word.
      {"hp by a huge negative amount", field_use::kHealHp, INT32_MIN, 10, 0, 9, INT32_MIN, 40, 9},
      {"pp by a huge negative amount", field_use::kHealPp, INT32_MIN, 10, 0, 9, 40, INT32_MIN, 9},
      {"a negative cost at the top of pp", field_use::kHealHp, 0, 10, INT32_MIN, 9, 50, 40, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    // The user's PP maximum is INT32_MAX so a saturated PP sum is not cut back by a cap.
    AddMember(0, 0, 50, 50, c.user_pp, INT32_MAX);
    AddMember(1, 1, 40, 50, 40, 50);
    // Current and base spirit are both set so a recalculation from the base keeps the target's
    // spirit at 3.
    Data().Members[1][member_word::kAttack + 3] = Data().Members[1][member_word::kBaseAttack + 3] = 3;
    GiveItem(c.type, c.base);
    auto& v = Data().Items[5].values;
    v[item_word::kKind] = 301, v[item_word::kMultiplier] = c.mult, v[item_word::kPpCost] = c.cost;
    // The item sits in slot 4 with count 2; user 0, slot 4 makes the use cost PP and take the
    // amount from the user's stats.
    Data().Equipment[0][4] = {5, 2};
    menu().BeginUseItem(0, 4, 5);
    ASSERT_EQ(menu().state, kMenuStateItemTarget);
    menu().UseItemEffect(1);
    EXPECT_EQ(Data().Members[1][member_word::kHp], c.want_hp);
    EXPECT_EQ(Data().Members[1][member_word::kPp], c.want_pp);
    EXPECT_EQ(Data().Members[0][member_word::kPp], c.want_user_pp);
  }
}

// Member 0 is healed from 10 to 35 while member 2 is already full; the shown message is the last
// present member's refusal, yet one item is spent because someone was healed.
TEST_F(MenuRules, WholePartyItemShowsTheLastPresentMembersMessage) {
  AddMember(0, 0, 10, 50);
  AddMember(2, 2, 50, 50);                           // full: the last present member, nothing to heal
  GiveItem(field_use::kHealHp, 25, kTargetAllFoes);  // any whole-side range: the party
  menu().BeginUseItem(-1, 0, 5);
  // A whole-side range skips the target step, and the target is -1 for the whole party.
  EXPECT_EQ(menu().target, -1);
  menu().UseItemEffect(-1);
  EXPECT_EQ(Data().Members[0][member_word::kHp], 35);
  EXPECT_EQ(menu().help_line, HelpCodes("かいふくできないぜ"));
  EXPECT_EQ(Data().ItemBag[0].count, 2);  // member 0 was healed, so one is used
}

// A slot item costs 5 PP: with 4 the use is refused at once, the menu shakes and stays on the main
// state; with 6 it goes on, leaving 1 PP and taking one from the slot's count of 2.
TEST_F(MenuRules, MemberSlotItemCostsPpAndRefusesWithoutIt) {
  AddMember(0, 0, 10, 50, 4, 9);
  GiveItem(field_use::kHealHp, 25);
  Data().Items[5].values[item_word::kPpCost] = 5;
  Data().Equipment[0][2] = {5, 2};
  menu().BeginUseItem(0, 2, 5);
  EXPECT_EQ(menu().shake, kShakeFrames);
  EXPECT_EQ(menu().state, kMenuStateMain);

  Data().Members[0][member_word::kPp] = 6;
  menu().BeginUseItem(0, 2, 5);
  menu().UseItemEffect(0);
  EXPECT_EQ(Data().Members[0][member_word::kPp], 1);
  EXPECT_EQ(Data().Equipment[0][2].count, 1);
}

// Counts are signed 16-bit: 0xFFC0 (worn ability) and 0xFFE0 (unlimited) are below 0
// and stay as they are; only a positive count loses one.
TEST_F(MenuRules, UsingAnItemLeavesMarkerCountsAlone) {
  // Rows cover both sources; 0x8000 (-32768) is also below zero and untouched, while 0x7FFF drops
  // to 0x7FFE and a bag count of 1 drops to 0 and empties the entry.
  struct Case {
    bool from_slot;
    uint16_t count, want;
  };
  const Case cases[] = {
      {true, 0xFFC0, 0xFFC0}, {true, 0xFFE0, 0xFFE0},  {true, 0x8000, 0x8000},  {true, 3, 2},
      {true, 0x7FFF, 0x7FFE}, {false, 0xFFE0, 0xFFE0}, {false, 0xFFC0, 0xFFC0}, {false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.from_slot ? "slot " : "bag ") << c.count);
    StartCase();
    AddMember(0, 0, 10, 50, 9, 9);
    AddMember(1, 1, 10, 50);
    GiveItem(field_use::kHealHp, 25);
    // The PP cost of 2 applies only to slot uses, so slot rows expect the user's 9 PP to end at 7.
    Data().Items[5].values[item_word::kPpCost] = 2;
    if (c.from_slot) {
      Data().Equipment[0][4] = {5, c.count};
      menu().BeginUseItem(0, 4, 5);
    } else {
      Data().ItemBag[0] = {5, c.count};
      menu().BeginUseItem(-1, 0, 5);
    }
    // Member 1 goes from 10 to 35 in every row, so the heal itself happens whatever the count
    // marker.
    menu().UseItemEffect(1);
    EXPECT_EQ(Data().Members[1][member_word::kHp], 35);
    const ItemStack& used = c.from_slot ? Data().Equipment[0][4] : Data().ItemBag[0];
    EXPECT_EQ(used.count, c.want);
    EXPECT_EQ(used.id, c.want == 0 ? 0 : 5) << "a used-up bag item is removed";
    if (c.from_slot) {
      EXPECT_EQ(Data().Members[0][member_word::kPp], 7);
    }
  }
}

// The amount: trunc(user stat x F + base), F = r / 32768 + multiplier, 0 when that is
// 1.0 or less; kinds above 300 use the spirit and add the target's spirit x multiplier.
TEST_F(MenuRules, UseItemAmountFollowsTheRandomFactorAndTheEspTerm) {
  // Rows give the item kind, the stat index it depends on, the multiplier, the base amount, the
  // user and the scripted random value r.
  struct Case {
    const char* name;
    int kind, stat, mult, base, user;  // user -1: from the bag
    int32_t random;
    int want_hp;
  };
  // User (member 0): attack 7, defence 11, spirit 20. Target (member 1): spirit 6, HP 1 of 999.
  const Case cases[] = {
      {"bag ignores the user", 1, 0, 2, 10, -1, 16384, 11},
      {"factor 2.5 on attack", 1, 0, 2, 10, 0, 16384, 1 + 17 + 10},  // 7 x 2.5 = 17.5
      {"factor 1.0 is 0", 1, 0, 0, 10, 0, 32768, 11},                // 1 + 10
      {"factor 0.99 is 0", 1, 1, 0, 10, 0, 32767, 11},
      {"factor 1.25 on defence", 1, 1, 1, 3, 0, 8192, 1 + 13 + 3},  // 11 x 1.25 = 13.75
      {"esp uses spirit and the target's", 301, 0, 2, 4, 0, 0, 1 + 40 + 4 + 12},
      {"kind 300 is no esp", 300, 0, 2, 4, 0, 0, 1 + 14 + 4},
      {"big base", 1, 0, 0, 999999, -1, 0, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    AddMember(0, 0, 50, 50, 9, 9);
    AddMember(1, 1, 1, 999);
    Data().Members[0][member_word::kAttack] = 7, Data().Members[0][member_word::kAttack + 1] = 11;
    Data().Members[0][member_word::kAttack + 3] = 20;
    Data().Members[1][member_word::kAttack + 3] = 6;
    GiveItem(field_use::kHealHp, c.base);
    auto& v = Data().Items[5].values;
    v[item_word::kKind] = c.kind, v[item_word::kDependsOn] = c.stat, v[item_word::kMultiplier] = c.mult;
    // The single scripted value becomes r in the factor, so each row's result is fixed.
    datatest::ScriptedRandom = {c.random};
    datatest::UseScriptedRandom = true;
    if (c.user >= 0) {
      // A slot item with count 1 makes member 0 the user, so the user's stats enter the amount;
      // the bag row leaves them out.
      Data().Equipment[0][0] = {5, 1};
      menu().BeginUseItem(0, 0, 5);
    } else {
      menu().BeginUseItem(-1, 0, 5);
    }
    menu().UseItemEffect(1);
    // RecalcPartyStats rebuilds word 3 from the base word: only the current HP is read.
    EXPECT_EQ(Data().Members[1][member_word::kHp], c.want_hp);
  }
}

// Starting at 31, the first use raises the stored maximum to 32; the second is refused, so only
// one of 50 items is spent.
TEST_F(MenuRules, JumpPointMaximumStopsAt32) {
  AddMember(0, 1, 10, 50);
  GiveItem(field_use::kJumpPoints, 0);
  Data().ItemBag[0].count = 50;
  Data().Scalars[kScalarMenuValue] = 31;
  for (int i = 0; i < 2; ++i) {
    menu().BeginUseItem(-1, 0, 5);
    menu().UseItemEffect(0);
  }
  EXPECT_EQ(Data().Scalars[kScalarMenuValue], 32u);
  EXPECT_EQ(Data().ItemBag[0].count, 49);  // the second use changed nothing
}

// A row for one key press: starting state, page and main cursor, whether member 0 exists, and the
// state, page, sound row and shake expected after it.
struct StepCase {
  int state, page, key;
  int16_t main_cursor;
  bool member_present;
  int want_state, want_page, want_sound;
  bool want_shake;
};

// The sound is a row of the sound table: 3 decide, 1 cancel, -1 none looked for.
TEST_F(MenuRules, StateKeyTable) {
  // The first rows walk the main cursor 0 to 7: decide leads to states 1, 3, 4, 7, 10, 11, 17 and
  // 18 with their pages; the row with no member present stays on state 1 and shakes instead.
  const StepCase cases[] = {
      {0, 0, kMenuDecide, 0, true, 1, 0, 3, false},   {0, 0, kMenuDecide, 1, true, 3, 2, 3, false},
      {0, 0, kMenuDecide, 2, true, 4, 0, 3, false},   {0, 0, kMenuDecide, 3, true, 7, 0, 3, false},
      {0, 0, kMenuDecide, 4, true, 10, 4, 3, false},  {0, 0, kMenuDecide, 5, true, 11, 0, 3, false},
      {0, 0, kMenuDecide, 6, true, 17, 5, 3, false},  {0, 0, kMenuDecide, 7, true, 18, 6, 3, false},
      {1, 0, kMenuDecide, 0, true, 2, 1, 3, false},   {4, 0, kMenuDecide, 0, true, 5, 1, 3, false},
      {7, 0, kMenuDecide, 0, true, 8, 1, 3, false},   {1, 0, kMenuDecide, 0, false, 1, 0, -1, true},
      {1, 0, kMenuCancel, 0, true, 0, 0, 1, false},   {2, 1, kMenuCancel, 0, true, 1, 0, 1, false},
      {5, 1, kMenuCancel, 0, true, 4, 0, 1, false},   {8, 1, kMenuCancel, 0, true, 7, 0, 1, false},
      {5, 1, kMenuDecide, 0, true, 6, 2, 3, false},   {8, 1, kMenuDecide, 0, true, 9, 3, 3, false},
      {5, 1, kMenuSwitch, 0, true, 8, 1, 3, false},   {8, 1, kMenuSwitch, 0, true, 5, 1, 3, false},
      {3, 2, kMenuCancel, 0, true, 15, 2, 1, false},  {6, 2, kMenuCancel, 0, true, 5, 1, 1, false},
      {9, 3, kMenuCancel, 0, true, 8, 1, 1, false},   {10, 4, kMenuSwitch, 0, true, 16, 4, 1, false},
      {16, 4, kMenuCancel, 0, true, 0, 0, 1, false},  {11, 0, kMenuCancel, 0, true, 0, 0, 1, false},
      {15, 2, kMenuCancel, 0, true, 0, 0, 1, false},  {15, 2, kMenuDecide, 0, true, 3, 2, 3, false},
      {17, 5, kMenuCancel, 0, true, 0, 0, 1, false},  {12, 5, kMenuCancel, 0, true, 17, 5, 1, false},
      {18, 6, kMenuDecide, 0, true, 19, 6, 3, false}, {18, 6, kMenuCancel, 0, true, 0, 0, 1, false},
      {19, 6, kMenuCancel, 0, true, 18, 6, 1, false}, {31, 7, kMenuDecide, 0, true, 32, 7, 3, false},
      {32, 7, kMenuCancel, 0, true, 31, 7, 1, false},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " key " + std::to_string(c.key));
    StartCase();
    if (c.member_present) AddMember(0, 0, 10, 50);
    // State, page and cursor are written directly so each row starts mid-menu without pressing its
    // way there.
    menu().state = c.state, menu().page = c.page, menu().main_cursor = c.main_cursor;
    datatest::Sounds.clear();
    Step(Press(c.key));
    EXPECT_EQ(menu().state, c.state == 0 && c.key == kMenuCancel ? 0 : c.want_state);
    EXPECT_EQ(menu().page, c.want_page);
    // Rows with sound -1 expect no particular sound; the check is skipped for them.
    if (c.want_sound >= 0) {
      ASSERT_FALSE(datatest::Sounds.empty());
      EXPECT_EQ(datatest::Sounds.back(), c.want_sound);
    }
    // Only a refused step sets the shake; every accepted step must leave it at 0.
    EXPECT_EQ(menu().shake, c.want_shake ? kShakeFrames : 0);
  }
}

// The bag sorted sounds row 2, the game saved row 7.
TEST_F(MenuRules, SortingAndSavingSoundTheirRows) {
  // Sub-command 2 on the bag command step sorts the bag; the save confirm step's decide saves and
  // returns to the save list.
  menu().state = kMenuStateBagCommand, menu().page = kMenuPageBag, menu().sub_command = 2;
  Step(Press(kMenuDecide));
  EXPECT_EQ(datatest::Sounds, std::vector<int>{2});
  datatest::Sounds.clear();
  menu().state = kMenuStateSaveConfirm, menu().page = kMenuPageSaveLoad, menu().save_cursor = 0;
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().state, kMenuStateSaveList);
  EXPECT_EQ(datatest::Sounds, std::vector<int>{7});
}

// Button 7 on the equipment or ESP slots takes the slot off, into the bag or the stock,
// and sounds row 5.
TEST_F(MenuRules, TakingASlotOffSoundsRowFive) {
  // The same removal is run for a worn item and for an ESP ability, and each must play row 5 and
  // keep the menu on its slot screen.
  for (const bool esp : {false, true}) {
    SCOPED_TRACE(esp ? "an ESP into the stock" : "an item into the bag");
    StartCase();
    AddMember(0, 0, 10, 50);
    const uint16_t id = esp ? 7 : 5;
    // Kind 301 makes item 7 an ESP ability; its slot count 0xFFC0 is the worn-ability marker,
    // which becomes a stock entry of count 1, while the item's count of 3 goes to the bag
    // unchanged.
    SetItem(Data(), id, esp ? 301 : 1);
    Data().Equipment[0][2] = {id, static_cast<uint16_t>(esp ? 0xFFC0 : 3)};
    menu().state = esp ? kMenuStateEspSlots : kMenuStateEquipSlots, menu().page = kMenuPageMember;
    // Member 0 is chosen and slot cursor 0 points at slot 2, the slot filled above.
    menu().member_cursor = 0, menu().slot_cursor[0] = 2;
    datatest::Sounds.clear();
    Step(Press(kMenuDescribe));
    EXPECT_EQ(Data().Equipment[0][2], (ItemStack{0, 0}));
    if (esp) {
      EXPECT_EQ(Data().AbilityStock[0], (ItemStack{7, 1}));
    } else {
      EXPECT_EQ(Data().ItemBag[0], (ItemStack{5, 3}));
    }
    EXPECT_EQ(datatest::Sounds, std::vector<int>{5});
    EXPECT_EQ(menu().state, esp ? kMenuStateEspSlots : kMenuStateEquipSlots);
  }
}

TEST_F(MenuRules, LastEntryWithPageDownHeldOpensTheLoadList) {
  // Cursor 7 with decide alone leads to state 18; holding page down at the same time opens the
  // load list instead.
  menu().main_cursor = 7;
  MenuKeys k = Press(kMenuDecide);
  k.down |= 1u << kMenuPageDown;
  Step(k);
  EXPECT_EQ(menu().state, kMenuStateLoadList);
  EXPECT_EQ(menu().page, kMenuPageSaveLoad);
}

TEST_F(MenuRules, MainCancelClosesTheMenu) {
  // Cancel on the main page leaves the menu and returns play to the field.
  GameMode = MODE_MENU;
  Step(Press(kMenuCancel));
  EXPECT_EQ(GameMode, MODE_FIELD);
}

// Closing the menu refreshes the event pages and rebuilds the pass grid: an event whose
// second page needs ownership flag 10 (item 32 held) stops being a wall once the item is
// in the bag.
TEST_F(MenuRules, CloseMenuRebuildsThePassGridAfterAnOwnershipFlagTurnsAPage) {
  WireField();  // the menu hands the party back to the real field
  Field& f = TheField;
  f.EventCount = 2;
  MapEvent& e = f.Map.events[1];
  e = {};
  // Page 0 of event 1 stands fixed at tile (5, 6) and blocks; page 1 is tested against flag 10 and
  // is not fixed.
  e[0][kPageX] = 5, e[0][kPageY] = 6, e[0][kPageFixed] = 1, e[0][kPageGraphic] = 1;
  e[1][kPageFirstTest] = 10, e[1][kPageGraphic] = 1, e[1][kPageFixed] = 0;
  f.UpdateEventPages(1);
  f.BuildPassGrid();
  // Pass grid cells are laid out row by row, so the tile at column 5, row 6 is row 6 × kMapSize +
  // 5.
  const int cell = 6 * kMapSize + 5;
  ASSERT_EQ(f.PassGrid[cell], 1) << "page 0 stands in the way";
  // Item 32 in the bag sets ownership flag 10 when the menu closes, so the event switches to page
  // 1 and the rebuilt grid clears the cell.
  Data().ItemBag[3] = {32, 1};
  menu().CloseMenu();
  EXPECT_EQ(TheGameFlags.TestGameFlag(10), 1);
  EXPECT_EQ(f.States[1].Fixed, 0);
  EXPECT_EQ(f.PassGrid[cell], 0) << "page 1 is no wall";
  EXPECT_EQ(GameMode, MODE_FIELD);
}

// Up and down move two entries, so the bag is laid out in two columns; page keys move 22 entries
// and clamp to 0 and 63, as 10 to 32, 30 to 8, 41 and 42 to 63.
TEST_F(MenuRules, BagCursorBounds) {
  struct Move {
    int from, key, want;
  };
  const Move moves[] = {
      {0, kMenuUp, 0},         {1, kMenuUp, 0},         {5, kMenuUp, 3},      {5, kMenuDown, 7},
      {62, kMenuDown, 63},     {63, kMenuRight, 63},    {0, kMenuLeft, 0},    {10, kMenuPageDown, 32},
      {41, kMenuPageDown, 63}, {42, kMenuPageDown, 63}, {21, kMenuPageUp, 0}, {30, kMenuPageUp, 8},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::to_string(m.from) + " key " + std::to_string(m.key));
    // first_pick -1 means nothing is picked, so every key moves the cursor instead of acting on a
    // pick.
    menu().state = kMenuStateBag, menu().page = kMenuPageBag, menu().first_pick = -1;
    menu().bag_cursor = static_cast<int16_t>(m.from);
    Step(Press(m.key));
    EXPECT_EQ(menu().bag_cursor, m.want);
    // After each move the scroll must keep the cursor inside the visible window of kBagPageEntries
    // entries.
    EXPECT_LE(menu().bag_scroll, menu().bag_cursor);
    EXPECT_GT(menu().bag_scroll + kBagPageEntries, menu().bag_cursor);
  }
}

TEST_F(MenuRules, BagUseOnEmptyEntryDoesNothingAndDiscardEmpties) {
  GiveItem(field_use::kHealHp, 25);
  // An entry with id 5 but count 0: the first decide picks it, the second finds nothing to use and
  // clears the pick without touching the entry.
  Data().ItemBag[0] = {5, 0};
  menu().state = kMenuStateBag, menu().page = kMenuPageBag;
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().first_pick, 0);
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().state, kMenuStateBag);
  EXPECT_EQ(menu().first_pick, -1);
  EXPECT_EQ(Data().ItemBag[0], (ItemStack{5, 0}));

  Data().ItemBag[0] = {5, 2};
  // Sub-command 1 discards: two decides pick then drop the stack of 2, emptying the entry with
  // sound row 5.
  menu().sub_command = 1;
  Step(Press(kMenuDecide));
  Step(Press(kMenuDecide));
  EXPECT_EQ(Data().ItemBag[0], (ItemStack{0, 0}));
  EXPECT_EQ(datatest::Sounds.back(), 5);
}

// With a stored maximum of 2 the cursor stops at 2 after five presses; a saved value of 1000 still
// leaves the cursor at 31, the last entry.
TEST_F(MenuRules, JumpPointCursorStopsAtTheMaximum) {
  menu().state = kMenuStateJumpPoints, menu().page = kMenuPageJump;
  Data().Scalars[kScalarMenuValue] = 2;
  for (int i = 0; i < 5; ++i) Step(Press(kMenuDown));
  EXPECT_EQ(menu().jump_cursor, 2);
  Data().Scalars[kScalarMenuValue] = 1000;  // from a save: entry 32 is never reached
  for (int i = 0; i < 40; ++i) Step(Press(kMenuDown));
  EXPECT_EQ(menu().jump_cursor, 31);
}

// Mode 0 is allowed only while bit value 2 is clear, mode 1 only while bit value 1 is set; allowed
// goes to state 12, refused to state 17 with a shake.
TEST_F(MenuRules, JumpGatingByFlagBits) {
  struct Gate {
    uint32_t flags;
    int mode;
    bool allowed;
  };
  const Gate gates[] = {{0, 0, true}, {2, 0, false}, {0, 1, false}, {1, 1, true}, {3, 1, true}, {3, 0, false}};
  for (const Gate& g : gates) {
    SCOPED_TRACE(std::to_string(g.flags) + " mode " + std::to_string(g.mode));
    menu().state = kMenuStateJumpMode, menu().page = kMenuPageJump, menu().shake = 0;
    menu().jump_mode = static_cast<int16_t>(g.mode);
    Data().Scalars[kScalarFlagWord] = g.flags;
    Step(Press(kMenuDecide));
    EXPECT_EQ(menu().state, g.allowed ? 12 : 17);
    EXPECT_EQ(menu().shake, g.allowed ? 0 : kShakeFrames);
  }
}

TEST_F(MenuRules, TeleportToAFreePointIsRefusedAndRegisteringRecords) {
  // An all-ones area marks point 0 as free, so a teleport to it is refused with a shake and the
  // state is kept.
  Data().LongJumpPoints[0].area = 0xFFFFFFFFu;
  menu().state = kMenuStateJumpPoints, menu().page = kMenuPageJump, menu().jump_mode = 0;
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().shake, kShakeFrames);
  EXPECT_EQ(menu().state, kMenuStateJumpPoints);

  // Register mode writes the current map 7 into point 0, returns to the mode step with mode 0 and
  // shows a pop-up naming the point as number 1.
  Data().Scalars[kScalarCurrentMap] = 7;
  menu().jump_mode = 1;
  Step(Press(kMenuDecide));
  EXPECT_EQ(Data().LongJumpPoints[0].area, 7u);
  EXPECT_EQ(menu().state, kMenuStateJumpMode);
  EXPECT_EQ(menu().jump_mode, 0);
  ASSERT_FALSE(datatest::Popups.empty());
  EXPECT_EQ(datatest::Popups.back(), "1ばんに＿とうろくしました。");
}

// A jump to a point on a map the field can enter sounds row 6 and leaves the menu for that
// map. A point read from a save may name a map with no file, or a tile off the map: the
// jump is refused as for a free point, and the party stays where it is.
TEST_F(MenuRules, TeleportEntersAPointsMapAndRefusesOneTheFieldCannotEnter) {
  // A map file is serialized, packed under map\town.map and listed as map 34; map 40 is listed
  // with no file behind it.
  WireField();  // the menu opens maps through the real field
  std::filesystem::create_directories("map");
  MapFileImage town;
  const std::vector<uint8_t> bytes = SerializeMapFile(town);
  ASSERT_TRUE(
      nltest::WriteFileBytes("plain.bin", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  ASSERT_EQ(PackFile("plain.bin", "map\\town.map", kPackFileModePack), kPackFileOk);
  // Each listed name is zero-filled before copying, so a shorter name leaves no bytes of an older
  // one.
  const auto name_map = [&](int n, std::string_view name) {
    Data().MapList[n].fill(0);
    std::copy(name.begin(), name.end(), Data().MapList[n].begin());
  };
  name_map(34, "town.map");
  name_map(40, "gone.map");
  ASSERT_TRUE(TheField.CanEnterMap(34));
  const struct {
    const char* what;
    LongJumpPoint point;
    bool enters;
  } cases[] = {
      {"a map with no file", {40, 3, 3, {}}, false},     {"a map with no name", {41, 3, 3, {}}, false},
      {"an area past the list", {512, 3, 3, {}}, false}, {"a tile off the map", {34, 0xFFFF, 0xFFFF, {}}, false},
      {"a column off the map", {34, 256, 3, {}}, false}, {"a row off the map", {34, 3, 256, {}}, false},
      {"a point on the map", {34, 5, 7, {}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The current map is reset to 33 each row, so a refused row must leave it at 33.
    Data().Scalars[kScalarCurrentMap] = 33;
    GameMode = MODE_MENU;
    Data().LongJumpPoints[0] = c.point;
    menu().state = kMenuStateJumpPoints, menu().page = kMenuPageJump, menu().jump_mode = 0, menu().shake = 0;
    datatest::Sounds.clear();
    Step(Press(kMenuDecide));
    if (c.enters) {
      EXPECT_EQ(datatest::Sounds, std::vector<int>{6});
      EXPECT_EQ(menu().state, kMenuStateMain);
      EXPECT_EQ(menu().page, kMenuPageMain);
      EXPECT_EQ(GameMode, MODE_FIELD);
      EXPECT_EQ(Data().Scalars[kScalarCurrentMap], 34u);
      EXPECT_EQ(TheField.PlayerTileX(), 5);
      EXPECT_EQ(TheField.PlayerTileY(), 7);
      continue;
    }
    EXPECT_EQ(menu().shake, kShakeFrames);
    EXPECT_EQ(menu().state, kMenuStateJumpPoints);
    EXPECT_EQ(GameMode, MODE_MENU);
    EXPECT_EQ(Data().Scalars[kScalarCurrentMap], 33u);
    // The refusal sound row 4 is played when the shake is drawn, not at the key press.
    menu().DrawMenuShake();
    EXPECT_EQ(datatest::Sounds, std::vector<int>{4});
  }
}

TEST_F(MenuRules, LoadListRefusesAnEmptySlotAndCancelGoesToTheTitle) {
  // The load list opened from the title still runs in menu mode.
  OpenLoadList();
  EXPECT_EQ(GameMode, MODE_MENU);
  // The empty-slot leader value marks slot 0 as unused, so decide on it is refused with a shake.
  Data().SlotSummaries[0].leader_id = kEmptySlotLeader;
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().shake, kShakeFrames);
  EXPECT_EQ(menu().state, kMenuStateLoadList);
  // Drawing the shake plays row 4 and counts the shake down one frame.
  menu().DrawMenuShake();
  EXPECT_EQ(datatest::Sounds.back(), 4);
  EXPECT_EQ(menu().shake, kShakeFrames - 1);

  // Cancel on a list opened from the title goes back to the title.
  Step(Press(kMenuCancel));
  EXPECT_EQ(GameMode, MODE_TITLE);
}

// A slot listed as used whose file is gone: the decide on it sounds row 3, then the load
// fails with its pop-up. From the menu of a running game the player is back in the field;
// from the title's CONTINUE, back at the title.
TEST_F(MenuRules, FailedLoadKeepsARunningGameAndSendsTheTitlesListBack) {
  for (bool from_title : {false, true}) {
    SCOPED_TRACE(from_title ? "from the title" : "from the menu");
    StartCase();
    // Leader 1 lists slot 2 as used though no save file exists for it, so the load must fail.
    Data().SlotSummaries[2].leader_id = 1;
    Data().Scalars[kScalarMoney] = 1234;
    if (from_title) {
      OpenLoadList();
    } else {
      OpenFieldMenu();
      menu().main_cursor = 7;
      // Page down together with decide on cursor 7 opens the load list from the running game's
      // menu.
      Step(MenuKeys{static_cast<uint16_t>(1u << kMenuPageDown | 1u << kMenuDecide),
                    static_cast<uint16_t>(1u << kMenuDecide), 0});
      ASSERT_EQ(menu().state, kMenuStateLoadList);
    }
    menu().save_cursor = 2;
    datatest::Popups.clear();
    datatest::Sounds.clear();
    Step(Press(kMenuDecide));
    EXPECT_EQ(datatest::Sounds, std::vector<int>{3});
    EXPECT_EQ(datatest::Popups.size(), 1u) << "the failure pop-up";
    EXPECT_EQ(GameMode, from_title ? MODE_TITLE : MODE_FIELD);
    // The money set before the attempt must survive, showing the failed load changed no game data.
    EXPECT_EQ(Data().Scalars[kScalarMoney], 1234u) << "the game is as it was";
  }
}

// Seven page downs clamp the cursor at the last slot, 15; one page up moves it three to 12, and
// the scroll stays at 10 or more.
TEST_F(MenuRules, SaveListCursorBounds) {
  menu().state = kMenuStateSaveList, menu().page = kMenuPageSaveLoad;
  for (int i = 0; i < 7; ++i) Step(Press(kMenuPageDown));
  EXPECT_EQ(menu().save_cursor, 15);
  Step(Press(kMenuPageUp));
  EXPECT_EQ(menu().save_cursor, 12);
  EXPECT_GE(menu().save_scroll, 10);
}

TEST_F(MenuRules, ConcoctionRefusesADuplicateAndCancelKeepsTwo) {
  // Materials 0 to 2 are held twice each and recipe 0 combines them into item 5; the bag is
  // emptied so the result lands in entry 0.
  Data().Materials = {};
  for (int m : {0, 1, 2}) Data().Materials[m].count = 2;
  Data().RecipeMaterials[0] = {0, 1, 2};
  Data().RecipeResults[0] = 5;
  GiveItem(field_use::kHealHp, 25);
  Data().ItemBag = {};
  OpenConcoctionScreen();
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().chosen_count, 1);
  // A material already chosen is refused with a shake and the count stays 1; material 3 is held
  // zero times and is refused the same way.
  Step(Press(kMenuDecide));  // the same material again
  EXPECT_EQ(menu().chosen_count, 1);
  EXPECT_EQ(menu().shake, kShakeFrames);
  menu().material_cursor = 3;  // none held
  menu().shake = 0;
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().shake, kShakeFrames);
  for (int m : {1, 2}) {
    menu().material_cursor = static_cast<int16_t>(m);
    Step(Press(kMenuDecide));
  }
  EXPECT_EQ(menu().state, kMenuStateConcoctionResult);
  EXPECT_EQ(menu().concoction_result, 5);
  // Cancel on the result drops only the last choice, leaving two chosen, so choosing material 2
  // again reaches the result once more.
  Step(Press(kMenuCancel));
  EXPECT_EQ(menu().state, kMenuStateConcoction);
  EXPECT_EQ(menu().chosen_count, 2);
  Step(Press(kMenuDecide));  // cursor still on material 2
  EXPECT_EQ(menu().state, kMenuStateConcoctionResult);
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().state, kMenuStateConcoctionConfirm);
  // The confirm step's decide makes item 5 with sound row 30 and returns to the material list.
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().state, kMenuStateConcoction);
  EXPECT_EQ(datatest::Sounds.back(), 30);
  EXPECT_EQ(Data().ItemBag[0].id, 5);
}

TEST_F(MenuRules, BuyAndSellTakeTwoSteps) {
  GiveItem(field_use::kHealHp, 25);
  Data().Items[5].values[item_word::kPrice] = 100;
  Data().ItemBag = {};
  Data().Scalars[kScalarMoney] = 250;
  // Goods entry 1 is item 5 priced 100 and every other entry is empty; 250 money buys one.
  OpenShopScreen({0, 5, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(menu().state, kMenuStateShop);
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().state, kMenuStateBuy);
  Step(Press(kMenuDecide));  // goods 0 is empty
  EXPECT_EQ(menu().first_pick, -1);
  Step(Press(kMenuDown));
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().first_pick, 1);
  EXPECT_EQ(Data().Scalars[kScalarMoney], 250u);  // only asked
  // While a purchase is being asked, cursor moves are ignored, so the second decide confirms the
  // asked entry: 250 - 100 = 150.
  Step(Press(kMenuDown));                         // the cursor holds while asking
  EXPECT_EQ(menu().goods_cursor, 1);
  Step(Press(kMenuDecide));
  EXPECT_EQ(Data().Scalars[kScalarMoney], 150u);
  EXPECT_EQ(Data().ItemBag[0].id, 5);
  EXPECT_EQ(menu().first_pick, -1);

  // Cancel leaves the buy list, right moves to the sell command, and decide opens the bag page for
  // selling.
  Step(Press(kMenuCancel));
  Step(Press(kMenuRight));
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().state, kMenuStateSell);
  EXPECT_EQ(menu().page, kMenuPageBag);
  // Selling also takes two decides: the first picks entry 0, the second removes it and adds money.
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().first_pick, 0);
  EXPECT_EQ(Data().ItemBag[0].id, 5);
  Step(Press(kMenuDecide));
  EXPECT_EQ(Data().ItemBag[0].id, 0);
  EXPECT_GT(Data().Scalars[kScalarMoney], 150u);

  // An item with no uses on file is not offered.
  Data().ItemBag[1] = {6, 1};
  Data().Items[6].values[item_word::kUses] = 0;
  menu().sell_cursor = 1;
  Step(Press(kMenuDecide));
  EXPECT_EQ(menu().first_pick, -1);
  EXPECT_EQ(menu().shake, kShakeFrames);
}

}  // namespace
