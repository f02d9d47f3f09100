// Distinct integer types for the units that are easy to mix up: a row of the
// text area and a column of a line are both small numbers from 1, and one
// must not be passed where the other is meant without saying so.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

namespace scrivon {

// an integer of one unit: made from its representation only explicitly, read
// back with value(); it moves by plain counts (row + 1 is a row) and two of
// the same unit give a count (row - row); it never converts to another unit
template <typename Tag, typename Rep>
class StrongInt {
 public:
  constexpr StrongInt() = default;
  constexpr explicit StrongInt(Rep v) : v_(v) {}

  constexpr Rep value() const { return v_; }

  friend constexpr bool operator==(StrongInt, StrongInt) = default;
  friend constexpr auto operator<=>(StrongInt, StrongInt) = default;
  // against a plain number, for bounds and the "none" value 0
  friend constexpr bool operator==(StrongInt a, Rep n) { return a.v_ == n; }
  friend constexpr auto operator<=>(StrongInt a, Rep n) { return a.v_ <=> n; }

  friend constexpr StrongInt operator+(StrongInt a, Rep n) { return StrongInt(a.v_ + n); }
  friend constexpr StrongInt operator+(Rep n, StrongInt a) { return StrongInt(n + a.v_); }
  friend constexpr StrongInt operator-(StrongInt a, Rep n) { return StrongInt(a.v_ - n); }
  friend constexpr Rep operator-(StrongInt a, StrongInt b) { return a.v_ - b.v_; }

  constexpr StrongInt& operator+=(Rep n) {
    v_ += n;
    return *this;
  }
  constexpr StrongInt& operator-=(Rep n) {
    v_ -= n;
    return *this;
  }
  constexpr StrongInt& operator++() {
    ++v_;
    return *this;
  }
  constexpr StrongInt& operator--() {
    --v_;
    return *this;
  }
  constexpr StrongInt operator++(int) { return StrongInt(v_++); }
  constexpr StrongInt operator--(int) { return StrongInt(v_--); }

  // for test failure messages and traces
  template <typename CharT, typename Traits>
  friend std::basic_ostream<CharT, Traits>& operator<<(std::basic_ostream<CharT, Traits>& os,
                                                       StrongInt a) {
    return os << a.v_;
  }

 private:
  Rep v_{};
};

// an integer of one unit that indexes memory: made from its representation
// only explicitly, but read as it everywhere (buffer indexes, memchr and
// memmove lengths, arithmetic that gives plain numbers), so that it cannot be
// made from another unit or a count without saying so
template <typename Tag, typename Rep>
class StrongIndex {
 public:
  constexpr StrongIndex() = default;
  constexpr explicit StrongIndex(Rep v) : v_(v) {}

  constexpr Rep value() const { return v_; }
  constexpr operator Rep() const { return v_; }

  constexpr StrongIndex& operator+=(int n) {
    v_ = static_cast<Rep>(v_ + n);
    return *this;
  }
  constexpr StrongIndex& operator-=(int n) {
    v_ = static_cast<Rep>(v_ - n);
    return *this;
  }
  constexpr StrongIndex& operator++() {
    ++v_;
    return *this;
  }
  constexpr StrongIndex& operator--() {
    --v_;
    return *this;
  }
  constexpr StrongIndex operator++(int) { return StrongIndex(v_++); }
  constexpr StrongIndex operator--(int) { return StrongIndex(v_--); }

 private:
  Rep v_{};
};

// a 16-bit offset into the text buffer
using TextPos = StrongIndex<struct TextPosTag, uint16_t>;
// a row of the text area, from 1 to the last text row
using ScreenRow = StrongInt<struct ScreenRowTag, int>;
// a column of a line or field, from 1
using LineColumn = StrongInt<struct LineColumnTag, int>;

}  // namespace scrivon
