#include "edqsr/undo_history.h"

#include <algorithm>
#include <utility>

size_t UndoHistory::SizeOf(const UndoStep& step) {
  size_t size = sizeof(UndoStep);
  for (const RecordChange& c : step.changes) size += sizeof(RecordChange) + c.before.size() + c.after.size();
  return size;
}

void UndoHistory::Record(UndoStep step) {
  if (step.changes.empty()) return;
  while (steps_.size() > done_) {
    bytes_ -= SizeOf(steps_.back());
    steps_.pop_back();
  }
  bytes_ += SizeOf(step);
  steps_.push_back(std::move(step));
  ++done_;
  // The oldest go first; the newest step is always kept, however large.
  while (bytes_ > bound_ && steps_.size() > 1) {
    bytes_ -= SizeOf(steps_.front());
    steps_.pop_front();
    --done_;
  }
}

const UndoStep* UndoHistory::Undo() {
  if (done_ == 0) return nullptr;
  return &steps_[--done_];
}

const UndoStep* UndoHistory::Redo() {
  if (done_ == steps_.size()) return nullptr;
  return &steps_[done_++];
}

void UndoHistory::Clear() {
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
}

void NoteChange(UndoStep& step, int slot, std::span<const uint8_t> before, std::span<const uint8_t> after) {
  if (std::equal(before.begin(), before.end(), after.begin(), after.end())) return;
  step.changes.push_back({slot, {before.begin(), before.end()}, {after.begin(), after.end()}});
}
