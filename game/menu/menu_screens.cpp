// The long-jump page, the save and load lists, the shop and the concoction screen.
#include <algorithm>
#include <string>

#include "game/data/game_data.h"
#include "game/data/party_field.h"
#include "game/data/sound_rows.h"
#include "game/field/map_file.h"
#include "game/frame/frame_loop.h"
#include "game/frame/screen_wipe.h"
#include "game/menu/field_menu.h"

namespace game {

namespace {

// Bits of the scalar flag word: bit 0 must be set for register mode, and bit 1 set forbids
// teleport mode.
constexpr uint32_t kRegisterAllowed = 1u << 0;
constexpr uint32_t kTeleportForbidden = 1u << 1;
constexpr uint32_t kFreePoint = 0xFFFFFFFFu;  // area of a point never registered

}  // namespace

// The last selectable jump point: scalar 4 (from saves) kept within the 32 destinations.
int FieldMenu::JumpLimit() const {
  // The clamp keeps the value an index into LongJumpPoints: a stored 100 becomes
  // kMaxJumpPointLimit - 1.
  return static_cast<int>(std::min<uint32_t>(TheGameData().Scalars[kScalarMenuValue], kMaxJumpPointLimit - 1));
}

// The mode state picks teleport (0) or register (1); the points state moves over points 0 through
// JumpLimit() and acts on decide.
void FieldMenu::UpdateJump(const MenuKeys& keys) {
  GameData& g = TheGameData();
  const uint32_t flags = g.Scalars[kScalarFlagWord];
  if (state == kMenuStateJumpMode) {
    // jump_mode only ever holds 0 or 1.
    if (keys.Repeat(kMenuRight)) jump_mode = static_cast<int16_t>(std::min(jump_mode + 1, 1));
    if (keys.Repeat(kMenuLeft)) jump_mode = static_cast<int16_t>(std::max(jump_mode - 1, 0));
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      state = kMenuStateMain, page = kMenuPageMain;
    } else if (keys.Pressed(kMenuDecide)) {
      // Mode 0 is allowed unless bit 1 is set; mode 1 only when bit 0 is set.
      const bool allowed = jump_mode == 0 ? (flags & kTeleportForbidden) == 0 : (flags & kRegisterAllowed) != 0;
      if (allowed) {
        PlayGameSound(kSoundDecide);
        state = kMenuStateJumpPoints;
      } else {
        Refuse();
      }
    }
    return;
  }
  const int limit = JumpLimit();
  if (keys.Repeat(kMenuDown)) jump_cursor = static_cast<int16_t>(std::min<int>(jump_cursor + 1, limit));
  if (keys.Repeat(kMenuUp)) jump_cursor = static_cast<int16_t>(std::max(jump_cursor - 1, 0));
  // The cursor is clamped again in case the limit has dropped below it. The scroll then keeps the
  // cursor within kJumpRows visible rows: cursor 10 allows scroll from 11 - kJumpRows up to 10.
  jump_cursor = static_cast<int16_t>(std::clamp<int>(jump_cursor, 0, limit));
  jump_scroll = std::clamp(jump_scroll, jump_cursor - kJumpRows + 1, static_cast<int>(jump_cursor));
  if (keys.Pressed(kMenuCancel)) {
    PlayGameSound(kSoundCancel);
    state = kMenuStateJumpMode;
    return;
  }
  if (!keys.Pressed(kMenuDecide)) return;
  // Register mode stores the point under the cursor, reports it 1-based, and falls back to
  // teleport mode.
  if (jump_mode == 1) {
    PlayGameSound(kSoundDecide);
    state = kMenuStateJumpMode;
    g.RecordLongJumpPoint(jump_cursor);
    ShowGamePopup(std::to_string(jump_cursor + 1) + "ばんに＿とうろくしました。");
    jump_mode = 0;
    return;
  }
  const LongJumpPoint& p = g.LongJumpPoints[jump_cursor];
  // A point read from a save may name a map with no file, or a tile off the map: the party
  // would be left nowhere, and every later save refused on load.
  const bool free = p.area == kFreePoint || p.area >= static_cast<uint32_t>(kMapCount);
  MapEntrance entry;
  // entry stays empty unless every check passes and OpenFieldMap succeeds; an empty entry leads to
  // a refusal below.
  if (!free && p.x < kMapSize && p.y < kMapSize) entry = OpenFieldMap(static_cast<int>(p.area));
  if (!entry) {
    Refuse();
    return;
  }
  PlayGameSound(kSoundWarp);
  // The menu is closed and the wipe played before entry places the party at the point; the screen
  // break is armed afterwards.
  state = kMenuStateMain, page = kMenuPageMain;
  CloseMenu();
  TheScreenWipe.PlayScreenWipe();
  entry(p.x, p.y, 0);
  TheScreenWipe.ArmScreenBreak();
}

