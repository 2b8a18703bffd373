#include "edqsr/undo_history.h"

#include <algorithm>

// A step: where, the number of records, then each record: its slot, the number of its runs from before
// to after twice, plus one when it was joined (held other bytes before the step than the history's copy
// of it: another program changed it in between), for a joined record its runs from the copy to before,
// then its runs from before to after. A run: the gap since the last run, its length, its old bytes, its
// new bytes. Numbers are written seven bits to a byte. A record's size is its copy's.
namespace {

void PutNumber(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

void PutSigned(std::vector<uint8_t>& out, int v) {
  const int64_t w = v;
  PutNumber(out, (static_cast<uint64_t>(w) << 1) ^ static_cast<uint64_t>(w >> 63));
}

struct Run {
  size_t at, length;
};

// The runs where `from` and `to` differ; two runs one equal byte apart are one (cheaper than a new run).
std::vector<Run> RunsOf(std::span<const uint8_t> from, std::span<const uint8_t> to) {
  std::vector<Run> runs;
  for (size_t i = 0; i < std::min(from.size(), to.size()); ++i) {
    if (from[i] == to[i]) continue;
    if (!runs.empty() && runs.back().at + runs.back().length + 1 >= i) {
      runs.back().length = i + 1 - runs.back().at;
    } else {
      runs.push_back({i, 1});
    }
  }
  return runs;
}

void PutRuns(std::vector<uint8_t>& out, const std::vector<Run>& runs, std::span<const uint8_t> from,
             std::span<const uint8_t> to) {
  size_t end = 0;
  for (const Run& r : runs) {
    PutNumber(out, r.at - end);
    PutNumber(out, r.length);
    out.insert(out.end(), from.begin() + r.at, from.begin() + r.at + r.length);
    out.insert(out.end(), to.begin() + r.at, to.begin() + r.at + r.length);
    end = r.at + r.length;
  }
}

class Reader {
 public:
  Reader(const std::vector<uint8_t>& data, size_t at) : data_(data), at_(at) {}

  uint64_t Number() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = data_[at_++];
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (b < 0x80) return v;
    }
  }
  int Signed() {
    const uint64_t v = Number();
    return static_cast<int>(static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1));
  }
  // Writes each of n runs' old bytes (back) or new bytes (forward) into the record.
  void Runs(uint64_t n, std::vector<uint8_t>& record, bool back) {
    size_t end = 0;
    for (; n > 0; --n) {
      const size_t at = end + Number(), length = Number();
      const auto from = data_.begin() + static_cast<ptrdiff_t>(at_ + (back ? 0 : length));
      std::copy(from, from + static_cast<ptrdiff_t>(length), record.begin() + static_cast<ptrdiff_t>(at));
      at_ += 2 * length;
      end = at + length;
    }
  }
  // Passes over n runs.
  void SkipRuns(uint64_t n) {
    for (; n > 0; --n) {
      Number();
      at_ += 2 * Number();
    }
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t at_;
};

}  // namespace

void UndoHistory::Record(const UndoStep& step) {
  if (step.changes.empty()) return;
  data_.resize(Start(done_));
  // Room for the whole bound at once: its pages are only used as steps fill them, and it is never regrown.
  if (data_.capacity() < bound_ + bound_ / 2) data_.reserve(bound_ + bound_ / 2);
  while (ends_.size() > done_) ends_.pop_back();

  PutSigned(data_, step.where);
  PutNumber(data_, step.changes.size());
  for (const RecordChange& c : step.changes) {
    if (records_.size() <= static_cast<size_t>(c.slot)) records_.resize(static_cast<size_t>(c.slot) + 1);
    std::vector<uint8_t>& kept = records_[static_cast<size_t>(c.slot)];
    const bool joined = kept.size() == c.before.size() && kept != c.before;
    const std::vector<Run> runs = RunsOf(c.before, c.after);
    PutSigned(data_, c.slot);
    PutNumber(data_, runs.size() * 2 + (joined ? 1 : 0));
    if (joined) {
      const std::vector<Run> join = RunsOf(kept, c.before);
      PutNumber(data_, join.size());
      PutRuns(data_, join, kept, c.before);
    }
    PutRuns(data_, runs, c.before, c.after);
    kept = c.after;
  }
  ends_.push_back(static_cast<uint32_t>(dropped_ + (data_.size() - front_)));
  ++done_;
  // The oldest go first; the newest step is always kept, however large. Their bytes are moved out once
  // they are half of what is held.
  while (Bytes() > bound_ && ends_.size() > 1) {
    front_ = Start(1);
    dropped_ = ends_.front();
    ends_.pop_front();
    --done_;
  }
  if (front_ > data_.size() / 2) {
    data_.erase(data_.begin(), data_.begin() + static_cast<ptrdiff_t>(front_));
    front_ = 0;
  }
}

const UndoStep* UndoHistory::Decode(size_t i, bool undo) const {
  Reader in(data_, Start(i));
  shown_.where = in.Signed();
  shown_.changes.resize(in.Number());
  next_.resize(shown_.changes.size());
  for (size_t k = 0; k < shown_.changes.size(); ++k) {
    RecordChange& c = shown_.changes[k];
    c.slot = in.Signed();
    const uint64_t counted = in.Number();
    const uint64_t runs = counted / 2;
    const bool joined = counted % 2 != 0;
    const uint64_t joins = joined ? in.Number() : 0;
    // As the history stands: after the step when it is undone, before it (and its join) when redone.
    const std::vector<uint8_t>& kept = records_[static_cast<size_t>(c.slot)];
    std::vector<uint8_t>& next = next_[k];
    if (undo) {
      const Reader join = in;
      in.SkipRuns(joins);
      c.after = kept;
      c.before = kept;
      in.Runs(runs, c.before, true);
      next = c.before;
      Reader(join).Runs(joins, next, true);
    } else {
      c.before = kept;
      in.Runs(joins, c.before, false);
      c.after = c.before;
      in.Runs(runs, c.after, false);
      next = c.after;
    }
  }
  return &shown_;
}

void UndoHistory::Take(size_t i, bool undo) {
  Decode(i, undo);
  for (size_t k = 0; k < shown_.changes.size(); ++k)
    records_[static_cast<size_t>(shown_.changes[k].slot)] = next_[k];
}

const UndoStep* UndoHistory::Undo() {
  if (done_ == 0) return nullptr;
  Take(--done_, true);
  return &shown_;
}

const UndoStep* UndoHistory::Redo() {
  if (done_ == ends_.size()) return nullptr;
  Take(done_++, false);
  return &shown_;
}

const UndoStep* UndoHistory::NextUndo() const { return done_ == 0 ? nullptr : Decode(done_ - 1, true); }

const UndoStep* UndoHistory::NextRedo() const {
  return done_ == ends_.size() ? nullptr : Decode(done_, false);
}

void UndoHistory::Clear() {
  data_.clear();
  front_ = 0;
  ends_.clear();
  dropped_ = 0;
  done_ = 0;
  records_.clear();
}

void NoteChange(UndoStep& step, int slot, std::span<const uint8_t> before, std::span<const uint8_t> after) {
  if (std::equal(before.begin(), before.end(), after.begin(), after.end())) return;
  step.changes.push_back({slot, {before.begin(), before.end()}, {after.begin(), after.end()}});
}
