#pragma once
// What an editor changed, step by step, so that each step can be taken back and made again. A step is
// the records one command changed, with their bytes before and after; a sort or a move is no step.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

struct RecordChange {
  int slot = 0;  // which record of the editor: a planet number, a design, 0 for the empire data
  std::vector<uint8_t> before, after;
};

struct UndoStep {
  int where = 0;  // where the editor was when the change was made, to go back there
  std::vector<RecordChange> changes;
};

class UndoHistory {
 public:
  // The record bytes one history keeps before it forgets its oldest steps: room for 180 group commands
  // over 120 planets, or 22,000 changes of one planet.
  static constexpr size_t kByteBound = size_t{8} << 20;

  explicit UndoHistory(size_t byteBound = kByteBound) : bound_(byteBound) {}

  // A new step after the last one undone: the steps that could be redone are dropped. An empty step is
  // no step.
  void Record(UndoStep step);
  // The step to take back (its `before` bytes are put back by the caller), or nullptr when there is none.
  const UndoStep* Undo();
  // The step to make again (its `after` bytes), or nullptr.
  const UndoStep* Redo();
  // The step Undo or Redo would give, without taking it: for an editor that must write it first.
  const UndoStep* NextUndo() const { return done_ == 0 ? nullptr : &steps_[done_ - 1]; }
  const UndoStep* NextRedo() const { return done_ == steps_.size() ? nullptr : &steps_[done_]; }
  // A new file: nothing to go back to.
  void Clear();

  size_t Bytes() const { return bytes_; }
  size_t UndoCount() const { return done_; }
  size_t RedoCount() const { return steps_.size() - done_; }

 private:
  static size_t SizeOf(const UndoStep& step);

  size_t bound_;
  std::deque<UndoStep> steps_;
  size_t done_ = 0;   // steps_[0, done_) can be undone, the rest redone
  size_t bytes_ = 0;  // of every step kept
};

// Adds the record to the step when its bytes changed.
void NoteChange(UndoStep& step, int slot, std::span<const uint8_t> before, std::span<const uint8_t> after);
