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

// Steps are kept as the runs of bytes that changed, beside one whole copy of each record as the history
// stands, from which the whole records of a step are made again when it is undone or redone: a field edit
// costs some fourteen bytes, not two whole records.
class UndoHistory {
 public:
  // The bytes of steps one history keeps before it forgets its oldest: room for some 4,600 field edits,
  // or 60 group commands over 120 planets (the 100,000-key replay then stays within 3.4 MB).
  static constexpr size_t kByteBound = size_t{64} << 10;

  explicit UndoHistory(size_t byteBound = kByteBound) : bound_(byteBound) {}

  // A new step after the last one undone: the steps that could be redone are dropped. An empty step is
  // no step. A record keeps its size from step to step.
  void Record(const UndoStep& step);
  // The step to take back (its `before` bytes are put back by the caller), or nullptr when there is none.
  // The step stays valid until the next call.
  const UndoStep* Undo();
  // The step to make again (its `after` bytes), or nullptr.
  const UndoStep* Redo();
  // The step Undo or Redo would give, without taking it: for an editor that must write it first.
  const UndoStep* NextUndo() const;
  const UndoStep* NextRedo() const;
  // A new file: nothing to go back to.
  void Clear();

  // The bytes the steps take (their runs and their index), which the bound limits.
  size_t Bytes() const { return data_.size() - front_ + ends_.size() * sizeof(uint32_t); }
  size_t UndoCount() const { return done_; }
  size_t RedoCount() const { return ends_.size() - done_; }

 private:
  // Step i as whole records, into shown_, and the copy of each of its records after taking it
  // (undo: as before it; redo: as after it) into next_.
  const UndoStep* Decode(size_t i, bool undo) const;
  void Take(size_t i, bool undo);
  // Where step i starts in data_.
  size_t Start(size_t i) const {
    return front_ + static_cast<uint32_t>((i == 0 ? dropped_ : ends_[i - 1]) - dropped_);
  }

  size_t bound_;
  std::vector<uint8_t> data_;  // the steps' runs, back to back, from the oldest kept at front_
  size_t front_ = 0;
  // Where each step ends, counted from the first byte ever kept, modulo 2^32 (far more than a bound).
  std::deque<uint32_t> ends_;
  uint32_t dropped_ = 0;  // bytes of the forgotten steps (the first front_ of data_ among them), modulo 2^32
  size_t done_ = 0;       // steps [0, done_) can be undone, the rest redone
  // Each record the steps touch, as it is after the steps done and before those undone.
  std::vector<std::vector<uint8_t>> records_;
  mutable UndoStep shown_;
  mutable std::vector<std::vector<uint8_t>> next_;
};

// Adds the record to the step when its bytes changed.
void NoteChange(UndoStep& step, int slot, std::span<const uint8_t> before, std::span<const uint8_t> after);
