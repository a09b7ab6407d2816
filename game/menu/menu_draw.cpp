// Drawing the menu: the main page with the party, a member's page, the hand cursor of
// each state, the header boxes with the title and help line, and the shake that answers a
// refusal.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "game/data/game_data.h"
#include "game/data/sound_rows.h"
#include "game/frame/frame_loop.h"
#include "game/frame/play_timer.h"
#include "game/input/key_cast.h"
#include "game/menu/field_menu.h"
#include "game/menu/menu_draw_parts.h"
#include "game/text/bitmap_font.h"
#include "game/text/hand_cursor.h"
#include "game/text/item_info_panel.h"
#include "game/text/window_frame.h"
#include "vexal/graphics/drawing/draw_calls.h"

namespace game {

namespace {

// Blend mode numbers for vexal::SetBlendModeParam. DrawMenuShake switches to kBlendAlpha for its
// two shifted copies and back to kBlendOff so that later drawing is not blended.
constexpr int kBlendOff = 0, kBlendAlpha = 1;
// The blend parameter given with kBlendAlpha while the shifted copies of the screen are drawn.
constexpr int kShakeAlpha = 128;

// Main page.
constexpr int kNameX = 56, kNameAbove = 10;
constexpr int kStatusTextX = 112;
constexpr int kValueLabelX = 84, kValueX = 100, kHpBelow = 2, kPpBelow = 14;
constexpr int kCommandX1 = 216, kCommandY1 = 1, kCommandX2 = 280, kCommandY2 = 140;
constexpr int kCommandTextX = 232, kCommandTextY = 12, kCommandRowHeight = 16;
constexpr int kCountersX = 210;
constexpr int kMoneyY = 148, kIdY = 164, kStepLabelY = 178, kStepY = 190, kTimeY = 204;
constexpr int kIdLabelX = 214;
constexpr int kIdCardX = 231, kIdCardStep = 6;  // piece i at 231 + 6 i
// Money and steps are clamped to seven nines and drawn in seven digit cells, so a value of
// 12345678 shows as 9999999.
constexpr int kMoneyDigits = 7, kMoneyMax = 9999999, kStepMax = 9999999;
constexpr int kHoursDigits = 4, kHoursMax = 9999;
constexpr int kHpDigits = 5, kHpMax = 99999, kPpDigits = 4, kPpMax = 9999;

// Member page.
constexpr int kMemberPagePictureX = 56, kMemberPagePictureY = 28;
constexpr int kMemberTextX = 80, kMemberLabelX = 136, kEspLabelX = 200, kEspX = 224, kMemberNameY = 32;
constexpr int kMemberHpY = 48, kMemberPpY = 64, kMemberValueX = 104;
constexpr int kStatX = 56, kStatColumn = 112, kStatValueX = 56, kStatY = 84;
constexpr int kStatDigits = 4, kStatMax = 9999, kEspDigits = 2, kEspMax = 99;
// Slots fill a column of kSlotRows rows before moving right: slot 7 lands at x = 46 + 116 * 1 =
// 162, y = 124 + kListRowHeight * 1.
constexpr int kSlotX = 46, kSlotColumn = 116, kSlotY = 124, kSlotRows = 6;
// An item name on the member page is cut to 10 glyphs so it fits its column.
constexpr int kSlotNameGlyphs = 10, kSlotCountMax = 9999;

// Entry b is shown when the member's status flag b is set; only the first five flags have a text.
constexpr std::string_view kStatusTexts[] = {"きぜつ_", "びょうき_", "マヒ_", "もうどく_", "くらやみ_"};

// A zero-terminated Shift-JIS field as a view.
template <size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
  // strnlen is bounded by N, so a field that fills the array with no terminator yields all N bytes
  // and never reads past it.
  return std::string_view(field.data(), strnlen(field.data(), N));
}

// Member ids from saves index the 4-entry name tables only when 0-3.
int MemberIdOf(int m) {
  const int id = TheGameData().Members[m][kMemberId];
  // Callers test for -1 and skip the name and label, so a member id of 7 draws no name instead of
  // indexing past the tables.
  return id >= 0 && id < kMemberCount ? id : -1;
}

// The main page and the hand cursor both use this, so the hand lines up with the name rows.
int MemberRowY(int k) { return kMemberRowTopY + kMemberRowHeight * k; }

void SlotPosition(int slot, int* x, int* y) {
  *x = kSlotX + kSlotColumn * (slot / kSlotRows);
  *y = kSlotY + kListRowHeight * (slot % kSlotRows);
}

// The item under the cursor of a state that describes on button 7 (0 for an empty
// entry), or -1 for a state that does not.
int DescribedItem(const FieldMenu& f) {
  const GameData& g = TheGameData();
  // member_cursor is clamped so that slot_cursor[m] and Equipment[m] stay in range even when the
  // cursor holds a stray value.
  const int m = std::clamp<int>(f.member_cursor, 0, kMemberCount - 1);
  // Each cursor is range-checked; one outside its list counts as an empty entry (0) and never
  // reads outside the array.
  const auto in = [](int i, int count) { return i >= 0 && i < count; };
  switch (f.state) {
    case kMenuStateSlots: return in(f.slot_cursor[m], kUsedEquipSlots) ? g.Equipment[m][f.slot_cursor[m]].id : 0;
    case kMenuStateBag:
    case kMenuStateEquipFromBag: return in(f.bag_cursor, kUsedBagSlots) ? g.ItemBag[f.bag_cursor].id : 0;
    case kMenuStateEspFromStock: return in(f.stock_cursor, kStackCount) ? g.AbilityStock[f.stock_cursor].id : 0;
    // The buy list describes the shop's own goods, not the bag.
    case kMenuStateBuy: return in(f.goods_cursor, kGoodsCount) ? f.goods[f.goods_cursor] : 0;
    case kMenuStateSell: return in(f.sell_cursor, kUsedBagSlots) ? g.ItemBag[f.sell_cursor].id : 0;
    // DrawMenuCursor draws no info panel for -1.
    default: return -1;
  }
}

}  // namespace

