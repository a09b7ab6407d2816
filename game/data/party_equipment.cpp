// Equipment and the members: wearing, taking off, swapping, the derived values and the
// leader.
#include <algorithm>
#include <utility>

#include "game/data/game_data.h"
#include "game/data/saturating_math.h"
#include "game/data/sound_rows.h"

namespace game {
namespace {

// Moves stacks between the bag, the ability stock and the members' equipment slots, and keeps
// derived member values in step. EquipFromBag, EquipAbility and Unequip check the armour rules and
// free room, make the move, then call RecalcPartyStats. RecalcPartyStats rebuilds max HP, max PP
// and the four equipped stats from the base values plus worn bonuses, and sets or clears the
// special-worn bit. Unequip returns items to the first free bag slot, and abilities to their stock
// stack. NextLeader rotates scalar 8 through the ids of present members.
constexpr char kArmourTakenMessage[] = "べつの＿アイテムを＿はずさないと＿そうびできません。";
constexpr char kWholeBodyMessage[] = "ぜんしんぼうぐなので＿ほかの＿ぼうぐを＿はずしてください。";
constexpr char kBagFullUnequipMessage[] = "アイテムが＿いっぱいで＿はずせません。";
constexpr char kOwnAbilityMessage[] = "だいじな＿のうりょくなので＿はずすことは＿できません!";

// Armour runs from kFirstArmourKind to this kind; the worn-count table in EquipFromBag is sized by
// it.
constexpr int kLastArmourKind = 299;
constexpr int kPartArmourKinds = 4;          // head, arm, body and leg armour: 201-204
constexpr int kSpecialItems[] = {505, 321};  // wearing either sets a bit of the flag word

bool IsMember(int m) { return m >= 0 && m < kMemberCount; }
bool IsEquipSlot(int s) { return s >= 0 && s < kEquipSlots; }
bool IsStackIndex(int i) { return i >= 0 && i < kStackCount; }

void Refuse(const char* message) {
  PlayGameSound(kSoundRefused);
  ShowGamePopup(message);
}

}  // namespace

void GameData::SwapBagSlots(int a, int b) {
  if (IsStackIndex(a) && IsStackIndex(b)) std::swap(ItemBag[a], ItemBag[b]);
}

void GameData::SwapStockSlots(int a, int b) {
  if (IsStackIndex(a) && IsStackIndex(b)) std::swap(AbilityStock[a], AbilityStock[b]);
}

void GameData::SwapEquipSlots(int member, int a, int b) {
  if (IsMember(member) && IsEquipSlot(a) && IsEquipSlot(b)) {
    std::swap(Equipment[member][a], Equipment[member][b]);
  }
}

// Members, status and equipment move together, so each member keeps their gear and derived values
// need no recalculation.
void GameData::SwapMembers(int a, int b) {
  if (!IsMember(a) || !IsMember(b) || a == b) return;
  std::swap(Members[a], Members[b]);
  std::swap(Status[a], Status[b]);
  std::swap(Equipment[a], Equipment[b]);
}

// Counts the armour kinds worn in the other used slots, and a worn whole-body piece counts as all
// four part kinds. Example: with kind 205 in slot 2, equipping kind 203 into slot 5 finds
// worn[203] = 1 and is refused. The target slot itself is skipped, so a piece can replace one of
// its own kind.
int GameData::EquipFromBag(int member, int slot, int b) {
  if (!IsMember(member) || slot < 0 || slot >= kUsedEquipSlots || b < 0 || b >= kUsedBagSlots) {
    return 1;
  }
  const int k = ItemKind(ItemBag[b].id);
  int worn[kLastArmourKind + 1] = {};
  int part_armour = 0;
  for (int s = 0; s < kUsedEquipSlots; ++s) {
    if (s == slot || Equipment[member][s].id == 0) continue;
    const int kind = ItemKind(Equipment[member][s].id);
    if (kind < kFirstArmourKind || kind > kLastArmourKind) continue;
    ++worn[kind];
    if (kind < kFirstArmourKind + kPartArmourKinds) ++part_armour;
    if (kind == kWholeBodyArmourKind) {
      for (int p = 0; p < kPartArmourKinds; ++p) ++worn[kFirstArmourKind + p];
    }
  }
  if (k >= kFirstArmourKind && k <= kLastArmourKind && worn[k] > 0) {
    Refuse(kArmourTakenMessage);
    return 1;
  }
  // A whole-body piece needs every part-armour kind gone from the other slots.
  if (k == kWholeBodyArmourKind && part_armour >= 1) {
    Refuse(kWholeBodyMessage);
    return 1;
  }
  const ItemStack& current = Equipment[member][slot];
  // An ability in the target slot goes back to the stock first. An ordinary item there simply
  // trades places with bag slot b, so the bag needs no free slot.
  if (current.id != 0 && ItemKind(current.id) >= kFirstAbilityKind) {
    if (Unequip(member, slot) != 0) return 1;
  }
  std::swap(ItemBag[b], Equipment[member][slot]);
  RecalcPartyStats();
  return 0;
}

int GameData::EquipAbility(int member, int slot, int i) {
  // Whatever the slot holds is taken off first; if that fails, the call stops and returns 1.
  if (!IsMember(member) || slot < 0 || slot >= kUsedEquipSlots || !IsStackIndex(i)) return 1;
  if (Equipment[member][slot].id != 0 && Unequip(member, slot) != 0) return 1;
  ItemStack& stock = AbilityStock[i];
  // The count is read as signed 16-bit and must be at least 1.
  if (stock.id == 0 || static_cast<int16_t>(stock.count) < 1) return 1;
  // Worn abilities carry kAbilityCount rather than uses, and the stock stack loses one.
  Equipment[member][slot] = {stock.id, kAbilityCount};
  stock.count = static_cast<uint16_t>(stock.count - 1);
  RecalcPartyStats();
  return 0;
}

// An empty slot counts as success. Items below the ability kinds go to the first free bag slot
// among 0-63. The own-ability kind is always refused. Other abilities rejoin their stock stack.
int GameData::Unequip(int member, int slot) {
  if (!IsMember(member) || !IsEquipSlot(slot)) return 1;
  ItemStack& worn = Equipment[member][slot];
  if (worn.id == 0) return 0;
  const int k = ItemKind(worn.id);
  if (k < kFirstAbilityKind) {
    const int b = FirstEmptyBagSlot();
    if (b < 0) {
      Refuse(kBagFullUnequipMessage);
      return 1;
    }
    ItemBag[b] = worn;
    worn = {};
  } else if (k == kOwnAbilityKind) {
    Refuse(kOwnAbilityMessage);
    return 1;
  } else {
    const int i = StockSlotFor(worn.id);
    if (i < 0) return 1;
    ItemStack& stock = AbilityStock[i];
    stock.id = worn.id;
    // An unlimited stock count becomes 1 instead of wrapping to 0.
    stock.count = stock.count == kStockUnlimited ? 1 : static_cast<uint16_t>(stock.count + 1);
    worn = {};
  }
  RecalcPartyStats();
  return 0;
}

void GameData::RecalcPartyStats() {
  bool special_worn = false;
  // The special-worn scan covers every member, present or not, before absent members are skipped.
  for (int m = 0; m < kMemberCount; ++m) {
    for (int s = 0; s < kUsedEquipSlots; ++s) {
      const int id = Equipment[m][s].id;
      if (std::find(std::begin(kSpecialItems), std::end(kSpecialItems), id) != std::end(kSpecialItems)) {
        special_worn = true;
      }
    }
    PartyMember& p = Members[m];
    if (p[kMemberPresent] == 0) continue;
    p[kMemberMaxHp] = p[kMemberBaseMaxHp];
    p[kMemberMaxPp] = p[kMemberBaseMaxPp];
    for (int s = 0; s < 4; ++s) p[kMemberAttack + s] = p[kMemberBaseAttack + s];
    for (int s = 0; s < kUsedEquipSlots; ++s) {
      const int id = Equipment[m][s].id;
      if (id == 0) continue;
      const auto& v = Item(id).values;
      AddSaturated(p[kMemberMaxHp], v[kItemMaxHpBonus]);
      AddSaturated(p[kMemberMaxPp], v[kItemMaxPpBonus]);
      for (int t = 0; t < 4; ++t) AddSaturated(p[kMemberAttack + t], v[kItemAttackBonus + t]);
    }
    // HP and PP are lowered to the new maxima but never raised.
    p[kMemberHp] = std::min(p[kMemberHp], p[kMemberMaxHp]);
    p[kMemberPp] = std::min(p[kMemberPp], p[kMemberMaxPp]);
  }
  if (special_worn) {
    Scalars[kScalarFlagWord] |= kFlagWordSpecialWorn;
  } else {
    Scalars[kScalarFlagWord] &= ~kFlagWordSpecialWorn;
  }
}

// Fills the first empty slot among 0-9, and does nothing when all are taken. It does not call
// RecalcPartyStats.
void GameData::EquipStarting(int member, int item) {
  if (!IsMember(member) || item <= 0 || item >= kItemCount) return;
  for (int s = 0; s < kStartingEquipSlots; ++s) {
    ItemStack& stack = Equipment[member][s];
    if (stack.id != 0) continue;
    // Kinds of 301 and above are abilities and carry kAbilityCount; other items carry their
    // database uses.
    const bool ability = ItemKind(item) > kFirstAbilityKind - 1;
    stack = {static_cast<uint16_t>(item),
             ability ? kAbilityCount : static_cast<uint16_t>(Item(item).values[kItemUses])};
    return;
  }
}

// Advances scalar 8 modulo 4 and stops at the first id held by a present member. Ids matter here,
// not positions in Members. Example: leader 1, with ids 0 and 3 present: 2 has no member, then 3
// does, so scalar 8 becomes 3. After four misses scalar 8 is back at its starting value.
bool GameData::NextLeader() {
  for (int tries = 0; tries < kMemberCount; ++tries) {
    Scalars[kScalarLeader] = (Scalars[kScalarLeader] + 1) % kMemberCount;
    for (const PartyMember& p : Members) {
      if (p[kMemberPresent] != 0 && static_cast<uint32_t>(p[kMemberId]) == Scalars[kScalarLeader]) {
        Scalars[kScalarLeaderGraphic] = static_cast<uint32_t>(p[kMemberFieldGraphic]);
        return true;
      }
    }
  }
  return false;
}

int GameData::FirstEmptyBagSlot() const {
  for (int b = 0; b < kUsedBagSlots; ++b) {
    if (ItemBag[b].id == 0) return b;
  }
  return -1;
}

// A stack already holding the id is preferred, even at count 0, so one ability never splits over
// two stacks.
int GameData::StockSlotFor(int id) const {
  for (int i = 0; i < kStackCount; ++i) {
    if (AbilityStock[i].id == id) return i;
  }
  for (int i = 0; i < kStackCount; ++i) {
    if (AbilityStock[i].id == 0) return i;
  }
  return -1;
}

}  // namespace game
