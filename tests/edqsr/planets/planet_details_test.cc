/*
 * Checks how the panel for the current planet is drawn, by reading characters and colours from the
 * last screen of a scripted run. The usual course is to set fields in a fixture, choose the
 * planet, call Run and compare rows; positions count from 1, and widths are in characters, not
 * bytes. The panel shows the planet's present record, while the raw view and the byte mask show
 * the copy kept from loading. Tests of those two views therefore fill both records, or only the
 * loaded one where it has to differ.
 */
#include "edqsr/planets/planet_details.h"

#include <gtest/gtest.h>

#include "edqsr/planets/planet_fixture.h"
#include "platform/key_codes.h"

namespace {

// Cuts a longer text as well as filling a shorter one. It counts bytes, so it suits plain ASCII
// text such as the table names and the help lines.
std::string Padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

void ExpectPair(TextScreen& s, int row, int col, int fg, int bg) {
  EXPECT_EQ(s.At(row, col).fg, fg) << row << "," << col;
  EXPECT_EQ(s.At(row, col).bg, bg) << row << "," << col;
}

TEST(PlanetPanel, FirstRowAfterLoadingAHundredAndEightRecords) {
  PlanetFixture fx(108);
  SetPlanetName(fx.Planet(5), "Terra");
  fx.ed.planetList.currentItem = 5;
  EXPECT_FALSE(fx.Run({}));
  // The number in braces is one past the last record: 108 records of 184 bytes are 19,872 bytes,
  // so the next position, counted from 1, is 19,873.
  EXPECT_EQ(fx.Row(1, 1, 32), "[  5/  0] { 19,873} Terra       ");
}

TEST(PlanetPanel, OwnerLineAndItsColours) {
  struct Case {
    int owner;
    std::string line;
    int fg;
  };
  // The braces hold the owner as 16-bit hexadecimal: 300 is 12C and -1 is FFFF, while the decimal
  // form of -1 carries its sign behind the digit. Owner 0 and no owner have colours of their own;
  // 5 and 300 share one.
  for (const Case& c : {Case{0, "Owner=[     0 ]{0   }", 9}, Case{-1, "Owner=[     1-]{FFFF}", 8},
                        Case{5, "Owner=[     5 ]{5   }", 14}, Case{300, "Owner=[   300 ]{12C }", 14}}) {
    PlanetFixture fx(7);  // planet 7 is the last name on the page, written just before the panel
    // The panel has to take its colour from planet 7, not from the owner of the planet listed
    // before it.
    SetPlanetField(fx.Planet(6), pf::kOwner, 5);
    SetPlanetField(fx.Planet(7), pf::kOwner, c.owner);
    fx.ed.planetList.currentItem = 7;
    EXPECT_FALSE(fx.Run({}));
    EXPECT_EQ(fx.Row(1, 34, 21), c.line);
    // Columns 34 and 54 are the two ends of the 21-column text, so the colour is checked over its
    // full width.
    ExpectPair(fx.Screen(), 1, 34, c.fg, 0);
    ExpectPair(fx.Screen(), 1, 54, c.fg, 0);
  }
}

TEST(PlanetPanel, EveryValueInItsPlace) {
  PlanetFixture fx(3);
  const struct {
    Field field;
    int value;
  } values[] = {
      {pf::kMaxPop1, 100},      {pf::kMaxPop2, 200},     {pf::kMaxPop3, 300},     {pf::kActualPop, 1234},
      {pf::kShield, 500},       {pf::kMissileBases, 42}, {pf::kProduction, 1500}, {pf::kProduction2, -7},
      {pf::kFactories, 12345},  {pf::kStargate, 1},      {pf::kDunno1, 4660},     {pf::kDunno2, 5},
      {pf::kXpos, 123},         {pf::kYpos, -45},        {pf::kShipShare, 20},    {pf::kDefenseShare, 20},
      {pf::kIndustryShare, 20}, {pf::kPlanetShare, 20},  {pf::kScienceShare, 20}, {pf::kPlanetType, 3},
      {pf::kGrowth, 2},         {pf::kNotes, 4},
  };
  // Nearly all the values differ, so a number drawn in another field's place shows. The five
  // shares are alike, and their sum gives the 100% of the total line.
  for (auto v : values) fx.Set(1, v.field, v.value);
  EXPECT_FALSE(fx.Run({}));
  const GameTables& t = fx.ed.tables;

  EXPECT_EQ(fx.Row(15, 1, 22), "  Max Pops=100/200/300");
  EXPECT_EQ(fx.Row(15, 27, 30), "Type:[ 3] " + Padded(t.planetTypeNames[3], 20));
  EXPECT_EQ(fx.Row(16, 1, 18), "Actual Pop=  1,234");
  EXPECT_EQ(fx.Row(16, 25, 32), "Growth:[ 2] " + Padded(t.planetGrowthNames[2], 20));
  EXPECT_EQ(fx.Row(17, 1, 20), "╔══════════════════╗");
  EXPECT_EQ(fx.Row(17, 26, 31), "Notes:[ 4] " + Padded(t.planetNoteNames[4], 20));
  EXPECT_EQ(fx.Row(18, 1, 41), "║     Ship »  20%  ║        Shield=   500");
  EXPECT_EQ(fx.Row(19, 1, 41), "║  Defense »  20%  ║ Missile Bases=    42");
  EXPECT_EQ(fx.Row(20, 1, 52), "║ Industry »  20%  ║    Production=  1,500 (     -7)");
  EXPECT_EQ(fx.Row(21, 1, 42), "║   Planet »  20%  ║     Factories= 12,345");
  EXPECT_EQ(fx.Row(22, 1, 40), "║  Science »  20%  ║      Stargate=  Yes");
  // The brackets hold the first two characters of the value in hexadecimal, set to the left: 4660
  // is 1234 and shows 12, and 5 shows 5 and a blank.
  EXPECT_EQ(fx.Row(23, 1, 38), "║ ───────────────  ║ Dunno1= 4,660[12]");
  EXPECT_EQ(fx.Row(24, 1, 38), "║    TOTAL » 100%  ║ Dunno2=     5[5 ]");
  EXPECT_EQ(fx.Row(25, 1, 51), "╚══════════════════╝    Xpos=  123 «───» Ypos=  -45");

  TextScreen& s = fx.Screen();
  ExpectPair(s, 15, 1, 10, 1);
  ExpectPair(s, 15, 27, 10, 1);
  ExpectPair(s, 16, 25, 10, 1);
  // Column 56 is the last one of the notes name once it is filled to twenty characters, so the
  // colour has to reach the end of the filled text.
  ExpectPair(s, 17, 56, 10, 1);
  ExpectPair(s, 16, 1, 15, 1);
  ExpectPair(s, 23, 22, 10, 1);
  ExpectPair(s, 24, 38, 10, 1);
  ExpectPair(s, 25, 22, 15, 1);
  ExpectPair(s, 1, 1, 15, 1);
}

TEST(PlanetPanel, OddValues) {
  struct Case {
    Field field;
    int value;
    int row, col;
    std::string text;
  };
  // Only a stargate value of exactly 1 reads as Yes; 2 and -1 are No. Type 20, growth -1 and note
  // 11 have no name in their tables and show *unknown* instead. The number in brackets is still
  // the stored one.
  const Case cases[] = {
      {pf::kStargate, 0, 22, 22, "     Stargate=  No "},
      {pf::kStargate, 2, 22, 22, "     Stargate=  No "},
      {pf::kStargate, -1, 22, 22, "     Stargate=  No "},
      {pf::kShipShare, 500, 24, 3, "   TOTAL » 500%"},
      {pf::kPlanetType, 20, 15, 27, "Type:[20] *unknown*           "},
      {pf::kGrowth, -1, 16, 25, "Growth:[-1] *unknown*           "},
      {pf::kNotes, 11, 17, 26, "Notes:[11] *unknown*           "},
      {pf::kActualPop, -32768, 16, 1, "Actual Pop=-32,768"},
  };
  for (const Case& c : cases) {
    PlanetFixture fx(2);
    fx.Set(1, c.field, c.value);
    EXPECT_FALSE(fx.Run({}));
    // The width is the number of characters, since a sign such as » takes more than one byte in
    // the string.
    EXPECT_EQ(fx.Row(c.row, c.col, static_cast<int>(Cp(c.text).size())), c.text);
  }

  PlanetFixture fx(2);  // the sum is not cut to 16 bits either
  fx.Set(1, pf::kShipShare, 500);
  fx.Set(1, pf::kDefenseShare, 500);
  EXPECT_FALSE(fx.Run({}));
  // A percent sign in front marks a number wider than its place; the one behind belongs to the
  // line itself.
  EXPECT_EQ(fx.Row(24, 3, 17), "   TOTAL » %1000%");
  fx.Set(1, pf::kShipShare, 32767);
  fx.Set(1, pf::kDefenseShare, 32767);
  EXPECT_FALSE(fx.Run({}));
  // 32767 + 32767 is 65534, which would have turned into -2 in 16 bits.
  EXPECT_EQ(fx.Row(24, 3, 18), "   TOTAL » %65534%");
  fx.ed.save.lastRecordPosition = 2147483647;  // far too wide for its place
  EXPECT_FALSE(fx.Run({}));
  // The number goes over to an exponent here: 2147483647 divided by 10000 is about 214748, so
  // those digits are followed by E+04.
  EXPECT_EQ(fx.Row(1, 1, 25), "[  1/  0] {% 214748E+04} ");
}

// A value too wide for its place runs past its line; the next planet's panel leaves none of it behind.
TEST(PlanetPanel, AWideValueLeavesNothingBehindOnTheNextPlanet) {
  PlanetFixture fx(2);
  fx.Set(1, pf::kMaxPop3, 1000);
  fx.Set(1, pf::kShield, -32768);
  // With the mark in front, this share runs from column 14 as far as the frame at column 20, so
  // the frame has to be drawn again for the next planet.
  fx.Set(1, pf::kShipShare, 32767);
  fx.Set(2, pf::kMaxPop3, 84);
  fx.Set(2, pf::kShield, 20);
  EXPECT_FALSE(fx.Run({}));
  // The mark and four digits fill columns 20 to 24 where three columns were meant, so columns 23
  // and 24 are the ones the next panel must clear.
  EXPECT_EQ(fx.Row(15, 1, 24), "  Max Pops=  0/  0/%1000");
  EXPECT_EQ(fx.Row(18, 22, 22), "       Shield=%-32,768");
  EXPECT_FALSE(fx.Run({kDown}));
  // Stops here if the list did not move, because the rows below would then still belong to planet
  // 1.
  ASSERT_EQ(fx.ShownPlanet(), 2);
  EXPECT_EQ(fx.Row(15, 1, 26), "  Max Pops=  0/  0/ 84    ");
  // The wide value reached column 43, while a value that fits ends at column 41. The two blanks at
  // the end are what is being checked.
  EXPECT_EQ(fx.Row(18, 22, 22), "       Shield=    20  ");
  EXPECT_EQ(fx.Row(18, 3, 19), "    Ship »   0%  ║ ");
  ExpectPair(fx.Screen(), 15, 24, 15, 1);
}

TEST(PlanetPanel, KeyHelpBox) {
  PlanetFixture fx(2);
  EXPECT_FALSE(fx.Run({}));
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  auto line = [&](const std::string& left, const std::string& right) {
    // The box has 54 columns inside its frame, in two halves of 27. The right half therefore
    // starts at column 29.
    return "║" + Padded(left, 27) + Padded(right, 27) + "║";
  };
  const std::string footer = "*=for all current planets/c=CTRL/s=SHIFT";
  EXPECT_EQ(fx.Row(2, 1, 56), "╔" + repeat("═", 54) + "╗");
  EXPECT_EQ(fx.Row(3, 1, 56), line(" cEnter=Edit Name", " F11=Real Pop->Max Pop"));
  EXPECT_EQ(fx.Row(9, 1, 56), line(" F6=toggle Stargate", " AltC/AltV=Copy/Paste data"));
  EXPECT_EQ(fx.Row(10, 1, 56), line("*cF6/aF6=Stargates OFF/ON", " AltM=View Map"));
  EXPECT_EQ(fx.Row(13, 1, 56), line(" sF10=Missile*2", " Alt0-Alt9=sort levels"));
  // The footer has 40 characters, so 7 are left for the bar on its right, and 7 + 40 + 7 fills the
  // 54 columns.
  EXPECT_EQ(fx.Row(14, 1, 56), "╚" + repeat("═", 7) + footer + repeat("═", 47 - int(footer.size())) + "╝");
  // Only the copy and paste text, columns 29 to 54 of row 9, has the other colour; the cells to
  // its left and below it keep the usual one.
  ExpectPair(fx.Screen(), 9, 29, 10, 1);
  ExpectPair(fx.Screen(), 9, 54, 10, 1);
  ExpectPair(fx.Screen(), 9, 28, 15, 1);
  ExpectPair(fx.Screen(), 10, 29, 15, 1);
}

PlanetRecord TerraRecord() {
  PlanetRecord r{};
  SetPlanetName(r, "Terra");
  r[10] = 0;  // bytes 5-15 all zero
  SetPlanetField(r, pf::kMaxPop1, 300);
  // Numbers are stored low byte first, so this one lies in the record as 42 41, and the 300 above
  // as 2C 01. The views show them in that order.
  SetPlanetField(r, pf::kActualPop, 0x4142);
  // Four bytes to tell the character column apart: 7, 255 and 0A are drawn as dots there, while q
  // appears as itself.
  r[16] = 7;
  r[17] = 255;
  r[18] = 'q';
  r[19] = 0x0A;
  for (int i = 0; i < 8; ++i) r[176 + i] = static_cast<uint8_t>('A' + i);
  return r;
}

TEST(PlanetPanel, RawViewOfTheLoadedBytes) {
  PlanetFixture fx(2);
  fx.Planet(1) = fx.ed.save.loadedPlanets[1] = TerraRecord();
  EXPECT_FALSE(fx.Run({kAltD}));
  // Each row shows sixteen bytes in two groups of eight. A zero byte is two dots in hexadecimal
  // and a blank among the characters.
  EXPECT_EQ(fx.Row(2, 1, 56), "  1│ 5465727261······ ················│Terra           │");
  EXPECT_EQ(fx.Row(3, 1, 56), " 17│ 07FF710A········ ····2C01········│··q·      ,☺    │");
  // 184 bytes are eleven full rows and one of eight, so the second half of the last row stays
  // empty but keeps its width.
  EXPECT_EQ(fx.Row(13, 1, 56), "177│ 4142434445464748                 │ABCDEFGH        │");
  std::string rule;
  for (int i = 0; i < 56; ++i) rule += "─";
  EXPECT_EQ(fx.Row(14, 1, 56), rule);
  ExpectPair(fx.Screen(), 13, 10, 15, 1);
}

TEST(PlanetPanel, ByteMaskOverTheKeyHelp) {
  PlanetFixture fx(2);
  fx.Planet(1) = fx.ed.save.loadedPlanets[1] = TerraRecord();
  // These two go into the loaded copy alone, since that is the one the mask reads.
  SetPlanetField(fx.ed.save.loadedPlanets[1], Field{56, 2}, 0x0C0B);
  SetPlanetField(fx.ed.save.loadedPlanets[1], Field{120, 2}, 1);
  EXPECT_FALSE(fx.Run({kAltQ}));
  TextScreen& s = fx.Screen();
  // Row 2 is bytes 0-15: the name in yellow on cyan, then the two positions.
  EXPECT_EQ(fx.Row(2, 6, 33), "5465727261 0 0 0═ 0 0 0 0 0 0 0 0");
  EXPECT_EQ(fx.Row(2, 40, 16), "Terra           ");
  ExpectPair(s, 2, 6, 14, 3);
  ExpectPair(s, 2, 28, 14, 3);  // byte 11
  ExpectPair(s, 2, 31, 14, 1);  // byte 12
  ExpectPair(s, 2, 51, 14, 3);
  ExpectPair(s, 2, 52, 14, 1);
  // Row 3 is bytes 16-31: 16-25 are not drawn, so the help box shows through.
  EXPECT_EQ(fx.Row(3, 1, 26), "║ cEnter=Edit Name        ");
  EXPECT_EQ(fx.Row(3, 27, 12), "2C01 0 0 0 0");
  // Characters start at column 40, one for each byte of the row, so bytes 26 and 27 are at columns
  // 50 and 51.
  EXPECT_EQ(fx.Row(3, 50, 2), ",☺");
  ExpectPair(s, 3, 27, 14, 1);
  ExpectPair(s, 3, 6, 15, 1);
  // Bytes 32-41 (type to notes) in light cyan; 56-57 in cyan; a flag word in light red.
  ExpectPair(s, 4, 6, 11, 1);
  ExpectPair(s, 4, 25, 11, 1);
  EXPECT_EQ(fx.Row(5, 23, 4), "0B0C");
  ExpectPair(s, 5, 23, 3, 1);
  EXPECT_EQ(fx.Row(5, 27, 4), "4241");  // ActualPop
  ExpectPair(s, 5, 27, 14, 1);
  EXPECT_EQ(fx.Row(9, 23, 4), "01 0");  // bytes 120, 121
  ExpectPair(s, 9, 23, 12, 1);
  EXPECT_EQ(fx.Row(9, 48, 1), "\u263A");  // byte 120 (1) as its character
  // Row 13 (bytes 176-183) lists nothing: the help box's last line is intact.
  EXPECT_EQ(fx.Row(13, 1, 20), "║ sF10=Missile*2    ");
}

TEST(PlanetPanel, ByteMaskRecoloursTheRawView) {
  PlanetFixture fx(2);
  fx.Planet(1) = fx.ed.save.loadedPlanets[1] = TerraRecord();
  EXPECT_FALSE(fx.Run({kAltD, kAltQ}));
  // The mask is drawn over the dump, so zero bytes now read as 0 with a blank before it instead of
  // two dots. The gap between the groups is blank here, because the dump and not the help box lies
  // beneath.
  EXPECT_EQ(fx.Row(2, 1, 56), "  1│ 5465727261 0 0 0  0 0 0 0 0 0 0 0│Terra           │");
  ExpectPair(fx.Screen(), 3, 6, 15, 1);  // byte 16 stays as dumped
  // Bytes 16 to 25 are not part of the mask, so the dump's own digits and colour remain.
  EXPECT_EQ(fx.Row(3, 6, 2), "07");
}

TEST(PlanetPanel, AnEditShowsInThePanelButNotInTheRawView) {
  PlanetFixture fx(2);
  fx.Planet(1) = fx.ed.save.loadedPlanets[1] = TerraRecord();
  // These keys are played before the text given to Run: the raw view goes on, the actual pop opens
  // and its old value is cleared.
  fx.hc.keys.Push({kAltD, 'p', kCtrlY});
  EXPECT_FALSE(fx.Run({}, "77", {kEnter}));
  EXPECT_EQ(fx.Row(16, 1, 18), "Actual Pop=     77");
  // The edit went into the present record only, so the raw view still has the bytes of 4142, low
  // byte first.
  EXPECT_EQ(fx.Row(5, 27, 4), "4241");  // bytes 58-59 as loaded
  EXPECT_EQ(fx.Get(1, pf::kActualPop), 77);
}

}  // namespace