// Only page picks what is drawn; an unknown page draws nothing.
void FieldMenu::DrawMenuPages() {
  switch (page) {
    case kMenuPageMain: DrawMainPage(); break;
    case kMenuPageMember: DrawMemberPage(); break;
    case kMenuPageBag: DrawBagPage(); break;
    case kMenuPageStock: DrawStockPage(); break;
    case kMenuPageMaterials: DrawMaterialsPage(); break;
    case kMenuPageJump: DrawJumpPage(); break;
    case kMenuPageSaveLoad: DrawSaveLoadPage(); break;
    case kMenuPageShop: DrawShopPage(); break;
    case kMenuPageConcoction: DrawConcoctionPage(); break;
    case kMenuPageItemTarget: DrawItemTargetPage(); break;
    default: break;
  }
}

void FieldMenu::DrawMainPage() {
  const GameData& g = TheGameData();
  TheWindowFrame.DrawFrameBox(kPageX1, kPageY1, kPageX2, kPageY2, kStyleQuiet);
  for (int k = 0; k < kMemberCount; ++k) {
    const PartyMember& p = g.Members[k];
    // Rows are placed by party index k, so an absent member leaves a blank gap instead of moving
    // the rows below it up.
    if (p[kMemberPresent] == 0) continue;
    const int y = MemberRowY(k);
    const int id = MemberIdOf(k);
    if (id >= 0) TheBitmapFont.DrawSjisText(kNameX, y - kNameAbove, FieldText(g.MemberNames[id]));
    std::string status;
    // Set flags are joined in table order: with flags 1 and 3 set, the line holds entry 1's text
    // followed by entry 3's.
    for (size_t b = 0; b < std::size(kStatusTexts); ++b) {
      if (g.Status[k][b] != 0) status += kStatusTexts[b];
    }
    // It is drawn even when empty, which draws nothing.
    TheBitmapFont.DrawSjisText(kStatusTextX, y - kNameAbove, status);
    DrawMemberPicture(kMemberPictureX, y, k, frame_counter + k);
    TheBitmapFont.DrawSjisText(kValueLabelX, y + kHpBelow, "HP");
    DrawValuePair(kValueX, y + kHpBelow, p[kMemberHp], p[kMemberMaxHp], kHpDigits, kHpMax);
    TheBitmapFont.DrawSjisText(kValueLabelX, y + kPpBelow, "PP");
    DrawValuePair(kValueX, y + kPpBelow, p[kMemberPp], p[kMemberMaxPp], kPpDigits, kPpMax);
  }

  // The command box is highlit only while the main state takes input; it dims once a sub-state is
  // entered.
  TheWindowFrame.DrawFrameBox(kCommandX1, kCommandY1, kCommandX2, kCommandY2,
                              state == kMenuStateMain ? kStyleHighlit : kStyleQuiet);
  // Holding the page-down button swaps the last command from save to load. The hand moves
  // kCommandRowHeight per row over these lines.
  TheBitmapFont.DrawSjisText(kCommandTextX, kCommandTextY,
                             KeyInput.IsButtonDown(kMenuPageDown)
                                 ? "のうりょく\nアイテム\nそうび\nESP\nざいりょう\nたいれつ\nJUMP\nロード"
                                 : "のうりょく\nアイテム\nそうび\nESP\nざいりょう\nたいれつ\nJUMP\nセーブ");

  // The clamp happens on the unsigned value before the int cast, so a large count shows as the
  // maximum and never turns negative.
  TheBitmapFont.DrawNumber(kCountersX, kMoneyY,
                           static_cast<int>(std::min<uint32_t>(g.Scalars[kScalarMoney], kMoneyMax)), kMoneyDigits,
                           kMoneyMax, 0, 0);
  // The unit letter sits right after the seven digit cells.
  TheBitmapFont.DrawSjisText(kCountersX + kGlyphCellSize * kMoneyDigits, kMoneyY, "R");
  TheBitmapFont.DrawSjisText(kIdLabelX, kIdY, "ID");
  // Each ID card piece appears only once event bit i is set, so the card fills in piece by piece.
  for (int i = 0; i < static_cast<int>(id_card.size()); ++i) {
    if (g.TestEventBit(i) != 0) vexal::DrawGraph(kIdCardX + kIdCardStep * i, kIdY, id_card[i], 1);
  }
  TheBitmapFont.DrawSjisText(kCountersX, kStepLabelY, "STEP");
  // Steps reuse the money width of seven digits.
  TheBitmapFont.DrawNumber(kCountersX, kStepY,
                           static_cast<int>(std::min<uint32_t>(g.Scalars[kScalarStepCount], kStepMax)), kMoneyDigits,
                           kStepMax, 0, 0);
  // Part 0 of the play time is taken as hours and capped at 9999 for the four cells.
  const int hours = static_cast<int>(std::min<uint32_t>(ThePlayTimer.GetPlayTimePart(0), kHoursMax));
  TheBitmapFont.DrawNumber(kCountersX, kTimeY, hours, kHoursDigits, kHoursMax, 0, 0);
  TheBitmapFont.DrawSjisText(kCountersX + kGlyphCellSize * kHoursDigits, kTimeY, ":");
  // Part 1 goes after the colon, at digit cell 5, in two digits with a maximum of 59.
  TheBitmapFont.DrawNumber(kCountersX + kGlyphCellSize * (kHoursDigits + 1), kTimeY,
                           static_cast<int>(ThePlayTimer.GetPlayTimePart(1)), 2, 59, 0, 1);
}

