#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/letter_case.h"

namespace scrivon {
namespace {

// the order a listing is sorted in, spelled out a byte at a time: letters
// without regard to case first, then the bytes themselves
bool ReferenceBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(ToUpperCase(a[i]));
    const auto y = static_cast<unsigned char>(ToUpperCase(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

TEST(ListsBefore, OrdersAsTheFoldedBytesThenTheBytes) {
  // long shared stems, case changes anywhere, lengths around the eight-byte
  // steps the comparison takes
  std::mt19937 random(7);
  const std::string alphabet = "aAbB~._ 0";
  const auto make = [&](const std::string& stem) {
    std::string s = stem;
    const size_t tail = random() % 12;
    for (size_t i = 0; i < tail; ++i) s.push_back(alphabet[random() % alphabet.size()]);
    for (char& c : s) {
      if (random() % 4 == 0) c = ToUpperCase(c) == c ? ToLowerCase(c) : ToUpperCase(c);
    }
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string stem(random() % 20, 'q');
    const std::string a = make(stem);
    const std::string b = random() % 5 == 0 ? a : make(stem);
    EXPECT_EQ(ListsBefore(a, b), ReferenceBefore(a, b)) << '"' << a << "\" \"" << b << '"';
  }
}

}  // namespace
}  // namespace scrivon
