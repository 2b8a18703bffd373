// Finding a planet from the planet editor: by the start of its name in the list's order, letter case
// ignored, or by its number; Enter goes there as a move does, Esc puts everything back.
#include "edqsr/planets/planet_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edqsr/planets/planet_fixture.h"
#include "platform/key_codes.h"

namespace {

constexpr KeyCode kFind = kAltF;

// Thirty planets, five of them named to be found.
struct FindFixture : PlanetFixture {
  FindFixture() : PlanetFixture(30) {
    SetPlanetName(Planet(5), "Vortex");
    SetPlanetName(Planet(9), "Zanthe");
    SetPlanetName(Planet(17), "vorlask");
    SetPlanetName(Planet(26), "Amber");
    SetPlanetName(Planet(3), "Amberlyn");
  }
  // The list position the panel shows, by the planet number on its first row.
  int Shown() { return ShownPlanet(); }
};

TEST(PlanetFind, FindsByNameStartInTheListsOrderOrByNumber) {
  struct Case {
    const char* what;
    std::vector<KeyCode> before;  // a sort, say
    std::string typed;
    int planet;  // shown after Enter
    int tones;
  };
  const Case cases[] = {
      {"the first in file order", {}, "vor", 5, 0},
      {"letter case ignored", {}, "VORL", 17, 0},
      {"the first in name order", {kAlt1}, "amb", 26, 0},
      {"the first in file order again", {}, "amb", 3, 0},
      {"a number", {}, "#12", 12, 0},
      {"a number in another order", {kAlt1}, "#26", 26, 0},
      {"a miss is refused with the tone", {}, "zq", 9, 1},
      {"no such number", {}, "#31", 3, 1},
      {"backspace finds again", {}, std::string("am") + char(kBackspace) + char(kBackspace) + "z", 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FindFixture fx;
    std::vector<KeyCode> keys = c.before;
    keys.push_back(kFind);
    for (char ch : c.typed) keys.push_back(static_cast<uint8_t>(ch));
    keys.push_back(kEnter);
    fx.hc.keys.Push({});
    for (KeyCode k : keys) fx.hc.keys.Push(k);
    EXPECT_FALSE(fx.Run({}));
    EXPECT_EQ(fx.ShownPlanet(), c.planet);
    EXPECT_EQ(fx.hc.speaker.tones, c.tones);
  }
}

TEST(PlanetFind, EnterGoesThereAsAMoveDoesAndEscPutsEverythingBack) {
  FindFixture moved;
  EXPECT_FALSE(moved.Run({kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
                          kDown, kDown, kDown, kDown}));
  FindFixture fx;
  EXPECT_FALSE(fx.Run({kDown, kDown}));
  const TextScreen before = fx.Screen();
  const int beforeRow = fx.CursorRow();

  EXPECT_FALSE(fx.Run({kDown, kDown, kFind}, "vorl"));
  EXPECT_EQ(fx.ShownPlanet(), 17) << "the panel follows as the text is typed";
  EXPECT_EQ(fx.Row(25, 1, 21), " Find a planet (name ");
  EXPECT_TRUE(fx.Screen().CursorVisible());

  FindFixture back;
  EXPECT_FALSE(back.Run({kDown, kDown, kFind}, "vorl", {kEsc}));
  EXPECT_TRUE(SameCells(back.Screen(), before)) << ScreenRowsUtf8(back.Screen());
  EXPECT_EQ(back.CursorRow(), beforeRow);
  EXPECT_EQ(back.Screen().CursorVisible(), before.CursorVisible());

  FindFixture go;
  EXPECT_FALSE(go.Run({kFind}, "vorl", {kEnter}));
  EXPECT_EQ(moved.ShownPlanet(), 17);
  EXPECT_TRUE(SameCells(go.Screen(), moved.Screen()))
      << ScreenRowsUtf8(go.Screen()) << ScreenRowsUtf8(moved.Screen());
  EXPECT_EQ(go.Screen().CursorVisible(), moved.Screen().CursorVisible());
  EXPECT_EQ(go.hc.speaker.tones, 0);
}

}  // namespace