void FieldMenu::DrawMemberPage() {
  const GameData& g = TheGameData();
  // The clamp keeps Members[m] in range for any cursor value.
  const int m = std::clamp<int>(member_cursor, 0, kMemberCount - 1);
  const PartyMember& p = g.Members[m];
  TheWindowFrame.DrawFrameBox(kPageX1, kPageY1, kPageX2, kPageY2, kStyleQuiet);
  DrawMemberPicture(kMemberPagePictureX, kMemberPagePictureY, m, frame_counter + m);
  const int id = MemberIdOf(m);
  // The name and label need a valid id; ESP, HP, PP and stats are drawn regardless.
  if (id >= 0) {
    TheBitmapFont.DrawSjisText(kMemberTextX, kMemberNameY, FieldText(g.MemberNames[id]));
    TheBitmapFont.DrawSjisText(kMemberLabelX, kMemberNameY, FieldText(g.MemberLabels[id]));
  }
  TheBitmapFont.DrawSjisText(kEspLabelX, kMemberNameY, "ESP");
  TheBitmapFont.DrawNumber(kEspX, kMemberNameY, p[kMemberEspLevel], kEspDigits, kEspMax, 0, 0);
  TheBitmapFont.DrawSjisText(kMemberTextX, kMemberHpY, "HP");
  DrawValuePair(kMemberValueX, kMemberHpY, p[kMemberHp], p[kMemberMaxHp], kHpDigits, kHpMax);
  TheBitmapFont.DrawSjisText(kMemberTextX, kMemberPpY, "PP");
  DrawValuePair(kMemberValueX, kMemberPpY, p[kMemberPp], p[kMemberMaxPp], kPpDigits, kPpMax);
  // Four stats fill a 2 x 2 grid. Stat i reads member field kMemberAttack + i next to
  // StatNames[i], so those fields must run in the same order: i = 3 gives x = 168, y = 84 +
  // kListRowHeight.
  for (int i = 0; i < 4; ++i) {
    const int x = kStatX + kStatColumn * (i % 2), y = kStatY + kListRowHeight * (i / 2);
    TheBitmapFont.DrawSjisText(x, y, FieldText(g.StatNames[i]));
    TheBitmapFont.DrawNumber(x + kStatValueX, y, p[kMemberAttack + i], kStatDigits, kStatMax, 0, 0);
  }
  for (int s = 0; s < kUsedEquipSlots; ++s) {
    const ItemStack& stack = g.Equipment[m][s];
    // Empty slots (id 0) leave their cell blank.
    if (stack.id == 0) continue;
    int x = 0, y = 0;
    SlotPosition(s, &x, &y);
    // In the slot state, items usable in the field are tinted green. The tint is reset right after
    // the name so the count and later text stay white.
    SetTextTint(state == kMenuStateSlots && HasFieldUse(stack.id) ? TextTint::kGreen : TextTint::kWhite);
    DrawItemName(x, y, stack.id, kSlotNameGlyphs);
    SetTextTint(TextTint::kWhite);
    // A worn ability's count is a marker, not a number.
    if (stack.count != kAbilityCount) DrawStackCount(x + kListCountX, y, stack.count, kSlotCountMax);
  }
}

