// The words of an item record and the field-use types, at the numbers the record layout
// gives them, written out for the fixtures: a fixture that wrote through the game's own
// names would move with a wrong one and still pass.
#pragma once

namespace item_word {

inline constexpr int kUses = 0;  // default uses or level
inline constexpr int kPrice = 1;
inline constexpr int kPpCost = 2;
inline constexpr int kKind = 3;
inline constexpr int kAttackBonus = 4;  // 4-7 attack, defence, speed, spirit when worn
inline constexpr int kMaxHpBonus = 8;
inline constexpr int kMaxPpBonus = 9;
inline constexpr int kRange = 10;  // target type
inline constexpr int kHelpful = 11;
inline constexpr int kRaise = 12;  // base power
inline constexpr int kMultiplier = 13;
inline constexpr int kMode = 14;
inline constexpr int kDependsOn = 15;
inline constexpr int kHits = 17;
inline constexpr int kEffectKind = 20;
inline constexpr int kSound = 22;
inline constexpr int kCharges = 25;  // above 0: the action charges first
inline constexpr int kFieldUse = 26;

}  // namespace item_word

// The values of word 26.
namespace field_use {

inline constexpr int kHealHp = 1;
inline constexpr int kHealPp = 2;
inline constexpr int kCure = 3;
inline constexpr int kRevive = 4;
inline constexpr int kFullHeal = 5;
inline constexpr int kRestore = 6;
inline constexpr int kRaiseAttack = 7;  // 7-12 attack, defence, speed, spirit, max HP, max PP
inline constexpr int kRaiseMaxHp = 11;
inline constexpr int kRaiseMaxPp = 12;
inline constexpr int kJumpLevel = 14;  // 13-16 the ESP level of member id (type - 13)
inline constexpr int kJumpPoints = 17;

}  // namespace field_use
