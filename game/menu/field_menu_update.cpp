// One step of the menu's state machine: the main page, members and their slots, the
// bag, the stock, the materials, the party order and the item target.
#include <algorithm>

#include "game/data/game_data.h"
#include "game/data/sound_rows.h"
#include "game/input/key_cast.h"
#include "game/menu/field_menu.h"

namespace game {

namespace {

// Maps any value, negatives included, into 0..count-1, so cursors wrap at both ends. For example,
// Wrap(-1, 8) gives -1 % 8 = -1, then -1 + 8 = 7, then 7 % 8 = 7. Count must not be zero.
int16_t Wrap(int value, int count) { return static_cast<int16_t>(((value % count) + count) % count); }

// An index out of range reads as absent instead of indexing Members, so a cursor or target of -1
// is never present.
bool Present(int m) { return m >= 0 && m < kMemberCount && TheGameData().Members[m][kMemberPresent] != 0; }

}  // namespace

// Two columns: up/down a row, left/right an entry, a page of 22.
void FieldMenu::MoveBagCursor(const MenuKeys& keys, int16_t& cursor, int last) {
  // Works on an int copy so several keys in one frame add up and may overshoot, then the clamp
  // stops the cursor at either edge without wrapping.
  int c = cursor;
  if (keys.Repeat(kMenuDown)) c += 2;
  if (keys.Repeat(kMenuUp)) c -= 2;
  if (keys.Repeat(kMenuRight)) c += 1;
  if (keys.Repeat(kMenuLeft)) c -= 1;
  // Inside the last page the cursor jumps to the last entry, otherwise it moves a whole page. With
  // last 43 (44 slots), c = 30 gives 30 >= 22, so 43; c = 5 gives 27.
  if (keys.Pressed(kMenuPageDown)) c = c >= last + 1 - kBagPageEntries ? last : c + kBagPageEntries;
  if (keys.Pressed(kMenuPageUp)) c = c < kBagPageEntries ? 0 : c - kBagPageEntries;
  cursor = static_cast<int16_t>(std::clamp(c, 0, last));
}

// States outside these groups match no case, so the step does nothing for them.
void FieldMenu::UpdateMenu(const MenuKeys& keys) {
  switch (state) {
    case kMenuStateMain:
    case kMenuStateSlotsMember:
    case kMenuStateSlots:
    case kMenuStateEquipMember:
    case kMenuStateEquipSlots:
    case kMenuStateEspMember:
    case kMenuStateEspSlots:
    case kMenuStatePartyOrder: UpdateMainAndMembers(keys); break;
    case kMenuStateBag:
    case kMenuStateEquipFromBag:
    case kMenuStateEspFromStock:
    case kMenuStateMaterials:
    case kMenuStateBagCommand:
    case kMenuStateAllMaterials: UpdateLists(keys); break;
    case kMenuStateJumpPoints:
    case kMenuStateJumpMode: UpdateJump(keys); break;
    case kMenuStateSaveList:
    case kMenuStateSaveConfirm:
    case kMenuStateLoadList: UpdateSaveLoad(keys); break;
    case kMenuStateShop:
    case kMenuStateBuy:
    case kMenuStateSell: UpdateShop(keys); break;
    case kMenuStateConcoction:
    case kMenuStateConcoctionResult:
    case kMenuStateConcoctionConfirm: UpdateConcoction(keys); break;
    case kMenuStateItemTarget:
    case kMenuStateItemResult: UpdateItemUse(keys); break;
    default: break;
  }
}

void FieldMenu::UpdateMainAndMembers(const MenuKeys& keys) {
  GameData& g = TheGameData();
  if (state == kMenuStateMain) {
    if (keys.Repeat(kMenuDown)) main_cursor = Wrap(main_cursor + 1, 8);
    if (keys.Repeat(kMenuUp)) main_cursor = Wrap(main_cursor - 1, 8);
    // Cancel is tested before Decide, so pressing both in one frame closes the menu.
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      CloseMenu();
    } else if (keys.Pressed(kMenuDecide)) {
      PlayGameSound(kSoundDecide);
      // Both tables are indexed by main_cursor, which Wrap keeps within 0..7. Entries whose page
      // is 0 keep the main page while a member is chosen.
      static constexpr MenuState kNext[8] = {kMenuStateSlotsMember, kMenuStateBag,       kMenuStateEquipMember,
                                             kMenuStateEspMember,   kMenuStateMaterials, kMenuStatePartyOrder,
                                             kMenuStateJumpMode,    kMenuStateSaveList};
      static constexpr int kPage[8] = {0, kMenuPageBag, 0, 0, kMenuPageMaterials, 0, kMenuPageJump, kMenuPageSaveLoad};
      state = kNext[main_cursor];
      page = kPage[main_cursor];
      // Opening the bag starts on sub-command 0, which is use.
      if (main_cursor == 1) sub_command = 0;
      // Holding page-down while choosing the save entry opens the load list instead.
      if (main_cursor == 7 && keys.Down(kMenuPageDown)) {
        state = kMenuStateLoadList;
        KeyInput.ClearKeyCast();
      }
    }
    return;
  }
  if (state == kMenuStateSlotsMember || state == kMenuStateEquipMember || state == kMenuStateEspMember) {
    if (keys.Repeat(kMenuDown)) member_cursor = Wrap(member_cursor + 1, kMemberCount);
    if (keys.Repeat(kMenuUp)) member_cursor = Wrap(member_cursor - 1, kMemberCount);
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      state = kMenuStateMain;
    } else if (keys.Pressed(kMenuDecide)) {
      // An absent member only shakes the screen. No sound plays and the state stays the same.
      if (!Present(member_cursor)) {
        Refuse();
      } else {
        PlayGameSound(kSoundDecide);
        state = state == kMenuStateSlotsMember   ? kMenuStateSlots
                : state == kMenuStateEquipMember ? kMenuStateEquipSlots
                                                 : kMenuStateEspSlots;
        page = kMenuPageMember;
      }
    }
    return;
  }
  if (state == kMenuStatePartyOrder) {
    if (keys.Repeat(kMenuDown)) member_cursor = Wrap(member_cursor + 1, kMemberCount);
    if (keys.Repeat(kMenuUp)) member_cursor = Wrap(member_cursor - 1, kMemberCount);
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      // The comma expression sets all three. Leaving the party order also drops a half-made pick
      // and puts the main cursor back on its first entry.
      state = kMenuStateMain, main_cursor = 0, first_pick = -1;
    } else if (keys.Pressed(kMenuDecide)) {
      PlayGameSound(kSoundDecide);
      // The first Decide marks a member and the second swaps it with the cursor's member.
      if (first_pick < 0) {
        first_pick = member_cursor;
      } else {
        g.SwapMembers(first_pick, member_cursor);
        // Each member's remembered slot cursor moves with them.
        std::swap(slot_cursor[first_pick], slot_cursor[member_cursor]);
        first_pick = -1;
      }
    }
    return;
  }
  // A member's slots: command slots, equipment or ESP.
  const int m = member_cursor;
  // A reference, so moving the slot updates this member's stored cursor.
  int16_t& slot = slot_cursor[m];
  if (keys.Repeat(kMenuDown)) slot = Wrap(slot + 1, kUsedEquipSlots);
  if (keys.Repeat(kMenuUp)) slot = Wrap(slot - 1, kUsedEquipSlots);
  // Switching members is only allowed with nothing picked, so a slot swap never spans two members.
  if (first_pick < 0) {
    if (keys.Pressed(kMenuPageUp)) SelectNextMember(-1);
    if (keys.Pressed(kMenuPageDown)) SelectNextMember(1);
  }
  if (state == kMenuStateSlots && keys.Down(kMenuDescribe)) description_shown = true;
  if (keys.Pressed(kMenuCancel)) {
    PlayGameSound(kSoundCancel);
    // In the command slots, Cancel first drops a pick and only then returns to the picker. The
    // equipment and ESP slots go straight back.
    if (state == kMenuStateSlots) {
      if (first_pick >= 0) {
        first_pick = -1;
      } else {
        state = kMenuStateSlotsMember, page = kMenuPageMain;
      }
    } else {
      state = state == kMenuStateEquipSlots ? kMenuStateEquipMember : kMenuStateEspMember;
      page = kMenuPageMain;
    }
    return;
  }
  if (keys.Pressed(kMenuDecide)) {
    PlayGameSound(kSoundDecide);
    if (state == kMenuStateSlots) {
      const int s = slot_cursor[member_cursor];
      // Deciding on one slot twice uses its item, and deciding on two different slots swaps them.
      // Use is refused while the member is down or paralysed, and an empty slot does nothing.
      if (first_pick < 0) {
        first_pick = s;
      } else if (first_pick == s) {
        first_pick = -1;
        if (g.Status[member_cursor][kStatusDown] != 0 || g.Status[member_cursor][kStatusParalysed] != 0) {
          Refuse();
        } else if (g.Equipment[member_cursor][s].count != 0) {
          BeginUseItem(member_cursor, s, g.Equipment[member_cursor][s].id);
        }
      } else {
        g.SwapEquipSlots(member_cursor, first_pick, s);
        first_pick = -1;
      }
    } else if (state == kMenuStateEquipSlots) {
      state = kMenuStateEquipFromBag, page = kMenuPageBag;
    } else {
      state = kMenuStateEspFromStock, page = kMenuPageStock;
    }
    return;
  }
  // In equipment or ESP slots, Describe takes off the slot's contents. Switch toggles between the
  // two lists and moves main_cursor to entry 2 or 3, so the main page shows the matching entry.
  if (state != kMenuStateSlots && keys.Pressed(kMenuDescribe)) {
    g.Unequip(member_cursor, slot_cursor[member_cursor]);
    PlayGameSound(kSoundChanged);
  } else if (state != kMenuStateSlots && keys.Pressed(kMenuSwitch)) {
    state = state == kMenuStateEquipSlots ? kMenuStateEspSlots : kMenuStateEquipSlots;
    main_cursor = state == kMenuStateEspSlots ? 3 : 2;
    PlayGameSound(kSoundDecide);
  }
}

