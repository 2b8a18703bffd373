#pragma once
// The ship design screen: the stored copy's raw bytes on rows 1-6, the working copy's values on rows 7-17
// and the key help box on rows 18-25. Drawn in four sections that record editing also calls one by one.
#include <cstdint>
#include <string>

#include "edqsr/game_tables.h"
#include "edqsr/ships/ship_design.h"
#include "platform/text_screen.h"

// Clears the screen and draws every section, or the name section only for a design without a name end
// (false then).
bool DrawShipDesignScreen(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n);
// Over a screen as DrawShipDesignScreen drew it whole and nothing touched since: the same screen for these
// copies, with the rows above the help box drawn again and the help box left as it is. False where that
// cannot be (the design has no name end, or its values reached the box): the caller draws the screen whole.
bool RedrawShipDesignValues(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n);

// Rows 1-7: raw view of the stored copy, name line, hull line with the design number n.
void DrawNameSection(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n);
// Rows 8-13: armour, shield, jammer, drive, computer, maneuver.
void DrawComponentSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design);
// Rows 14-17 (weapons, columns 1-41) and 14-16 (specials, columns 45-80).
void DrawWeaponSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design);
// The separator in column 47 on rows 7-13, picture, colour/size/variant and hits lines, the help box.
void DrawPictureSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design);
