#pragma once
// The pop-up list of numbered names.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "samp04/list_window.h"

// The name tables the list draws its entries from (owned by the caller).
struct PickListNames {
  // Kinds 1-7: weapons, armours, shields, jammers, drives, computers, specials (index = entry number).
  std::array<const std::vector<std::string>*, 7> tables{};
  const std::vector<std::string>* specialTexts = nullptr;  // kind 7 preview line
  const std::vector<std::string>* techNames = nullptr;     // 1-187
  const std::vector<int16_t>* techIndex = nullptr;         // 1-300
};

inline constexpr int kPickWeapons = 1, kPickArmours = 2, kPickShields = 3, kPickJammers = 4, kPickDrives = 5,
                     kPickComputers = 6, kPickSpecials = 7, kPickClasses = 8, kPickTechFirst = 9;

// Shows the list over the window's geometry (frameStyle, left, width, top, height, itemCount, currentItem)
// until Enter or Esc; sets chosenItem (Enter only), accepted and currentItem; clears the screen on leaving.
// The window's left may be corrected so the scroll bar stays on the screen.
void PickList(Console& console, const PickListNames& names, int kind, int origin, ListWindow& window);
