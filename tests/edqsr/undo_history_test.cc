#include "edqsr/undo_history.h"

#include <gtest/gtest.h>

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
  ASSERT_LT(history.UndoCount(), 5u);
  // Newest first, down to the oldest kept.
  std::vector<int> order;
  while (const UndoStep* s = history.Undo()) order.push_back(s->where);
  EXPECT_EQ(order.front(), 5);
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

}  // namespace
