// Micro-benchmarks of the planet editor's drawing: templates, sorting, one whole screen, one frame's output.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "edqsr/planets/planet_details.h"
#include "edqsr/planets/planet_list.h"
#include "platform/terminal_render.h"
#include "samp04/field_template.h"

namespace {

// The detail panel's templates with values of the size the demo game has.
struct PanelLine {
  const char* text;
  // In field order: the "Owner" line takes the number 3 for its ### field and the text "3" for its
  // backslash field.
  std::vector<FieldValue> values;
};
// A function-local static, so the lines are built on the first call and later calls return the
// same vector. The benchmarks make that first call in their setup, before timing starts.
const std::vector<PanelLine>& PanelLines() {
  static const std::vector<PanelLine> lines = {
      {"[###/###] {###,###} \\          \\", {17, 0, 19873, "Jorox"}},
      {"Owner=[##,###-]{\\  \\}", {3, "3"}},
      {"  Max Pops=###/###/###", {46, 55, 50}},
      {"Actual Pop=###,###", {41}},
      {"       Shield=##,###", {10}},
      {"Missile Bases=##,###", {11}},
      {"   Production=###,###-(###,###)", {135, 102}},
      {"    Factories=###,###", {41}},
      {"     Stargate=  \\ \\", {"No "}},
      {"Dunno1=##,###[\\\\]", {270, "10E"}},
      {"Dunno2=##,###[\\\\]", {6, "6"}},
      {"   Xpos=##### \xAE\xC4\xC4\xC4\xAF Ypos=#####", {201, 58}},
      {"    Ship \xAF ###%", {19}},
      {" Defense \xAF ###%", {32}},
      {"Industry \xAF ###%", {15}},
      {"  Planet \xAF ###%", {7}},
      {" Science \xAF ###%", {27}},
      {"   TOTAL \xAF ###%", {100}},
      {"Type:[##] \\                  \\", {4, "Dead"}},
      {"Growth:[##] \\                  \\", {0, "Hostile"}},
      {"Notes:[##] \\                  \\", {2, "Poor"}},
      {"Sort[##]\\           \\", {0, "Default"}},
  };
  return lines;
}

// The templates are constructed before the timed loop, so the time covers placing the cursor and
// writing the fields, not building a FieldTemplate from its text.
void BM_WriteFieldsPanelTemplates(benchmark::State& state) {
  std::vector<FieldTemplate> templates;
  for (const auto& l : PanelLines()) templates.emplace_back(l.text);
  TextScreen screen;
  for (auto _ : state) {
    for (size_t i = 0; i < templates.size(); ++i) {
      // Screen rows count from 1 and the index from 0, so the 22 templates fill rows 1 to 22, and
      // each pass overwrites the last one's text.
      screen.Locate(static_cast<int>(i) + 1, 1);
      WriteFields(screen, templates[i], PanelLines()[i].values);
    }
    benchmark::DoNotOptimize(screen);
  }
  // One item is one template written: 1000 iterations report 22000 items, which makes the rate per
  // WriteFields call.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(templates.size()));
}
BENCHMARK(BM_WriteFieldsPanelTemplates);

// The same with the values built for each call, as the panel does.
void BM_WriteFieldsPanelTemplatesFreshValues(benchmark::State& state) {
  std::vector<FieldTemplate> templates;
  for (const auto& l : PanelLines()) templates.emplace_back(l.text);
  TextScreen screen;
  for (auto _ : state) {
    for (size_t i = 0; i < templates.size(); ++i) {
      // The copy is inside the timed loop on purpose: the difference from
      // BM_WriteFieldsPanelTemplates is the cost of making and freeing the vector and its texts.
      std::vector<FieldValue> values = PanelLines()[i].values;
      screen.Locate(static_cast<int>(i) + 1, 1);
      WriteFields(screen, templates[i], values);
    }
    benchmark::DoNotOptimize(screen);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(templates.size()));
}
BENCHMARK(BM_WriteFieldsPanelTemplatesFreshValues);

void BM_SortPlanets(benchmark::State& state) {
  PlanetBenchFixture f;
  PlanetList list;
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SortPlanets(f.ed.save, f.ed.save.planetCount, mode, list.planetOrder);
    benchmark::DoNotOptimize(list.planetOrder);
  }
  state.SetLabel(std::string(SortLabel(mode)));
}
// DenseRange includes both ends, so this registers ten runs, one for each sort mode 0 to 9.
BENCHMARK(BM_SortPlanets)->DenseRange(0, 9);

