/*
 * Checks how a planet's name and its 16-bit fields lie in the raw record bytes. Each test fills a
 * record with one value, writes to it, then compares single bytes as well as what is read back, so
 * a write that strays outside its place shows as changed filler.
 */
#include "edqsr/planets/planet_record.h"

#include <gtest/gtest.h>

namespace {

namespace pf = planet_field;

PlanetRecord Filled(uint8_t value) {
  PlanetRecord r;
  r.fill(value);
  return r;
}

TEST(PlanetRecord, SetNameOfFiveLettersPadsWithNulAndEndsWithBlank) {
  PlanetRecord r = Filled(0x77);
  SetPlanetName(r, "Vexil");
  const uint8_t expected[12] = {'V', 'e', 'x', 'i', 'l', 0, 0, 0, 0, 0, ' ', 0x77};
  EXPECT_TRUE(std::equal(expected, expected + 12, r.begin()));
  EXPECT_EQ(PlanetName(r), "Vexil");
  EXPECT_EQ(r[12], 0x77);
}

// Ten letters fill bytes 0-9, so no NUL stops the read before the blank at byte 10.
TEST(PlanetRecord, NameOfTenLettersLeavesNoNulAndReadsBackWithTheBlank) {
  PlanetRecord r = Filled(0x77);
  SetPlanetName(r, "Quorantine");
  EXPECT_EQ(std::count(r.begin(), r.begin() + 10, 0), 0);
  EXPECT_EQ(PlanetName(r), "Quorantine ");
  EXPECT_EQ(r[11], 0x77);
}

TEST(PlanetRecord, NameWithoutNulIsAllElevenBytes) {
  PlanetRecord r = Filled(0);
  std::string stored = "Abcdefghijkl";  // 12 bytes: byte 11 is never part of the name
  std::copy(stored.begin(), stored.end(), r.begin());
  EXPECT_EQ(PlanetName(r), "Abcdefghijk");
  SetPlanetName(r, "");
  EXPECT_EQ(PlanetName(r), "");
  EXPECT_EQ(r[10], ' ');
  EXPECT_EQ(r[11], 'l');
}

TEST(PlanetRecord, FieldsAreLittleEndianSigned) {
  PlanetRecord r = Filled(0);
  SetPlanetField(r, pf::kOwner, -1);
  EXPECT_EQ(r[54], 255);
  EXPECT_EQ(r[55], 255);
  EXPECT_EQ(GetPlanetField(r, pf::kOwner), -1);
  SetPlanetField(r, pf::kShield, 0x1234);
  EXPECT_EQ(r[104], 0x34);
  EXPECT_EQ(r[105], 0x12);
  // The four non-zero bytes are 255, 255, 0x34 and 0x12; the other 180 stay untouched.
  EXPECT_EQ(std::count(r.begin(), r.end(), 0), 184 - 4);
}

}  // namespace
