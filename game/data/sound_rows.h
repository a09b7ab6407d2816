// The rows of the sound-effect table that the game plays by itself, one name a row. A
// row's file comes from wav\sound.csv, so these numbers are the data's too: a row moved
// here plays another sound everywhere it is named. The rows a script or an item names
// are data and have no name.
#pragma once

namespace game {

inline constexpr int kSoundCancel = 1;        // back out of a menu or a choice
inline constexpr int kSoundSort = 2;          // the bag sorted
inline constexpr int kSoundDecide = 3;        // a choice taken: title, menus, a fight's command
inline constexpr int kSoundRefused = 4;       // refused: a buzz
inline constexpr int kSoundChanged = 5;       // the leader changed, a slot taken off, an item thrown away
inline constexpr int kSoundWarp = 6;          // a long jump taken, a bubbling spot stepped on
inline constexpr int kSoundSaved = 7;         // the game saved
inline constexpr int kSoundFloorDamage = 10;  // a step on a hurting floor
inline constexpr int kSoundPaid = 17;         // bought or sold
inline constexpr int kSoundEspUsed = 19;      // an ESP block ran to its end on what is in front
inline constexpr int kSoundEspJump = 20;      // the jump over walls
inline constexpr int kSoundTelepathy = 21;    // the continuous ESP turned on
inline constexpr int kSoundEnemyDied = 23;    // an enemy fell
inline constexpr int kSoundVictory = 24;      // the fight is won
inline constexpr int kSoundBattleStart = 25;  // a fight begins, unless its set-up names a row
inline constexpr int kSoundItemFound = 30;    // an item, card, money or material received or mixed
inline constexpr int kSoundHealed = 33;       // the party healed by a script
inline constexpr int kSoundGrowth = 34;       // a member grows after a fight
inline constexpr int kSoundCharge = 39;       // a blow is gathered

}  // namespace game
