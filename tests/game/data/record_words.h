// The words of the item, party member and enemy records and the field-use types, at the
// numbers the record layouts give them, written out for the fixtures: a fixture that wrote
// through the game's own names would move with a wrong one and still pass.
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

// The words of a party member, which a fighter's block repeats (its word 0 then the
// fighter's kind).
namespace member_word {

inline constexpr int kPresent = 0;
inline constexpr int kId = 1;
inline constexpr int kHp = 2;
inline constexpr int kMaxHp = 3;
inline constexpr int kPp = 4;
inline constexpr int kMaxPp = 5;
inline constexpr int kBaseAttack = 6;       // 6-9 base attack, defence, speed, spirit
inline constexpr int kAttack = 10;          // 10-13 the same with what is worn
inline constexpr int kGrowthPoints = 14;    // 14-17 growth points of the four stats
inline constexpr int kGrowthModifier = 16;  // speed's points, read as the growth modifier too
inline constexpr int kFieldGraphic = 18;
inline constexpr int kEspLevel = 19;
inline constexpr int kBaseMaxHp = 22;
inline constexpr int kBaseMaxPp = 23;
inline constexpr int kHpPoints = 24;  // growth points of max HP and max PP
inline constexpr int kPpPoints = 25;
inline constexpr int kBattleAttack = 38;  // 38-41 battle attack, defence, speed, spirit

}  // namespace member_word

// The values of an enemy record.
namespace enemy_word {

inline constexpr int kHp = 4;
inline constexpr int kAttack = 6;    // 6-9 attack, defence, speed, spirit
inline constexpr int kCommand = 10;  // 10-20 the items of command slots 0-10
inline constexpr int kDrop = 22;
inline constexpr int kRareDrop = 23;
inline constexpr int kMoney = 24;

}  // namespace enemy_word
