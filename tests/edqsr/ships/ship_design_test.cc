/*
 * Pins down the ship design record and how its fields are decoded. A save image is built in memory
 * and one of its six designs is read into a working and a stored copy; the working copy is edited
 * and written back, and the whole file is compared with an image patched by hand. The name and
 * picture rules are checked on plain values, with no save open.
 */
#include "edqsr/ships/ship_design.h"

#include <gtest/gtest.h>

#include "edqsr/ships/design_fixture.h"

namespace {

TEST(ShipDesignRecord, DesignsLieBackToBackBeforeOffset50600) {
  // Records are 68 bytes: 50192 + 5 * 68 = 50532, and the sixth ends at 50600.
  EXPECT_EQ(DesignOffset(1), 50192);
  EXPECT_EQ(DesignOffset(6), 50532);
  EXPECT_EQ(DesignOffset(6) + kDesignRecordSize, DesignRegion::kEnd);
  EXPECT_EQ(DesignRegion::kEnd, 50600);
}

TEST(ShipDesignRecord, ReadFillsBothCopiesFromTheDesignsOffset) {
  std::vector<uint8_t> bytes = GameBytes(SixDesigns());
  DesignEditorFixture fx(bytes);
  DesignCopies copies;
  ReadShipDesign(fx.ed.save, 6, copies);
  EXPECT_EQ(copies.working, DesignIn(bytes, 6));
  EXPECT_EQ(copies.stored, DesignIn(bytes, 6));
  EXPECT_EQ(DesignName(copies.working), "ZEPHYRINE");
}

TEST(ShipDesignRecord, WriteChangesOnlyThatDesignAndCarriesUnnamedBytes) {
  std::vector<uint8_t> bytes = GameBytes(SixDesigns());
  DesignEditorFixture fx(bytes);
  DesignCopies copies;
  ReadShipDesign(fx.ed.save, 3, copies);
  SetDesignField(copies.working, design_field::kArmour, 13);
  SetDesignField(copies.working, design_field::kHitPoints, -2);
  WriteShipDesign(fx.ed.save, 3, copies.working);

  ShipDesign expected = DesignIn(bytes, 3);
  // Fields are 16-bit, low byte first: 13 is stored as 0D 00, and -2 is 0xFFFE, stored as FE FF.
  expected[62] = 13;
  expected[63] = 0;
  expected[66] = 0xFE;
  expected[67] = 0xFF;
  PutDesign(bytes, 3, expected);
  EXPECT_EQ(fx.Bytes(), bytes);  // bytes 12-23 and 46-49 included
}

TEST(ShipDesignRecord, NameAndNameEnd) {
  struct Case {
    std::string bytes;  // the first 12 bytes
    bool hasEnd;
    std::string name;
  };
  const Case cases[] = {
      {std::string("ABCDEFGHIJK") + '\0', true, "ABCDEFGHIJK"},  // 11 characters and the NUL in byte 11
      {"ABCDEFGHIJKL", false, "ABCDEFGHIJK"},                    // no NUL: bytes 0-10 still shown
      {std::string("AB\0DEFGHIJKL", 12), true, "AB"},
      {std::string(12, '\0'), true, ""},
  };
  for (const Case& c : cases) {
    ShipDesign d{};
    // With 'z' in every later byte, a name read past its own bytes would show extra letters.
    std::fill(d.begin(), d.end(), 'z');
    std::copy(c.bytes.begin(), c.bytes.end(), d.begin());
    EXPECT_EQ(HasNameEnd(d), c.hasEnd) << c.name;
    EXPECT_EQ(DesignName(d), c.name);
  }
}

TEST(ShipDesignRecord, PictureRule) {
  GameTables t;
  FillDesignTables(t);
  struct Case {
    int picture;
    std::string colour, size;
    int variant;
  };
  // Colour is picture / 24, size (picture % 24) / 6, variant picture % 6: 86 is 3 * 24 + 14, and
  // 14 is 2 * 6 + 2. Outside 0-143 only the variant is known, with a remainder that is never
  // negative, so -1 gives 5, not -1.
  const Case cases[] = {
      {0, "Blue", "SMALL", 0},
      {23, "Blue", "HUGE", 5},
      {24, "Green", "SMALL", 0},
      {47, "Green", "HUGE", 5},
      {86, "Red", "LARGE", 2},
      {143, "Yellow", "HUGE", 5},
      {144, "*unknown*", "*unknown*", 0},
      {-1, "*unknown*", "*unknown*", 5},
      {-32768, "*unknown*", "*unknown*", 4},
  };
  for (const Case& c : cases) {
    PictureFacts p = DescribePicture(t, c.picture);
    EXPECT_EQ(p.colour, c.colour) << c.picture;
    EXPECT_EQ(p.size, c.size) << c.picture;
    EXPECT_EQ(p.variant, c.variant) << c.picture;
  }
}

}  // namespace