// The item info panel, if any, is drawn before the hand, so the hand lies on top of it.
void FieldMenu::DrawMenuCursor() {
  // The step just run decided whether button 7 shows a description this frame.
  if (const int item = DescribedItem(*this); description_shown && item >= 0) DrawItemInfo(item);
  HandCursor& hand = TheHandCursor;
  int x = 0, y = 0;
  const auto at_member = [&](int m, int still) { hand.DrawHandCursor(kNameX, MemberRowY(m) - kNameAbove, still, 0); };
  // A first pick is drawn with the arguments 1, 1, unlike the moving hand's 0, 0, so both show
  // together.
  const auto mark = [&](int px, int py) { hand.DrawHandCursor(px, py, 1, 1); };
  switch (state) {
    case kMenuStateMain:
      // The hand steps down one command row per value of main_cursor.
      hand.DrawHandCursor(kCommandTextX, kCommandTextY + kCommandRowHeight * main_cursor, 0, 0);
      break;
    case kMenuStateSlotsMember:
    case kMenuStateEquipMember:
    case kMenuStateEspMember:
    case kMenuStatePartyOrder:
      // Only party order marks a first pick among the member states; a value out of range draws no
      // mark.
      if (state == kMenuStatePartyOrder && first_pick >= 0 && first_pick < kMemberCount)
        mark(kNameX, MemberRowY(first_pick) - kNameAbove);
      at_member(std::clamp<int>(member_cursor, 0, kMemberCount - 1), 0);
      break;
    case kMenuStateSlots:
    case kMenuStateEquipSlots:
    case kMenuStateEspSlots:
      // Only the plain slot state marks a first pick; the equip and ESP slot states show just the
      // moving hand.
      if (state == kMenuStateSlots && first_pick >= 0 && first_pick < kUsedEquipSlots) {
        SlotPosition(first_pick, &x, &y);
        mark(x, y);
      }
      // Both the member cursor and that member's slot cursor are clamped, so the hand always lands
      // inside the slot grid.
      SlotPosition(
          std::clamp<int>(slot_cursor[std::clamp<int>(member_cursor, 0, kMemberCount - 1)], 0, kUsedEquipSlots - 1), &x,
          &y);
      hand.DrawHandCursor(x, y, 0, 0);
      break;
    case kMenuStateBag:
    case kMenuStateEquipFromBag:
    case kMenuStateEspFromStock:
    case kMenuStateSell: {
      // Each list state has its own cursor and scroll; the bag and equip-from-bag states share
      // bag_cursor and bag_scroll.
      const int cursor = state == kMenuStateEspFromStock ? stock_cursor
                         : state == kMenuStateSell       ? sell_cursor
                                                         : bag_cursor;
      const int scroll = state == kMenuStateEspFromStock ? stock_scroll
                         : state == kMenuStateSell       ? sell_scroll
                                                         : bag_scroll;
      // ListEntryPosition fails for an entry scrolled off the page, so neither hand is drawn
      // there. Equip-from-bag never marks a first pick.
      if (state != kMenuStateEquipFromBag && first_pick >= 0 && ListEntryPosition(first_pick, scroll, &x, &y))
        mark(x, y);
      if (ListEntryPosition(cursor, scroll, &x, &y)) hand.DrawHandCursor(x, y, 0, 0);
      break;
    }
    case kMenuStateMaterials:
    case kMenuStateAllMaterials:
      MaterialPosition(material_cursor, &x, &y);
      // The hand is lowered by kMaterialTextBelow from the material's position.
      hand.DrawHandCursor(x, y + kMaterialTextBelow, 0, 0);
      break;
    case kMenuStateBagCommand:
      // sub_command is clamped to 0-2, giving three positions kSubCommandStep apart.
      hand.DrawHandCursor(kSubCommandX + kSubCommandStep * std::clamp<int>(sub_command, 0, 2), kSubCommandY, 0, 0);
      break;
    case kMenuStateItemTarget:
      for (int k = 0; k < kMemberCount; ++k) {
        // With no target chosen (target < 0), every present member gets a hand with the third
        // argument 1; otherwise only the target row gets one, with 0.
        if ((target < 0 && TheGameData().Members[k][kMemberPresent] != 0) || k == target) {
          hand.DrawHandCursor(kTargetPictureX, MemberRowY(k) + kTargetHandBelow, target < 0 ? 1 : 0, 0);
        }
      }
      break;
    default:
      // The list screens point at their own rows.
      break;
  }
}