// The part of a sort that builds the 108 key texts; the rest is the exchanges.
void BM_PlanetSortKeys(benchmark::State& state) {
  PlanetBenchFixture f;
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Planet numbers start at 1. One iteration builds the keys of all 108 planets, so divide the
    // reported time by 108 for one key.
    for (int p = 1; p <= f.ed.save.planetCount; ++p) {
      std::string key = PlanetSortKey(f.ed.save.planets[p], p, mode);
      benchmark::DoNotOptimize(key);
    }
  }
  state.SetLabel(std::string(SortLabel(mode)));
}
BENCHMARK(BM_PlanetSortKeys)->DenseRange(0, 9);

// Builds the list state the drawing functions need, ordered by sort mode 0. The cursor position is
// left at PlanetList's own initial value.
PlanetList ListFor(const PlanetBenchFixture& f) {
  PlanetList list;
  list.count = f.ed.save.planetCount;
  // One line of the window is not a planet row: height 24 gives 23 rows per page.
  list.rowsPerPage = f.window.height - 1;
  SortPlanets(f.ed.save, list.count, 0, list.planetOrder);
  return list;
}

// Frame, page, rows and the detail panel: what Home or a sort change draws after sorting.
void DrawWholeScreen(PlanetBenchFixture& f, PlanetList& list) {
  TextScreen& screen = f.ed.Screen();
  DrawListFrame(screen, f.window, list);
  ComposeListPage(screen, f.window, f.ed.save, list);
  DrawListRows(screen, f.window, f.ed.save, list);
  // list.cur is a position in the sorted order, not a planet number; planetOrder translates it.
  // Refresh currentPlanet after each change of cur or of the order, before the details are drawn.
  list.currentPlanet = list.planetOrder[list.cur];
  ShowPlanetDetails(f.ed, list);
}

void BM_DrawPlanetScreen(benchmark::State& state) {
  PlanetBenchFixture f;
  PlanetList list = ListFor(f);
  f.ed.showRawBytes = state.range(0) != 0;
  for (auto _ : state) {
    DrawWholeScreen(f, list);
    benchmark::DoNotOptimize(f.ed.Screen());
  }
  state.SetLabel(f.ed.showRawBytes ? "raw bytes" : "key help");
}
BENCHMARK(BM_DrawPlanetScreen)->Arg(0)->Arg(1);

// What a Down within a page costs to present: the frame renderer's output for the changed cells.
void BM_PresentOneDown(benchmark::State& state) {
  PlanetBenchFixture f;
  PlanetList list = ListFor(f);
  TextFrameRenderer renderer(state.range(0) != 0);
  DrawWholeScreen(f, list);
  // Gives the renderer a full frame to compare with, so the frames in the loop carry only what
  // changed. Its bytes are not counted.
  renderer.Render(f.ed.Screen());
  size_t bytes = 0;
  for (auto _ : state) {
    // At position 108 there is no next planet, so the cursor returns to 1. The redraw and its
    // Render run with the clock stopped and their bytes uncounted; without that Render the next
    // timed frame would also carry the jump back.
    if (list.cur == list.count) {
      state.PauseTiming();
      list.cur = 1;
      DrawWholeScreen(f, list);
      renderer.Render(f.ed.Screen());
      state.ResumeTiming();
    }
    ++list.cur;
    // A Down that moves continues at the page level.
    ComposeListPage(f.ed.Screen(), f.window, f.ed.save, list);
    DrawListRows(f.ed.Screen(), f.window, f.ed.save, list);
    list.currentPlanet = list.planetOrder[list.cur];
    ShowPlanetDetails(f.ed, list);
    // After a return to the top the walk covers positions 2 to 108, so the total also includes the
    // moves that pass from one 23-row page to the next.
    bytes += renderer.Render(f.ed.Screen()).size();
  }
  // kAvgIterations divides the total by the iteration count, turning the sum into bytes per frame.
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.SetLabel(state.range(0) != 0 ? "true colour" : "16 colours");
}
BENCHMARK(BM_PresentOneDown)->Arg(0)->Arg(1);

// A frame in which nothing changed: the renderer compares and sends nothing.
void BM_PresentUnchanged(benchmark::State& state) {
  PlanetBenchFixture f;
  PlanetList list = ListFor(f);
  TextFrameRenderer renderer;
  DrawWholeScreen(f, list);
  // The complete first frame goes out here, before the loop, so that the loop measures comparison
  // alone.
  renderer.Render(f.ed.Screen());
  size_t bytes = 0;
  for (auto _ : state) bytes += renderer.Render(f.ed.Screen()).size();
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresentUnchanged);

}  // namespace
