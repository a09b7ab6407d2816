// The bag and the ability stock: sorting, buying, selling, adding, used-up items and the
// ownership flags.
#include <algorithm>
#include <climits>
#include <utility>

#include "game/data/game_data.h"
#include "game/data/game_flags.h"
#include "game/data/sound_rows.h"

namespace game {
namespace {

// Keeps the bag and the ability stock. SortBag compacts bag slots 0-63 and orders them by kind.
// BuyItem charges money and places the item: ordinary kinds go into a free bag slot, ability kinds
// go through AddItem into the stock. SellPrice and SellBagItem pay back part of the price.
// RemoveUsedUpItems empties stacks at zero uses, and UpdateOwnershipFlags sets story flags for
// held items. Each refusal goes through Refuse (sound, then pop-up), and money is written back
// clamped to the uint32 scalar's range.
constexpr char kBagFullMessage[] = "アイテムが＿いっぱいですよ。";
constexpr char kJustLookingMessage[] = "みるだけなら＿タダですからね。";
constexpr char kWrongDigitsMessage[] = "おきゃくさま、ケタを＿まちがえてますよ。";
constexpr char kNotEnoughMessage[] = "それでは＿たりないようですよ。";

constexpr int64_t kJustLookingPrice = 1000000, kJustLookingMoney = 800000;
constexpr int64_t kWrongDigitsPrice = 100000, kWrongDigitsMoney = 80000;

constexpr int kUsedUpKindLimit = 50;  // items below this kind vanish at 0 uses
// A kind that also vanishes at zero uses, though it is above the limit.
constexpr int kUsedUpExtraKind = 112;

// Items whose ownership sets a story flag.
struct OwnershipFlag {
  int item, flag;
};
constexpr OwnershipFlag kOwnershipFlags[] = {{32, 10}, {33, 11}, {36, 12}};

void Refuse(const char* message) {
  PlayGameSound(kSoundRefused);
  ShowGamePopup(message);
}

}  // namespace

// The first pass fills each empty used slot with the next non-empty stack after it, so filled
// stacks form an unbroken run from slot 0. The second pass is a selection sort by item kind over
// that run; it stops at the first empty id, so empty stacks are never moved forward. Equal kinds
// keep no guaranteed order.
void GameData::SortBag() {
  for (int i = 0; i < kUsedBagSlots - 1; ++i) {
    if (ItemBag[i].id != 0) continue;
    for (int j = i + 1; j < kUsedBagSlots; ++j) {
      if (ItemBag[j].id != 0) {
        std::swap(ItemBag[i], ItemBag[j]);
        break;
      }
    }
  }
  for (int i = 0; i < kUsedBagSlots - 1; ++i) {
    int m = i;
    for (int j = i; j < kUsedBagSlots && ItemBag[j].id != 0; ++j) {
      if (ItemKind(ItemBag[j].id) < ItemKind(ItemBag[m].id)) m = j;
    }
    if (m != i) std::swap(ItemBag[i], ItemBag[m]);
  }
}

int GameData::BuyItem(int n) {
  // Ids outside 1 to kItemCount-1 are refused silently, with no sound or pop-up.
  if (n <= 0 || n >= kItemCount) return 1;
  const auto& v = Items[n].values;
  const int64_t price = v[kItemPrice];
  const int64_t money = Scalars[kScalarMoney];
  if (price > money) {
    // Thresholds are checked from the largest down. A price of 150000 with 50000 held fails the
    // first test (price below 1000000) and gets the wrong-digits message; with 90000 held it gets
    // the not-enough message instead.
    if (price >= kJustLookingPrice && money < kJustLookingMoney) {
      Refuse(kJustLookingMessage);
    } else if (price >= kWrongDigitsPrice && money < kWrongDigitsMoney) {
      Refuse(kWrongDigitsMessage);
    } else {
      Refuse(kNotEnoughMessage);
    }
    return 1;
  }
  // Ordinary kinds take a fresh bag slot carrying the database uses. Ability kinds are counted
  // into the stock, joining an existing stack of the same id.
  if (v[kItemKind] < kFirstAbilityKind) {
    const int b = FirstEmptyBagSlot();
    if (b < 0) {
      Refuse(kBagFullMessage);
      return 1;
    }
    ItemBag[b] = {static_cast<uint16_t>(n), static_cast<uint16_t>(v[kItemUses])};
  } else if (AddItem(n) != 0) {
    Refuse(kBagFullMessage);
    return 1;
  }
  // Money is taken only after the item is placed, so a refusal leaves it untouched.
  Scalars[kScalarMoney] = static_cast<uint32_t>(std::clamp<int64_t>(money - price, 0, UINT32_MAX));
  PlayGameSound(kSoundPaid);
  return 0;
}

// Levelled items pay half the price. Others pay three quarters, scaled by uses left over uses on
// file. Example: price 200, 10 uses on file and 4 left gives 200*3/4 = 150, then 150*4/10 = 60.
int64_t GameData::SellPrice(int b) const {
  if (b < 0 || b >= kStackCount) return -1;
  const auto& v = Item(ItemBag[b].id).values;
  const int64_t p = v[kItemPrice];
  if (v[kItemUses] == kUsesLevelled) return p >> 1;
  if (v[kItemUses] == 0) return -1;  // nothing to divide by: not for sale
  const int64_t uses = static_cast<int16_t>(ItemBag[b].count);
  return (p * 3) / 4 * uses / v[kItemUses];
}

void GameData::SellBagItem(int b) {
  if (b < 0 || b >= kStackCount || ItemBag[b].id == 0) return;
  // Items with no uses on file are skipped here, so SellPrice's -1 is never added to the money.
  if (Item(ItemBag[b].id).values[kItemUses] == 0) return;
  const int64_t money = static_cast<int64_t>(Scalars[kScalarMoney]) + SellPrice(b);
  Scalars[kScalarMoney] = static_cast<uint32_t>(std::clamp<int64_t>(money, 0, UINT32_MAX));
  ItemBag[b] = {0, 0};
  PlayGameSound(kSoundPaid);
}

// An existing stack of the id gains one. Otherwise the first empty stack takes the id with a count
// of 1.
int GameData::AddItem(int n) {
  if (n <= 0 || n >= kItemCount) return 1;
  for (ItemStack& s : AbilityStock) {
    if (s.id == n) {
      s.count = static_cast<uint16_t>(s.count + 1);
      // A count of 65535 wraps to 0 and becomes 1, so the stack never reads as used up.
      if (s.count == 0) s.count = 1;
      return 0;
    }
  }
  for (ItemStack& s : AbilityStock) {
    if (s.id == 0) {
      s = {static_cast<uint16_t>(n), 1};
      return 0;
    }
  }
  return 1;
}

// Only bag slots 0-63 and every equipment slot are swept; the stock is not. Clearing the id
// empties the stack, and its count is already 0.
void GameData::RemoveUsedUpItems() {
  auto remove = [this](ItemStack& s) {
    const int kind = ItemKind(s.id);
    if ((kind < kUsedUpKindLimit || kind == kUsedUpExtraKind) && s.count == 0) s.id = 0;
  };
  for (int b = 0; b < kUsedBagSlots; ++b) remove(ItemBag[b]);
  for (auto& member : Equipment) {
    for (ItemStack& s : member) remove(s);
  }
}

// Flags are only ever set here, never cleared, so a flag stays set after its item is sold. The
// whole bag, the stock and every member's equipment are searched.
void GameData::UpdateOwnershipFlags() {
  for (const OwnershipFlag& o : kOwnershipFlags) {
    auto holds = [&](const ItemStack& s) { return s.id == o.item; };
    bool owned = std::any_of(ItemBag.begin(), ItemBag.end(), holds) ||
                 std::any_of(AbilityStock.begin(), AbilityStock.end(), holds);
    for (const auto& member : Equipment) owned = owned || std::any_of(member.begin(), member.end(), holds);
    if (owned) TheGameFlags.SetGameFlag(o.flag, 1);
  }
}

}  // namespace game