// The save list and the load list share save_cursor and save_scroll; a save always goes through
// the confirm state.
void FieldMenu::UpdateSaveLoad(const MenuKeys& keys) {
  GameData& g = TheGameData();
  if (state == kMenuStateSaveConfirm) {
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      state = kMenuStateSaveList;
    } else if (keys.Pressed(kMenuDecide)) {
      PlayGameSound(kSoundSaved);
      g.SaveGame(save_cursor);
      state = kMenuStateSaveList;
    }
    return;
  }
  // Moves are summed in an int and clamped once, so a page jump past either end stops at the first
  // or last slot: slot 2 with page-up gives 0.
  int c = save_cursor;
  if (keys.Repeat(kMenuDown)) c += 1;
  if (keys.Repeat(kMenuUp)) c -= 1;
  if (keys.Pressed(kMenuPageDown)) c += kSaveRows;
  if (keys.Pressed(kMenuPageUp)) c -= kSaveRows;
  save_cursor = static_cast<int16_t>(std::clamp(c, 0, kSaveSlots - 1));
  save_scroll = std::clamp(save_scroll, save_cursor - kSaveRows + 1, static_cast<int>(save_cursor));
  if (keys.Pressed(kMenuCancel)) {
    PlayGameSound(kSoundCancel);
    // Cancel from the save list returns to the main page; from the load list it returns to the
    // title.
    if (state == kMenuStateSaveList) {
      state = kMenuStateMain, page = kMenuPageMain;
    } else {
      GameMode = MODE_TITLE;
    }
    return;
  }
  if (!keys.Pressed(kMenuDecide)) return;
  if (state == kMenuStateSaveList) {
    PlayGameSound(kSoundDecide);
    state = kMenuStateSaveConfirm;
    return;
  }
  // A slot whose summary shows the empty leader holds no game and is refused.
  if (g.SlotSummaries[save_cursor].leader_id == kEmptySlotLeader) {
    Refuse();
    return;
  }
  PlayGameSound(kSoundDecide);
  state = kMenuStateMain, page = kMenuPageMain;
  CloseMenu();
  TheScreenWipe.PlayScreenWipe();
  // A failed load changes nothing: a game under way goes on in the field (its pop-up was
  // shown); the list opened from the title has no game to go back to.
  if (g.LoadGame(save_cursor) != 0 && load_from_title) {
    GameMode = MODE_TITLE;
    return;
  }
  // Reached after a load that worked, or after a failed load with a game under way.
  TheScreenWipe.ArmScreenBreak();
}

