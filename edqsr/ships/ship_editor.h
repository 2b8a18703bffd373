#pragma once
#include "edqsr/editor.h"
#include "edqsr/ships/ship_design.h"

// The ship design editor: browses designs 1-6, writes browsing changes at once. Returns on Esc.
void RunShipDesignEditor(Editor& ed);

// Record editing of design n over the screen already drawn: changes the working copy only. True when it
// ended with Enter (the caller writes), false with Esc.
bool EditDesignRecord(Editor& ed, DesignCopies& copies, int n);

// Items 1-17 of record editing: armour, shield, jammer, drive, computer, maneuver, weapon types 1-4,
// weapon counts 1-4, specials 1-3.
enum class ItemOp { kStepDown, kStepUp, kSet };
// Steps within the item's range (a value outside it moves one step towards it, never away) or sets the
// given value without a range test. Changes the working copy only.
void ApplyItemChange(ShipDesign& working, int item, ItemOp op, int value = 0);