// The title box sits at the top of the screen and the help box at the bottom; each line is clipped
// to its glyph limit so it stays inside its box.
void FieldMenu::DrawMenuHeader() {
  TheWindowFrame.DrawFrameBox(38, 0, 104, 22, 0);
  DrawCodesClipped(48, 8, title_line, kMenuTitleGlyphs);
  TheWindowFrame.DrawFrameBox(37, 216, 283, 239, 0);
  DrawCodesClipped(45, 224, help_line, kMenuHelpGlyphs);
}

void FieldMenu::DrawMenuShake() {
  if (shake <= 0) return;
  // The refusal sound plays only while shake is at least kShakeFrames, so a countdown that starts
  // at that value plays it once.
  if (shake >= kShakeFrames) PlayGameSound(kSoundRefused);
  // Without a screen copy graph, the countdown still runs but nothing is drawn.
  if (ScreenCopyGraph > 0) {
    vexal::CopyScreenToGraph(0, 0, kGameScreenWidth, kGameScreenHeight, ScreenCopyGraph, 1);
    vexal::SetBlendModeParam(kBlendAlpha, kShakeAlpha);
    // Two blended copies sit shake pixels to the right and to the left: with shake 4 they are at x
    // = 4 and x = -4, and one frame later at 3 and -3.
    vexal::DrawGraph(shake, 0, ScreenCopyGraph, 0);
    vexal::DrawGraph(-shake, 0, ScreenCopyGraph, 0);
    // Blending is turned off again so later drawing is not affected.
    vexal::SetBlendModeParam(kBlendOff, 0);
  }
  // The countdown runs every frame until shake reaches 0.
  --shake;
}

}  // namespace game
