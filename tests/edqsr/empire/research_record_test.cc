#include "edqsr/empire/research_record.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Tables with a name in slot 1 (field 1, level 1) and slot 300 (field 6, level 50); slot 2 left empty.
GameTables SampleTables() {
  GameTables t;
  t.techNames[1] = "Lattice Cognition";
  t.techNames[2] = "Vortex Lance";
  t.techIndex[1] = 1;
  t.techIndex[300] = 2;
  return t;
}

TEST(TechLabel, NamesSlotsAndSpecialValues) {
  const GameTables tables = SampleTables();
  struct Case {
    int field, value;
    const char* label;
  } cases[] = {
      {1, 1, "Lattice Cognition"},  // slot 1
      {6, 50, "Vortex Lance"},      // slot 300
      {1, 2, "NULL, DUNNO"},        // a slot the game has no technology in
      {3, 0, "Nothing"},           {6, 51, "Advanced Tech?"},
      {1, -1, "Advanced Tech?"},   {2, 32767, "Advanced Tech?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TechLabel(tables, c.field, c.value), c.label) << "field " << c.field << " value " << c.value;
  }
}

TEST(TechLabel, IndexBeyondTheNamesGivesEmptyText) {
  GameTables tables = SampleTables();
  tables.techIndex[5] = 250;  // a data file with more slots than names
  EXPECT_EQ(TechLabel(tables, 1, 5), "");
}

TEST(ResearchRecord, ArraysTileTheRecordAndSettingOneElementTouchesOnlyItsBytes) {
  // Every byte belongs to exactly one element of exactly one array.
  std::array<int, kResearchRecordSize> owners{};
  for (ResearchArray a : {FieldWordsA, Allocation, PointsLeft, CurrentTech, FieldLongsB, FieldWordsC}) {
    for (int f = 1; f <= kTechFieldCount; ++f) {
      for (int i = 0; i < a(f).width; ++i) ++owners[a(f).offset + i];
    }
  }
  for (int i = 0; i < kResearchRecordSize; ++i) EXPECT_EQ(owners[i], 1) << "byte " << i;

  ResearchRecord rec;
  rec.fill(0xA5);
  ResearchRecord before = rec;
  SetField(rec, PointsLeft(3), 10);
  SetField(rec, CurrentTech(2), 7);
  EXPECT_EQ(GetField(rec, PointsLeft(3)), 10);
  for (int i = 0; i < kResearchRecordSize; ++i) {
    if (i >= 32 && i < 36) {
      EXPECT_EQ(rec[i], i == 32 ? 10 : 0) << "byte " << i;
    } else if (i >= 50 && i < 52) {
      EXPECT_EQ(rec[i], i == 50 ? 7 : 0) << "byte " << i;
    } else {
      EXPECT_EQ(rec[i], before[i]) << "byte " << i;
    }
  }
}

}  // namespace
