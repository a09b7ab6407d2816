// The battle as a game mode: how the field and scripts open a fight, and its frame.
#include "game/battle/battle.h"
#include "game/frame/frame_loop.h"

namespace game {
void EnterBattle(std::span<const int32_t, kBattleEnemies> group, int useGroup,
                 std::span<const int32_t, kBattleSetupWords> setup) {
  TheBattle.StartBattle(group, useGroup, setup);
  CurrentBattleHooks().set_game_mode(MODE_BATTLE);
}

void BattleModeFrame() { TheBattle.BattleFrame(); }

}  // namespace game
