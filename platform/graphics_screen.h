#pragma once
// The 640 x 480, 16-colour graphics screen model with an 80 x 30 layer of text cells (8 x 16 pixels each).
// A pure model: drawing outside the screen is clipped.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// Memory that comes zeroed from the system: a new screen is black without a pass over its 300 KB, and
// its pages cost nothing until drawn on. Only the vector's first sizing may rely on it.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  void construct(U*) noexcept {}  // already zero
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const = default;
};

class GraphicsScreen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kTextRows = 30;
  static constexpr int kTextCols = 80;

  GraphicsScreen()
      : pixels_(kWidth * kHeight), text_(kTextRows * kTextCols, ' '), written_(text_.size(), 0) {}

  void Clear();  // all pixels black, text layer blank, text position 1, 1
  uint8_t Pixel(int x, int y) const {
    return (x < 0 || y < 0 || x >= kWidth || y >= kHeight) ? 0 : pixels_[y * kWidth + x];
  }
  void SetPixel(int x, int y, int colour);
  void Line(int x1, int y1, int x2, int y2, int colour);  // both end points drawn
  void Circle(int cx, int cy, int radius, int colour);    // outline only
  void Fill(int x, int y, int colour, int boundary);      // flood fill up to the boundary colour

  // The text layer: written in colour 15 on black at a 1-based text row and column.
  void Locate(int row, int col);
  void Print(std::string_view text, bool lineEnd = false);
  uint8_t TextAt(int row, int col) const {
    return InText(row, col) ? text_[(row - 1) * kTextCols + (col - 1)] : ' ';
  }
  // True for a cell that text has been written to since the last Clear (a written blank hides the pixels).
  bool TextWritten(int row, int col) const {
    return InText(row, col) && written_[(row - 1) * kTextCols + (col - 1)] != 0;
  }
  int TextRow() const { return textRow_; }
  int TextCol() const { return textCol_ > kTextCols ? kTextCols : textCol_; }

  using PixelVector = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;
  const PixelVector& Pixels() const { return pixels_; }
  // Copies one pixel row, or the text layer, of another screen: keeping a copy up to date by its changes.
  void CopyPixelRow(const GraphicsScreen& from, int y);
  void CopyTextLayer(const GraphicsScreen& from);
  // The pixel writes so far, and their count when row y was last written: a copy made at Writes() == n
  // differs only in the rows with RowWrites(y) > n.
  uint64_t Writes() const { return writes_; }
  uint64_t RowWrites(int y) const { return rowWrites_[size_t(y)]; }

 private:
  static bool InText(int row, int col) {
    return row >= 1 && row <= kTextRows && col >= 1 && col <= kTextCols;
  }
  void TextLineEnd();
  void Wrote(int64_t y) { rowWrites_[size_t(y)] = ++writes_; }
  void WroteAll();

  PixelVector pixels_;
  std::vector<uint8_t> text_;
  std::vector<uint8_t> written_;
  int textRow_ = 1;
  int textCol_ = 1;
  uint64_t writes_ = 0;
  std::array<uint64_t, kHeight> rowWrites_{};
};