void FieldMenu::UpdateLists(const MenuKeys& keys) {
  GameData& g = TheGameData();
  if (state == kMenuStateBagCommand) {
    // Sub-commands are clamped to 0..2: 0 uses, 1 discards and 2 sorts.
    if (keys.Repeat(kMenuRight)) sub_command = static_cast<int16_t>(std::min(sub_command + 1, 2));
    if (keys.Repeat(kMenuLeft)) sub_command = static_cast<int16_t>(std::max(sub_command - 1, 0));
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      state = kMenuStateMain, page = kMenuPageMain;
    } else if (keys.Pressed(kMenuDecide)) {
      if (sub_command < 2) {
        PlayGameSound(kSoundDecide);
        state = kMenuStateBag, page = kMenuPageBag;
      } else {
        // Sorting stays on the command row, and cursor and scroll reset because entries moved.
        g.SortBag();
        bag_cursor = 0, sub_command = 0, bag_scroll = 0;
        PlayGameSound(kSoundSort);
      }
    }
    return;
  }
  if (state == kMenuStateMaterials || state == kMenuStateAllMaterials) {
    // Only the low four bits of repeat are passed on (up, down, right, left), so the page keys
    // never move the material cursor.
    MoveBagCursor(MenuKeys{0, 0, static_cast<uint16_t>(keys.repeat & 0xF)}, material_cursor, kMaterialNames - 1);
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      state = kMenuStateMain, page = kMenuPageMain;
    } else if (keys.Pressed(kMenuSwitch)) {
      state = state == kMenuStateMaterials ? kMenuStateAllMaterials : kMenuStateMaterials;
      PlayGameSound(kSoundCancel);
    }
    return;
  }
  if (state == kMenuStateEspFromStock) {
    MoveBagCursor(keys, stock_cursor, kStackCount - 1);
    if (keys.Down(kMenuDescribe)) description_shown = true;
    if (keys.Pressed(kMenuCancel)) {
      PlayGameSound(kSoundCancel);
      if (first_pick < 0) {
        state = kMenuStateEspSlots, page = kMenuPageMember;
      } else {
        first_pick = -1;
      }
    } else if (keys.Pressed(kMenuDecide)) {
      PlayGameSound(kSoundDecide);
      // Deciding twice on one stock entry puts that ability into the member's current slot and
      // returns. Deciding on two different entries swaps them in the stock.
      if (first_pick < 0) {
        first_pick = stock_cursor;
      } else if (first_pick == stock_cursor) {
        g.EquipAbility(member_cursor, slot_cursor[member_cursor], stock_cursor);
        first_pick = -1;
        state = kMenuStateEspSlots, page = kMenuPageMember;
      } else {
        g.SwapStockSlots(first_pick, stock_cursor);
        first_pick = -1;
      }
    }
    // Keeps the cursor's row inside the 22-entry window. For cursor 25 the row starts at 24, so
    // scroll is clamped to [4, 24], and a scroll of 0 becomes 4, showing entries 4..25.
    stock_scroll = std::clamp(stock_scroll, stock_cursor / 2 * 2 - kBagPageEntries + 2, stock_cursor / 2 * 2);
    return;
  }
  // The bag, to use from or to equip from.
  MoveBagCursor(keys, bag_cursor, kUsedBagSlots - 1);
  bag_scroll = std::clamp(bag_scroll, bag_cursor / 2 * 2 - kBagPageEntries + 2, bag_cursor / 2 * 2);
  if (keys.Down(kMenuDescribe)) description_shown = true;
  if (keys.Pressed(kMenuCancel)) {
    PlayGameSound(kSoundCancel);
    // Ownership flags are refreshed on every Cancel, after any use, discard or swap made here.
    g.UpdateOwnershipFlags();
    if (state == kMenuStateEquipFromBag) {
      state = kMenuStateEquipSlots, page = kMenuPageMember;
    } else if (first_pick < 0) {
      state = kMenuStateBagCommand;
    } else {
      first_pick = -1;
    }
    return;
  }
  if (!keys.Pressed(kMenuDecide)) return;
  if (state == kMenuStateEquipFromBag) {
    // Only a zero result plays the sound. Either way the view returns to the equipment slots.
    if (g.EquipFromBag(member_cursor, slot_cursor[member_cursor], bag_cursor) == 0) PlayGameSound(kSoundDecide);
    state = kMenuStateEquipSlots, page = kMenuPageMember;
    return;
  }
  if (first_pick < 0) {
    first_pick = bag_cursor;
    PlayGameSound(kSoundDecide);
    return;
  }
  // Deciding twice on one slot uses its item (sub-command 0) or empties it (discard). Two
  // different slots are swapped.
  if (first_pick == bag_cursor) {
    ItemStack& entry = g.ItemBag[bag_cursor];
    if (sub_command == 0) {
      if (entry.count != 0) BeginUseItem(-1, bag_cursor, entry.id);
    } else {
      entry = {0, 0};
      PlayGameSound(kSoundChanged);
    }
  } else {
    g.SwapBagSlots(first_pick, bag_cursor);
  }
  first_pick = -1;
}

void FieldMenu::UpdateItemUse(const MenuKeys& keys) {
  if (state == kMenuStateItemResult) {
    // The result shows for kItemResultFrames steps unless Decide or Cancel ends it early. Then the
    // page and state saved by BeginUseItem come back.
    --result_timer;
    if (keys.Pressed(kMenuDecide) || keys.Pressed(kMenuCancel)) result_timer = 0;
    if (result_timer <= 0) page = saved_page, state = saved_state;
    return;
  }
  // A target of -1 means the whole party. The cursor only moves for a single target, and Decide
  // only works on a present member or on the whole party.
  if (target >= 0) {
    if (keys.Repeat(kMenuDown)) target = Wrap(target + 1, kMemberCount);
    if (keys.Repeat(kMenuUp)) target = Wrap(target - 1, kMemberCount);
  }
  if (keys.Pressed(kMenuCancel)) {
    page = saved_page, state = saved_state;
    PlayGameSound(kSoundCancel);
  } else if (keys.Pressed(kMenuDecide) && (target < 0 || Present(target))) {
    UseItemEffect(target);
  }
}

}  // namespace game
