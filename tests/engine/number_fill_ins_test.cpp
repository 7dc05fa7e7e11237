/*
 * Sends the same double or text through two routes, the standard library and number_fill_ins, and
 * requires the outcomes to be identical. For writing, Library and FillIn reduce a conversion to a
 * string, with failure as the word "error", so that one comparison covers text and error alike.
 * For reading, ReadWith packs the outcome into a Read and ExpectSameRead compares two of them.
 * EdgeValues feeds both directions, and its values reach the reading tests as texts written by
 * Library. The random generators have fixed seeds, so a failing case comes back on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "portable_numbers.h"

// The fill-ins that stand for the library's number conversions where a toolchain lacks
// them (WebAssembly), held here to the library's own results, text for text and bit for
// bit: over millions of random bit patterns, and over the values where the shortest text
// is hardest to find (powers of two, where the doubles below lie twice as close, the
// least and the greatest doubles, numbers next to powers of ten).
namespace dervala {
namespace {

using Format = std::chars_format;

std::string Library(double value, Format format, int precision = -1) {
  // Roomy enough for the longest text asked for here: the greatest double with 60 decimals takes a
  // sign, 309 digits, a point and 60 more, 371 characters.
  std::array<char, 1200> buffer{};
  const auto [end, error] =
      precision < 0
          ? (format == Format::general
                 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
                 : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format))
          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  return error == std::errc{} ? std::string(buffer.data(), end) : "error";
}

// Unlike Library, this passes general format straight on, so the fill-in itself has to choose the
// shorter of the two notations when no precision is given.
std::string FillIn(double value, Format format, int precision = -1) {
  std::array<char, 1200> buffer{};
  const auto [end, error] =
      precision < 0
          ? number_fill_ins::ToChars(buffer.data(), buffer.data() + buffer.size(), value, format)
          : number_fill_ins::ToChars(buffer.data(), buffer.data() + buffer.size(), value, format,
                                     precision);
  return error == std::errc{} ? std::string(buffer.data(), end) : "error";
}

// Random bits spread the exponent evenly over its whole range, so tiny and huge magnitudes come as
// often as ordinary ones, and subnormals, infinities and NaNs turn up too.
double FromBits(std::uint64_t bits) { return BitCast<double>(bits); }

// Values where a shortest text is easy to get wrong.
std::vector<double> EdgeValues() {
  // Some literals matter for how they round. 9007199254740993.0 is 2^53 + 1, halfway between two
  // doubles, and becomes 2^53; 1e22 is the greatest power of ten a double holds exactly, while
  // 1e23 is rounded; 2.2250738585072009e-308 is the greatest subnormal.
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::epsilon(),
                                0.1,
                                0.3,
                                1.0 / 3.0,
                                9007199254740992.0,
                                9007199254740993.0,
                                123456789012345678.0,
                                5e-324,
                                1e23,
                                1e22,
                                2.2250738585072009e-308};
  // Runs from the least subnormal, 2^-1074, to the greatest power of two. At 1023, 2 * power
  // overflows to infinity, which still serves as a direction: nextafter gives the next finite
  // double.
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(std::nextafter(power, 2 * power));
  }
  // 1e-324 would round to zero and 1e309 to infinity, hence the bounds. pow need not return the
  // double nearest to the power of ten, so the neighbours also cover a result that is one step
  // off.
  for (int exponent = -323; exponent <= 308; ++exponent) {
    const double power = std::pow(10.0, exponent);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(std::nextafter(power, 2 * power));
  }
  // Short numbers test the choice of notation: 10000 is five characters both as "10000" and as
  // "1e+04", and a tie goes to fixed.
  for (int whole = 1; whole < 20000; ++whole) {
    values.push_back(whole);
    values.push_back(whole / 1000.0);
  }
  return values;
}

TEST(NumberFillIns, ShortestTextsAreTheLibrarysForEdgeValues) {
  for (const double value : EdgeValues()) {
    for (const Format format : {Format::general, Format::fixed, Format::scientific}) {
      // Texts are compared, not values, so NaN can equal NaN and "-0" differs from "0".
      ASSERT_EQ(FillIn(value, format), Library(value, format))
          << "value " << Library(value, Format::scientific) << ", format "
          << static_cast<int>(format);
    }
  }
}

TEST(NumberFillIns, ShortestTextsAreTheLibrarysForRandomBitPatterns) {
  std::mt19937_64 random(20270104);
  for (int k = 0; k < 2'000'000; ++k) {
    const double value = FromBits(random());
    ASSERT_EQ(FillIn(value, Format::general), Library(value, Format::general))
        << "bits " << BitCast<std::uint64_t>(value);
    // Fixed texts can run to hundreds of digits; one pattern in eight still makes 250,000 of them.
    if (k % 8 == 0) {
      ASSERT_EQ(FillIn(value, Format::fixed), Library(value, Format::fixed))
          << "bits " << BitCast<std::uint64_t>(value);
    }
  }
}

// The engine writes numbers with a number of decimals (the plot's x, its six-decimal
// results) and with a number of significant digits.
TEST(NumberFillIns, TextsOfAGivenPrecisionAreTheLibrarys) {
  std::mt19937_64 random(20270105);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  std::vector<double> values = EdgeValues();
  for (int k = 0; k < 200'000; ++k) {
    // A random exponent spreads the values evenly over the magnitudes from 1e-30 to 1e30, with
    // alternating signs.
    values.push_back(std::pow(10.0, exponent(random)) * (k % 2 == 0 ? 1 : -1));
  }
  for (int k = 0; k < 50'000; ++k) {
    values.push_back(FromBits(random()));
  }
  // Halfway cases, which round to even.
  for (const double half : {0.5, 1.5, 2.5, 0.125, 0.375, 1e15 + 0.5, -2.5}) {
    values.push_back(half);
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double value = values[k];
    // The index sets both precisions, 0 to 60 decimals and 0 to 17 digits. At k = 100 they are 39
    // and 10. As 61 and 18 share no factor, all pairs occur within 1098 consecutive values.
    const int decimals = static_cast<int>(k % 61);
    ASSERT_EQ(FillIn(value, Format::fixed, decimals), Library(value, Format::fixed, decimals))
        << "value " << Library(value, Format::scientific) << ", decimals " << decimals;
    const int digits = static_cast<int>(k % 18);
    ASSERT_EQ(FillIn(value, Format::general, digits), Library(value, Format::general, digits))
        << "value " << Library(value, Format::scientific) << ", digits " << digits;
  }
}

TEST(NumberFillIns, TextThatIsTooLongForItsRoomFails) {
  // "0.125" needs five characters, one more than there is room for, and "0.125000" needs eight.
  std::array<char, 4> room{};
  EXPECT_EQ(
      number_fill_ins::ToChars(room.data(), room.data() + room.size(), 0.125, Format::general).ec,
      std::errc::value_too_large);
  EXPECT_EQ(
      number_fill_ins::ToChars(room.data(), room.data() + room.size(), 0.125, Format::fixed, 6).ec,
      std::errc::value_too_large);
}

// What one reading gave: its error, how many characters it took, and the value as bits, so that
// NaNs compare equal when their bits do and the two zeros stay apart.
struct Read {
  std::errc error;
  std::ptrdiff_t length;
  std::uint64_t bits;
};

Read ReadWith(bool fillIn, const std::string& text) {
  double value = -1.0;  // left as it is where nothing is read
  const auto [end, error] =
      fillIn ? number_fill_ins::FromChars(text.data(), text.data() + text.size(), value,
                                          Format::general)
             : std::from_chars(text.data(), text.data() + text.size(), value, Format::general);
  return {error, end - text.data(), BitCast<std::uint64_t>(value)};
}

// The assertions return from this function alone, so a caller's loop goes on to its next text
// after a failure.
void ExpectSameRead(const std::string& text) {
  const Read library = ReadWith(false, text);
  const Read fillIn = ReadWith(true, text);
  ASSERT_EQ(fillIn.error, library.error) << text;
  ASSERT_EQ(fillIn.length, library.length) << text;
  ASSERT_EQ(fillIn.bits, library.bits) << text;
}

TEST(NumberFillIns, ReadingIsTheLibrarysForEdgeTexts) {
  // Several texts sit beside a rounding boundary. Half the least double is
  // 2.47032822920623272...e-324, so the text ending in 327 falls to zero and the one ending in 328
  // rises to the least double. 9007199254740993 is a tie that goes down to the even 2^53, and the
  // tiny fraction added in the next text tips it up to 9007199254740994. Others stop early: "1e+"
  // is read as 1, with one character taken.
  const char* texts[] = {"0",
                         "-0",
                         "1",
                         ".5",
                         "5.",
                         "1e5",
                         "1E5",
                         "1e",
                         "1e+",
                         "1e-5x",
                         "x",
                         "",
                         "-",
                         ".",
                         "-.",
                         "00012.500",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "0e999",
                         "0.0e-999",
                         "2e-324",
                         "3e-324",
                         "4.9e-324",
                         "2.4703282292062327e-324",
                         "2.4703282292062328e-324",
                         "1e-310",
                         "1.7976931348623157e308",
                         "1.7976931348623158e308",
                         "1.7976931348623159e308",
                         "179769313486231580793728971405301e276",
                         "9007199254740993",
                         "9007199254740993.0000000000000000001",
                         "0.1000000000000000055511151231257827021181583404541015625",
                         "123456789012345678901234567890",
                         "1..2",
                         "1.2.3",
                         "+1",
                         "--1",
                         "1e99999999999999999999",
                         "1e-99999999999999999999",
                         "inf",
                         "-inf",
                         "infinity",
                         "nan",
                         "-nan",
                         "12abc",
                         "0x10"};
  for (const char* text : texts) {
    ExpectSameRead(text);
  }
  for (const double value : EdgeValues()) {
    ExpectSameRead(Library(value, Format::general));
    ExpectSameRead(Library(value, Format::fixed));
    // 21 significant digits, more than the 17 that identify a double, so the reader has to round.
    ExpectSameRead(Library(value, Format::scientific, 20));
  }
}

TEST(NumberFillIns, ReadingIsTheLibrarysForRandomTexts) {
  std::mt19937_64 random(20270106);
  // The repeated zeros make 0 four of the 16 characters, which favours leading and trailing zeros.
  // The 1 subtracted from sizeof below leaves out the terminating null.
  const char alphabet[] = "0123456789000.e-";
  for (int k = 0; k < 300'000; ++k) {
    std::string text;
    const auto length = 1 + random() % 24;
    for (std::uint64_t c = 0; c < length; ++c) {
      text += alphabet[random() % (sizeof alphabet - 1)];
    }
    ExpectSameRead(text);
    ExpectSameRead(Library(FromBits(random()), Format::general));
  }
}

TEST(NumberFillIns, BitCastGivesTheBitsOfADouble) {
  // Compiles only while BitCast can run in a constant expression.
  static_assert(BitCast<std::uint64_t>(1.0) == 0x3FF0000000000000ull);
  EXPECT_EQ(BitCast<double>(0x8000000000000000ull), -0.0);
  // -0.0 == 0.0 holds, so the comparison above cannot tell the sign; signbit can.
  EXPECT_TRUE(std::signbit(BitCast<double>(0x8000000000000000ull)));
}

}  // namespace
}  // namespace dervala
