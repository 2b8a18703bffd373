/*
 * Checks that an undo history gives back recorded steps in order, keeps its stored bytes within a
 * bound by dropping the oldest steps, and takes no step that changes nothing. Each step is built
 * by NoteChange from a record's bytes before and after, handed to Record, then read back through
 * Undo and Redo, which give null when there is nothing that way. The longest test plays a random
 * mix of these calls against a plain list of whole steps and compares the two.
 */
#include "edqsr/undo_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

UndoStep StepOf(int where, uint8_t before, uint8_t after) {
  UndoStep step{where, {}};
  const std::vector<uint8_t> b(100, before), a(100, after);
  NoteChange(step, 1, b, a);
  return step;
}

TEST(UndoHistory, ForgetsTheOldestStepsPastItsBoundAndNeverTheNewest) {
  UndoHistory history(3 * 300);  // about three steps of 200 record bytes
  for (int i = 1; i <= 5; ++i) history.Record(StepOf(i, 0, static_cast<uint8_t>(i)));
  EXPECT_LE(history.Bytes(), size_t{900});
  ASSERT_GE(history.UndoCount(), 2u);
  // Five steps carry 1000 record bytes in all, over the bound of 900, so at least one must have
  // been dropped.
  ASSERT_LT(history.UndoCount(), 5u);
  // Newest first, down to the oldest kept.
  std::vector<int> order;
  while (const UndoStep* s = history.Undo()) order.push_back(s->where);
  EXPECT_EQ(order.front(), 5);
  // The kept steps are the latest ones: with three left the order is 5, 4, 3, and 5 - 3 + 1 = 3.
  EXPECT_EQ(order.back(), 5 - static_cast<int>(order.size()) + 1);

  UndoHistory tiny(10);
  tiny.Record(StepOf(1, 0, 1));
  EXPECT_EQ(tiny.UndoCount(), 1u) << "a step larger than the bound is still kept";
}

TEST(UndoHistory, UnchangedRecordsMakeNoStep) {
  UndoHistory history;
  history.Record(StepOf(1, 4, 4));
  EXPECT_EQ(history.Undo(), nullptr);
  EXPECT_EQ(history.Bytes(), 0u);
}

// Steps over a few records, with undo, redo and new steps mixed, give back the whole records exactly
// as they were recorded, also when a record changed outside the history between two steps, and also
// once the oldest steps are forgotten.
TEST(UndoHistory, GivesBackTheWholeRecordsAsRecorded) {
  for (size_t bound : {UndoHistory::kByteBound, size_t{600}}) {
    SCOPED_TRACE(bound);
    constexpr int kSlots = 4;
    constexpr size_t kSize = 40;
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> records(kSlots, std::vector<uint8_t>(kSize, 0));
    std::vector<UndoStep> kept;  // the steps as recorded
    // Splits kept in two: steps below this index can be undone, those from it on can be redone.
    size_t done = 0;
    UndoHistory history(bound);
    for (int round = 0; round < 2000; ++round) {
      const unsigned what = random() % 8;
      if (what < 2) {
        const UndoStep* s = history.Undo();
        ASSERT_EQ(s == nullptr, done == 0) << round;
        if (s == nullptr) continue;
        const UndoStep& want = kept[--done];
        EXPECT_EQ(s->where, want.where);
        ASSERT_EQ(s->changes.size(), want.changes.size());
        for (size_t k = 0; k < want.changes.size(); ++k) {
          EXPECT_EQ(s->changes[k].slot, want.changes[k].slot);
          EXPECT_EQ(s->changes[k].before, want.changes[k].before) << round;
          EXPECT_EQ(s->changes[k].after, want.changes[k].after) << round;
          // The whole record is put back, so a byte changed outside the history is overwritten
          // too.
          records[static_cast<size_t>(s->changes[k].slot)] = s->changes[k].before;
        }
      } else if (what < 4) {
        const UndoStep* s = history.Redo();
        ASSERT_EQ(s == nullptr, done == kept.size()) << round;
        if (s == nullptr) continue;
        const UndoStep& want = kept[done++];
        ASSERT_EQ(s->changes.size(), want.changes.size());
        for (size_t k = 0; k < want.changes.size(); ++k) {
          EXPECT_EQ(s->changes[k].before, want.changes[k].before) << round;
          EXPECT_EQ(s->changes[k].after, want.changes[k].after) << round;
          records[static_cast<size_t>(s->changes[k].slot)] = s->changes[k].after;
        }
      } else {
        // The next step's before then differs from the last recorded after, so the history can't
        // rely on one step starting where the previous one ended.
        if (what == 4) records[random() % kSlots][random() % kSize] ^= 0x5a;  // changed outside the history
        UndoStep step{round, {}};
        for (int slot = 0; slot < kSlots; ++slot) {
          if (random() % 2 != 0) continue;
          std::vector<uint8_t> after = records[static_cast<size_t>(slot)];
          for (unsigned n = random() % 5; n > 0; --n)
            after[random() % kSize] = static_cast<uint8_t>(random());
          NoteChange(step, slot, records[static_cast<size_t>(slot)], after);
          records[static_cast<size_t>(slot)] = after;
        }
        history.Record(step);
        // A step without changes must leave the steps waiting for redo alone, so the model skips
        // the cut below.
        if (step.changes.empty()) continue;
        kept.resize(done);
        kept.push_back(step);
        ++done;
        // The bound drops steps from the front: with done at 6 and 4 left in the history, 2 go and
        // done becomes 4.
        const size_t forgotten = done - history.UndoCount();
        kept.erase(kept.begin(), kept.begin() + static_cast<ptrdiff_t>(forgotten));
        done -= forgotten;
        EXPECT_LE(history.Bytes(), std::max(bound, size_t{400}));
      }
      ASSERT_EQ(history.UndoCount(), done);
      ASSERT_EQ(history.RedoCount(), kept.size() - done);
    }
  }
}

TEST(UndoHistory, KeepsOnlyTheBytesThatChanged) {
  UndoHistory history;
  std::vector<uint8_t> before(184, 7), after = before;
  after[40] = 9;
  after[41] = 1;
  UndoStep step{3, {}};
  NoteChange(step, 12, before, after);
  history.Record(step);
  // Keeping both whole records would take 368 bytes; two changed bytes need 4, which leaves 20 for
  // bookkeeping.
  EXPECT_LE(history.Bytes(), 24u) << "a field edit of a 184-byte record";
}

}  // namespace