void FieldMenu::UpdateShop(const MenuKeys& keys) {
  GameData& g = TheGameData();
  if (state == kMenuStateShop) {
    // shop_choice 0 opens the buy list and 1 opens selling from the bag.
    if (keys.Repeat(kMenuRight)) shop_choice = static_cast<int16_t>(std::min(shop_choice + 1, 1));
    if (keys.Repeat(kMenuLeft)) shop_choice = static_cast<int16_t>(std::max(shop_choice - 1, 0));
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      CloseMenu();
    } else if (keys.Pressed(kMenuDecide)) {
      PlayGameSound(kSoundDecide);
      if (shop_choice == 0) {
        state = kMenuStateBuy;
      } else {
        state = kMenuStateSell, page = kMenuPageBag;
      }
    }
    return;
  }
  if (state == kMenuStateBuy) {
    // first_pick >= 0 means a decide is waiting to be confirmed; the cursor stays still until it
    // is confirmed or cancelled.
    if (first_pick < 0) {
      if (keys.Repeat(kMenuDown)) goods_cursor = static_cast<int16_t>(std::min(goods_cursor + 1, kGoodsCount - 1));
      if (keys.Repeat(kMenuUp)) goods_cursor = static_cast<int16_t>(std::max(goods_cursor - 1, 0));
    }
    // description_shown is set only while the describe button is held; DrawMenuCursor reads it.
    if (keys.Down(kMenuDescribe)) description_shown = true;
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      if (first_pick >= 0) {
        first_pick = -1;
      } else {
        state = kMenuStateShop;
      }
    } else if (keys.Pressed(kMenuDecide)) {
      if (first_pick >= 0) {
        first_pick = -1;
        // The second decide buys the goods under the cursor.
        g.BuyItem(goods[goods_cursor]);
      } else if (goods[goods_cursor] > 0) {
        PlayGameSound(kSoundDecide);
        first_pick = goods_cursor;
      }
    }
    return;
  }
  // State 33: selling from the bag.
  if (first_pick < 0) MoveBagCursor(keys, sell_cursor, kUsedBagSlots - 1);
  // Entries come two to a row, so the cursor is rounded down to an even index: cursor 7 keeps the
  // scroll between 8 - kBagPageEntries and 6.
  sell_scroll = std::clamp(sell_scroll, sell_cursor / 2 * 2 - kBagPageEntries + 2, sell_cursor / 2 * 2);
  if (keys.Down(kMenuDescribe)) description_shown = true;
  if (keys.Pressed(kMenuCancel)) {
    PlayGameSound(kSoundCancel);
    if (first_pick < 0) {
      state = kMenuStateShop, page = kMenuPageShop;
    } else {
      first_pick = -1;
    }
  } else if (keys.Pressed(kMenuDecide)) {
    if (first_pick >= 0) {
      // The second decide sells the picked bag entry and clears the pick.
      g.SellBagItem(sell_cursor);
      first_pick = -1;
    } else if (g.ItemBag[sell_cursor].id != 0) {
      // An item worth nothing (no uses on file) is not for sale.
      if (g.Item(g.ItemBag[sell_cursor].id).values[kItemUses] == 0) {
        Refuse();
      } else {
        first_pick = sell_cursor;
        PlayGameSound(kSoundDecide);
      }
    }
  }
}

void FieldMenu::UpdateConcoction(const MenuKeys& keys) {
  GameData& g = TheGameData();
  if (state == kMenuStateConcoction) {
    // MoveBagCursor is given a MenuKeys built only from the low four bits of the repeat field,
    // with its other two fields zero.
    MoveBagCursor(MenuKeys{0, 0, static_cast<uint16_t>(keys.repeat & 0xF)}, material_cursor, kMaterialNames - 1);
    if (keys.Pressed(kMenuDecide)) {
      const int m = material_cursor;
      // A material already among the picks, or one with a count of 0, is refused, so the three
      // picks are distinct materials that are in stock.
      const bool taken = std::find(chosen.begin(), chosen.begin() + chosen_count, m) != chosen.begin() + chosen_count;
      if (g.Materials[m].count == 0 || taken) {
        Refuse();
        return;
      }
      chosen[chosen_count++] = m;
      PlayGameSound(kSoundDecide);
      if (chosen_count == 3) {
        // After the third pick, Concoct is called with 0 as its last argument; a negative return
        // is stored as 0.
        concoction_result = static_cast<int16_t>(std::max(g.Concoct(chosen[0], chosen[1], chosen[2], 0), 0));
        state = kMenuStateConcoctionResult;
      }
    } else if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      if (chosen_count > 0) {
        --chosen_count;
      } else {
        CloseMenu();
      }
    }
    return;
  }
  if (state == kMenuStateConcoctionResult) {
    if (keys.Pressed(kMenuDecide)) {
      // A result of 0 sends picking back to the start with every pick cleared.
      if (concoction_result > 0) {
        PlayGameSound(kSoundDecide);
        state = kMenuStateConcoctionConfirm;
      } else {
        state = kMenuStateConcoction, chosen_count = 0;
        PlayGameSound(kSoundCancel);
      }
    } else if (keys.Pressed(kMenuCancel)) {
      // Cancel on the result drops only the third pick, leaving two chosen.
      state = kMenuStateConcoction, chosen_count = 2;
      PlayGameSound(kSoundCancel);
    }
    return;
  }
  // The confirm state calls Concoct with 1; a positive return plays the item-found sound. Either
  // way the picks are cleared.
  if (keys.Pressed(kMenuDecide)) {
    state = kMenuStateConcoction, chosen_count = 0;
    PlayGameSound(g.Concoct(chosen[0], chosen[1], chosen[2], 1) > 0 ? kSoundItemFound : kSoundCancel);
  } else if (keys.Pressed(kMenuCancel)) {
    state = kMenuStateConcoction, chosen_count = 0;
    PlayGameSound(kSoundCancel);
  }
}

}  // namespace game
