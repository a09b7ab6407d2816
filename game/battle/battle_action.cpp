// What one action does: its cost and growth points, its hits and hit effects, the result on
// each target, the deaths with the enemies' money and drops, and the action messages.
#include <algorithm>
#include <cmath>

#include "game/battle/battle.h"
#include "game/data/saturating_math.h"
#include "game/data/sound_rows.h"
#include "game/text/bitmap_font.h"
#include "platform/numeric/saturate.h"

namespace game {
namespace {

constexpr int kEspKind = 300;  // kinds above: ESP
// Values of the item's kItemMode word tested in ResolveActionOnTarget; any other mode takes the
// ordinary damage path with its random bonus.
constexpr int kModeDefenceTriple = 1, kModeNoDefence = 2, kModePp = 3, kModeInstantKill = 4, kModeWatching = 14,
              kModeAnger = 15;
// CheckBattleDeaths replaces the per-name death lines with one count line only when more than this
// many fall in one check, e.g. five deaths.
constexpr int kManyDeaths = 4;

using plat::numeric::TruncSaturated32;

// Converts a double to int64 without undefined behaviour. NaN, the only value unequal to itself,
// gives 0. Other values are clamped just inside the int64 range before the cast, so a huge ESP
// product truncates instead of overflowing.
int64_t Trunc64(double v) {
  if (!(v == v)) return 0;
  v = std::clamp(v, -9.2e18, 9.2e18);
  return static_cast<int64_t>(v);
}
// Returns 0 for zero and negative inputs, so a negative stat never puts NaN into the growth
// formula.
double SafeSqrt(int32_t v) { return v > 0 ? std::sqrt(static_cast<double>(v)) : 0.0; }

}  // namespace

// Slots outside the array are ignored. Starting a slot that is already active resets its frame to
// 0, so the new effect replaces the old one, and its random words are drawn again.
void Battle::StartHitEffect(int slot, int kind) {
  if (slot < 0 || slot >= kHitEffectSlots) return;
  HitEffectSlot& h = hits[slot];
  h.kind = kind;
  h.frame = 0;
  h.active = true;
  for (int32_t& r : h.random) r = GameRandomUpTo(99);
}

// Spends the acting item's PP and, for non-ESP items, one command use. It gives members growth
// points, then moves to kPhaseHit, or to kPhaseCharge with a charge message when the item charges.
// With no valid actor it goes straight to kPhaseAfterHit so the turn passes. redo is set on every
// path, so BattleFrame runs another pass in the same frame.
void Battle::PayAndStartAction() {
  if (actor < 0 || actor >= kCombatants) {
    phase = kPhaseAfterHit;
    redo = true;
    return;
  }
  Combatant& a = fighters[actor];
  const ItemRecord& item = TheGameData().Item(ActingItem());
  const auto& I = item.values;
  // Subtracted with saturation, so an item costing more than the remaining PP can push PP negative
  // but cannot wrap it.
  AddSaturated(a.Word(kMemberPp), -int64_t{I[kItemPpCost]});
  if (I[kItemKind] <= kEspKind) {
    // The selected-row byte is clamped the same way as in ActingItem, so the count spent belongs
    // to the item being used.
    int16_t& count = a.commands[std::min<int>(a.status[kStatusSelected], kCommandSlots - 1)].count;
    count = static_cast<int16_t>(count - 1);  // wraps as the stored 16-bit count does
  }
  // An item with zero or negative hits still runs one hit.
  hits_left = std::max(I[kItemHits], 1);
  if (actor < kBattleMembers) {
    // s is the stat that gains points. ESP items always train stat 3; others train the stat the
    // item depends on, clamped to 0..3.
    int s = I[kItemKind] > kEspKind ? 3 : std::clamp(I[kItemDependsOn], 0, 3);
    // Harmful items train against the opponent's matching stat, except when aimed at the party
    // (side 1).
    if (I[kItemHelpful] == 0 && side != 1) {
      int32_t e = 0;
      // A target of -1 means a whole side, and the strongest enemy's stat among all enemy slots is
      // used.
      if (target == -1) {
        for (int i = 0; i < kBattleEnemies; ++i) e = std::max(e, fighters[kBattleMembers + i].Word(kMemberAttack + s));
      } else {
        e = fighters[kBattleMembers + std::clamp(target, 0, kBattleEnemies - 1)].Word(kMemberAttack + s);
      }
      // The points are summed in 64 bits and saturated once, where they are added.
      int64_t p = int64_t{static_cast<int32_t>(SafeSqrt(e))} + 2 + e - a.Word(kMemberAttack + s);
      // Example: enemy stat 49 and member stat 30 give 7 + 2 + 49 - 30 = 28. Because of the floor
      // at -5, the +5 base below leaves at least 0 plus the random part, even against a much
      // weaker enemy.
      p = std::max<int64_t>(p, -5);
      p += 5 + GameRandomUpTo(5);
      if (GameRandomUpTo(128) < 1) p += 100;
      if (GameRandomUpTo(128) < 10) p += 10;
      // A growth modifier of -1 cancels all points; a modifier of 1 adds one more random amount.
      if (a.Word(kMemberGrowthModifier) == -1) p = 0;
      if (a.Word(kMemberGrowthModifier) == 1) p += GameRandomUpTo(8);
      AddSaturated(a.Word(kMemberGrowthPoints + s), p);
      bool chance = GameRandomUpTo(100) < 50;
      // The stat is marked exercised on a coin flip, or always once its points pass 199.
      // GrowMembers raises only exercised stats.
      if (chance || a.Word(kMemberGrowthPoints + s) > 199) a.exercised[s] = 1;
    } else if (I[kItemHelpful] == 1) {
      // Helpful items train stat 3 by a fixed 7, or by 0 when the modifier is -1 or the item is
      // aimed at side -1.
      AddSaturated(a.Word(kMemberGrowthPoints + 3), a.Word(kMemberGrowthModifier) == -1 || side == -1 ? 0 : 7);
      if (GameRandomUpTo(100) < 50) a.exercised[3] = 1;
    }
    // esp_uses sets the PP growth step in GrowMembers.
    if (I[kItemKind] > kEspKind) ++a.esp_uses;
  }
  phase = kPhaseHit;
  // A charging item shows the actor's name and waits in kPhaseCharge until charge reaches
  // kChargeFrames; UpdateBattlePhase then moves on to kPhaseHit.
  if (I[kItemCharges] > 0) {
    phase = kPhaseCharge;
    charge = 0;
    PlayGameSound(kSoundCharge);
    TheBitmapFont.ComposeClear();
    TheBitmapFont.ComposeAddCodes(a.name);
    TheBitmapFont.ComposeAddSjis("は＿…");
    SetMessageFromCompose();
  }
  redo = true;
}

// Starts the hit effects and builds the message, which also resolves each target's pending result.
// It plays the item's sound, then waits in kPhaseEffects until every effect slot is inactive.
void Battle::RunOneHit() {
  --hits_left;
  const auto& I = TheGameData().Item(ActingItem()).values;
  int kind = I[kItemEffectKind];
  // A single target gets its own effect slot. For a whole side, the effect starts in each present
  // combatant's slot, or once in the side's shared slot when kItemEffectPerSide is set.
  if (target != -1) {
    StartHitEffect(TargetCombatant(), kind);
  } else if (I[kItemEffectPerSide] == 0) {
    // Side 1 covers the party slots and side -1 the enemy slots. Side 0 runs from slot 0 through
    // the last enemy, covering both sides.
    int from = side == 1 ? 0 : side == -1 ? kBattleMembers : 0;
    int to = side == 1 ? kBattleMembers : enemy_count + kBattleMembers;
    for (int n = from; n < to; ++n) {
      if (fighters[n].Kind() != kKindGone) StartHitEffect(n, kind);
    }
  } else {
    StartHitEffect(side == 1 ? kAllMembersSlot : side == -1 ? kAllEnemiesSlot : kEveryoneSlot, kind);
  }
  ReportAction();
  PlayGameSound(I[kItemSound]);
  phase = kPhaseEffects;
  redo = true;
}

// Composes the actor-and-item message and calls ResolveActionOnTarget for each affected combatant
// along the way, so the pending results that CheckBattleDeaths applies are made here. The
// death_style left by the last target resolved chooses the trailing line.
void Battle::ReportAction() {
  if (actor < 0 || actor >= kCombatants) return;
  Combatant& a = fighters[actor];
  const ItemRecord& item = TheGameData().Item(ActingItem());
  bool harmful = item.values[kItemHelpful] == 0;
  BitmapFont& font = TheBitmapFont;
  font.ComposeClear();
  font.ComposeAddCodes(a.name);
  font.ComposeAddSjis("は_");
  font.ComposeAddCodes(item.name);
  if (target != -1) {
    int n = TargetCombatant();
    // For an index out of range, nothing is resolved and the message ends after the item name.
    if (n >= 0 && n < kCombatants) {
      ResolveActionOnTarget(n);
      if (harmful) {
        font.ComposeAddSjis("で\n");
        font.ComposeAddCodes(fighters[n].name);
        font.ComposeAddSjis("を_こうげき!\n");
      } else {
        font.ComposeAddSjis("を_つかった!\n");
      }
    }
  } else if (side == 1) {
    for (int n = 0; n < kBattleMembers; ++n) {
      if (fighters[n].Kind() != kKindGone) ResolveActionOnTarget(n);
    }
    if (harmful) {
      int first = 0;
      // Scanning downward leaves first at the lowest-numbered member who is not down, and that
      // member's name stands for the group. If all are down, it stays 0.
      for (int n = kBattleMembers - 1; n >= 0; --n) {
        if (fighters[n].status[kStatusDown] == 0) first = n;
      }
      font.ComposeAddSjis("で\n");
      font.ComposeAddCodes(fighters[first].name);
      font.ComposeAddSjis("たちを_こうげき!\n");
    } else {
      font.ComposeAddSjis("を_つかった!\n");
    }
  } else if (side == 0) {
    // Side 0 resolves every present combatant on both sides.
    for (int n = 0; n < enemy_count + kBattleMembers; ++n) {
      if (fighters[n].Kind() != kKindGone) ResolveActionOnTarget(n);
    }
    font.ComposeAddSjis("を_つかった!\n");
  } else {
    for (int n = kBattleMembers; n < kCombatants; ++n) {
      if (fighters[n].Kind() != kKindGone) ResolveActionOnTarget(n);
    }
    font.ComposeAddSjis(harmful ? "で\nてきぜんたいを_こうげき!\n" : "を_つかった!\n");
  }
  // The watching style throws away the composed text and shows a single line instead.
  if (death_style == kStyleWatching) {
    font.ComposeClear();
    font.ComposeAddCodes(a.name);
    font.ComposeAddSjis("は_ようすを＿うかがっている。");
  } else if (death_style == kStyleAnger) {
    font.ComposeAddSjis("みなみの＿いかりが＿ばくはつした!");
  }
  SetMessageFromCompose();
  // Cleared only after this actor's result is resolved, so the anger mode reads the damage taken
  // since the actor's previous action.
  a.damage_taken = 0;
}

// Computes what the action deals to, or restores on, combatant n and stores it with
// SetPendingResult; HP and PP change only in CheckBattleDeaths. killed_outright and death_style
// are reset first, so afterwards they describe the last target resolved. An enemy acting on a
// member also adds to the member's HP growth points here.
int Battle::ResolveActionOnTarget(int n) {
  killed_outright = 0;
  death_style = kStylePlain;
  if (actor < 0 || actor >= kCombatants || n < 0 || n >= kCombatants) return 0;
  const Combatant& a = fighters[actor];
  Combatant& t = fighters[n];
  const auto& I = TheGameData().Item(ActingItem()).values;
  bool esp = I[kItemKind] > kEspKind;
  int s = esp ? 3 : std::clamp(I[kItemDependsOn], 0, 3);
  int32_t S = a.Word(kMemberBattleAttack + s);
  int32_t v;
  if (!esp) {
    // Non-ESP value: multiplier times stat plus raise, saturated; e.g. multiplier 2, S 30 and
    // raise 5 give 65.
    v = Saturate32(int64_t{I[kItemMultiplier]} * S + I[kItemRaise]);
  } else {
    // ESP: m is S times the multiplier plus a random fraction r/32768. The target's stat 3 times
    // m, reduced modulo 65535 and scaled by 0.005, is subtracted, so it moves the value by up to
    // about 327.
    int32_t r = GameRandomUpTo(32768);
    double m = (r * (1.0 / 32768) + I[kItemMultiplier]) * S;
    int64_t q = Trunc64(t.Word(kMemberBattleAttack + 3) * m) % 65535;
    v = TruncSaturated32(m - static_cast<double>(static_cast<int32_t>(q)) * 0.005);
  }
  bool killed = false, failed = false, no_number = false;
  int mode = I[kItemMode];
  // Instant kill deals no number. It succeeds when the target's HP is below limit, where b is
  // usually 0 and is 1 or 3 on rarer rolls. Example: b 0, S 30, r5 2, multiplier 1, raise 0 and
  // target stat 1 of 4 give limit 29 - 20 = 9.
  if (mode == kModeInstantKill) {
    int b = 0;
    if (GameRandomUpTo(10) >= 9) {
      b = 1;
      if (GameRandomUpTo(10) > 7) b = 3;
    }
    int32_t r5 = GameRandomUpTo(5);
    int64_t limit = (int64_t{5} * b - 3 + S + r5) * I[kItemMultiplier] + I[kItemRaise] -
                    int64_t{5} * t.Word(kMemberBattleAttack + 1);
    v = 0;
    if (t.Word(kMemberHp) < limit) {
      killed = no_number = true;
      killed_outright = 1;
      death_style = kStyleTorn;
    } else {
      failed = true;
    }
  } else if (mode == kModeWatching) {
    v = 0;
    no_number = true;
    death_style = kStyleWatching;
  } else {
    // Anger replaces v with 5 per ESP level, plus 1, plus twice the actor's damage taken; e.g.
    // level 3 and 10 damage give 36.
    if (mode == kModeAnger) {
      v = Saturate32(int64_t{a.Word(kMemberEspLevel)} * 5 + 1 + int64_t{2} * a.damage_taken);
      death_style = kStyleAnger;
    }
    // Every mode except no-defence adds a random bonus up to S to a positive v.
    if (v > 0 && mode != kModeNoDefence) AddSaturated(v, GameRandomUpTo(S));
  }
  bool pp = mode == kModePp;
  int32_t result;
  bool healing = false;
  if (I[kItemHelpful] == 0) {
    // Defence factor: 0 for ESP or no-defence, 3 for the triple mode, 5 otherwise, times the
    // target's stat 1. E.g. stat 6 takes 30 off, and the result never goes below 0.
    int f = esp || mode == kModeNoDefence ? 0 : mode == kModeDefenceTriple ? 3 : 5;
    int32_t d = Saturate32(int64_t{t.Word(kMemberBattleAttack + 1)} * f);
    result = Saturate32(std::max<int64_t>(int64_t{v} - d, 0));
    // Enemy hits on members feed the member's HP growth points. Each later roll that succeeds
    // overwrites g, and half the defence then comes off again. A blow that would take HP below 0
    // adds a further 1.5 times g.
    if (n < kBattleMembers && actor >= kBattleMembers) {
      int32_t bonus = std::clamp(TruncSaturated32(a.Word(kMemberMaxHp) * 1.3 - t.Word(kMemberMaxHp)), 0, 100);
      int32_t g = v;
      if (GameRandomUpTo(100) < 50) g = Saturate32(int64_t{v} + bonus);
      if (GameRandomUpTo(100) < 20) g = Saturate32(int64_t{2} * v);
      if (GameRandomUpTo(128) < 4) g = Saturate32(int64_t{5} * v);
      if (GameRandomUpTo(128) < 64) g = Saturate32(int64_t{v} - d / 2);
      g = Saturate32(std::max<int64_t>(int64_t{g} - d / 2, 0));
      if (t.status[kStatusDown] == 0 && t.Kind() == kKindMember) AddSaturated(t.Word(kMemberHpPoints), g);
      if (int64_t{t.Word(kMemberHp)} - result < 0) AddSaturated(t.Word(kMemberHpPoints), TruncSaturated32(g * 1.5));
    }
  } else {
    // Healing is the target's stat 3 times the multiplier plus v, floored at 0; a heal of 0 shows
    // no number.
    result = Saturate32(std::max<int64_t>(int64_t{t.Word(kMemberBattleAttack + 3)} * I[kItemMultiplier] + v, 0));
    healing = true;
    if (result == 0) no_number = true;
  }
  SetPendingResult(n, result, healing, failed, killed, pp, no_number);
  return result;
}

// Slots past kHitEffectSlots are ignored, and a later call for the same slot overwrites the
// earlier result. The braces fill the struct in its own field order, not the parameter order.
void Battle::SetPendingResult(int n, int value, bool healing, bool failed, bool killed, bool pp, bool noNumber) {
  if (n < 0 || n >= kHitEffectSlots) return;
  pending[n] = {true, noNumber, value, healing, killed, failed, pp};
}

// Shows the popup once: setting no_number makes a second trigger do nothing, while the rest of the
// result stays for CheckBattleDeaths.
void Battle::TriggerResultPopup(int n) {
  if (n < 0 || n >= kHitEffectSlots) return;
  PendingResult& p = pending[n];
  if (!p.valid || p.no_number) return;
  SpawnResultPopup(n, p.value, p.healing, p.failed, p.killed);
  p.no_number = true;
}

void Battle::SpawnResultPopup(int n, int value, bool healing, bool failed, bool killed) {
  // The first inactive popup is reused; when all are busy, the popup is dropped.
  auto slot = std::find_if(popups.begin(), popups.end(), [](const ResultPopup& p) { return !p.active; });
  if (slot == popups.end()) return;
  ResultPopup& p = *slot;
  p = {};
  p.active = true;
  p.value = value;
  p.healing = healing, p.failed = failed, p.killed = killed;
  int64_t mag = std::abs(static_cast<int64_t>(value));
  int digits = 0;
  // Stores the digits least significant first: at least one (0 gives one digit) and at most 10,
  // enough for any 32-bit magnitude.
  do {
    p.digit[digits++] = static_cast<int32_t>(mag % 10);
    mag /= 10;
  } while (mag > 0 && digits < 10);
  // Failed and killed popups show a four-cell word instead of digits, so their width is taken as
  // 4.
  if (failed || killed) digits = 4;
  p.digits = digits;
  Point centre = anchors[n];
  // Centred at 9 pixels per cell; e.g. three digits at anchor x 100 start at 100 - 13 = 87.
  p.x = centre.x - digits * 9 / 2;
  p.ground = centre.y + 8;
  p.y = p.ground + 5;
  // A normal popup starts 5 below its ground line and rises. A failed one starts on the line with
  // a smaller push, and a killed one falls from 50 above.
  p.velocity = -7;
  if (failed) p.y = p.ground, p.velocity = -4;
  if (killed) p.velocity = 7, p.y = p.ground - 50;
}

// Applies every pending result at once: damage to HP or PP, heals clamped to the maximum, deaths
// with their lines, and enemy money and drops. Each entry is cleared as it is read, so a result is
// applied only once.
void Battle::CheckBattleDeaths() {
  GameData& data = TheGameData();
  BitmapFont& font = TheBitmapFont;
  font.ComposeClear();
  int deaths = 0;
  bool enemy_died = false;
  for (int n = 0; n < enemy_count + kBattleMembers && n < kCombatants; ++n) {
    Combatant& t = fighters[n];
    if (t.Kind() == kKindGone) continue;
    // Every combatant is checked: one without a fresh result takes a harmless 0, so one
    // already below 1 HP (from its table or a save) falls too.
    const PendingResult p = pending[n];
    pending[n] = PendingResult{};
    if (!p.healing) {
      // Combatants already down take no damage from the pending value.
      if (t.status[kStatusDown] == 0) {
        if (!p.pp) {
          AddSaturated(t.Word(kMemberHp), -int64_t{p.value});
          AddSaturated(t.damage_taken, p.value);
          // A killed result forces HP to 0 whatever its value.
          if (p.killed) t.Word(kMemberHp) = 0;
        } else {
          AddSaturated(t.Word(kMemberPp), -int64_t{p.value});
        }
      }
      // Deaths wait for the last hit: while hits_left is above 0, a combatant at 0 HP stays up
      // until the final check.
      if (t.Word(kMemberHp) < 1 && t.status[kStatusDown] == 0 && hits_left <= 0) {
        t.Word(kMemberHp) = 0;
        // killed_outright and death_style come from the last target resolved, so they choose the
        // lines for every death in this check.
        if (killed_outright == 0) {
          font.ComposeAddCodes(t.name);
          font.ComposeAddSjis("は_しんだ。\n");
        }
        if (death_style == kStyleTorn) {
          font.ComposeAddCodes(t.name);
          font.ComposeAddSjis("は_バラバラになった。\n");
        }
        ++deaths;
        // Members only go down and keep their slot; enemies are removed, pay money and may drop
        // items.
        if (n < kBattleMembers) {
          t.status[kStatusDown] = 1;
        } else {
          enemy_died = true;
          const auto& e = data.Enemies[std::clamp(t.Word(kMemberId), 0, kEnemyCount - 1)].values;
          AddSaturated(money_won, e[kEnemyMoneyValue]);
          // A drop fills the first empty entry of found; when none is empty, the drop is lost.
          auto put = [&](int32_t item) {
            auto free = std::find(found.begin(), found.end(), 0);
            if (free != found.end()) *free = item;
          };
          if (GameRandomUpTo(120) < 11) put(e[kEnemyDropValue]);
          if (GameRandomUpTo(120) == 1) put(e[kEnemyRareDropValue]);
          // Starts the dying fade that BattleFrame advances each frame.
          enemy_layout[n - kBattleMembers].fade = 1;
          t.Word(kMemberPresent) = kKindGone;
          // Only the status bytes, commands and name: the words behind them belong to
          // the next combatant.
          t.status.fill(0);
          t.commands.fill({});
          t.name.fill(0);
        }
      }
    } else if (p.pp) {
      // The sum is taken in 64 bits and capped at the maximum, so a value already above the
      // maximum comes down to it.
      t.Word(kMemberPp) = Saturate32(std::min<int64_t>(int64_t{t.Word(kMemberPp)} + p.value, t.Word(kMemberMaxPp)));
    } else {
      t.Word(kMemberHp) = Saturate32(std::min<int64_t>(int64_t{t.Word(kMemberHp)} + p.value, t.Word(kMemberMaxHp)));
    }
  }
  // The composed death lines become the message, or one count line when there are many. With no
  // deaths, ReportAction's message stays.
  if (deaths > 0) {
    if (deaths > kManyDeaths) {
      font.ComposeClear();
      font.ComposeAddNumber(deaths);
      font.ComposeAddSjis("たい_たおした。");
    }
    SetMessageFromCompose();
  }
  if (enemy_died) PlayGameSound(kSoundEnemyDied);
}

}  // namespace game
