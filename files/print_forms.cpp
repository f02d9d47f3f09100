/*
 * Looks up a plain substitute for a character in two constant tables: one indexed directly for
 * U+00C0 to U+017F, the other searched by code point. The views returned point into static data,
 * so they stay valid for the whole run.
 */
#include "files/print_forms.h"

#include <algorithm>
#include <array>

namespace scrivon {
namespace {

struct Form {
  char32_t c;
  std::string_view bytes;
};

// in code point order
constexpr std::array<Form, 39> kForms = {{
    {0x00A0, " "},    {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x00B4, "'"},  {0x00B8, ","},
    {0x02C6, "^"},    {0x02DC, "~"},   {0x2002, " "},   {0x2003, " "},  {0x2009, " "},
    {0x2010, "-"},    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},  {0x2014, "-"},
    {0x2015, "-"},    {0x2018, "'"},   {0x2019, "'"},   {0x201A, ","},  {0x201B, "'"},
    {0x201C, "\""},   {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""}, {0x2020, "+"},
    {0x2022, "\xF9"}, {0x2026, "..."}, {0x2032, "'"},   {0x2033, "\""}, {0x2039, "<"},
    {0x203A, ">"},    {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2190, "<-"}, {0x2192, "->"},
    {0x2212, "-"},    {0x2260, "<>"},  {0x2713, "v"},   {0x2717, "x"},
}};
static_assert(std::is_sorted(kForms.begin(), kForms.end(),
                             [](const Form& a, const Form& b) { return a.c < b.c; }));
// A list shorter than the array's size would leave zero entries at the end.
static_assert(kForms.back().c != 0);

// the letters of U+00C0 to U+017F without their marks (those code page 437
// has a byte for never come here)
constexpr std::string_view kLatinLetters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSs"
    "Ss"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kLatinLetters.size() == 0x180 - 0xC0);

}  // namespace

std::string_view PrintedForm(char32_t c) {
  // The offset into the range is the index: U+0105 gives 0x45, the sixth letter of the second row,
  // "a".
  if (c >= 0xC0 && c < 0x180) return kLatinLetters.substr(c - 0xC0, 1);
  // The binary search relies on the order asserted above; it stops at the first entry not below c,
  // which may be a different character.
  const auto* at = std::lower_bound(kForms.begin(), kForms.end(), c,
                                    [](const Form& f, char32_t code) { return f.c < code; });
  if (at != kForms.end() && at->c == c) return at->bytes;
  return "?";
}

}  // namespace scrivon
