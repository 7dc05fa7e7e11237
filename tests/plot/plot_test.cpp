/*
 * Checks how settings are stored and how a CCurve starts from them. The same reads and writes run
 * against a profile in memory and one kept by QSettings, then against a read-only view laid over
 * another profile. CCurve takes its bounds and drawing mode from the curve section, and writes
 * defaults there first when FirstTime asks for it. So each test fills the profile before it
 * constructs the curve meant to see those values. The last test also paints, to show that odd
 * stored values still let the drawing finish.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <cmath>

#include "curve.h"
#include "plot_test_support.h"
#include "profile.h"

namespace dervala {
namespace {

// The backslash separates two levels; in QSettings the same section is the group Options/Curve.
constexpr const char* kSection = "Options\\Curve";
constexpr double kPi = 3.141592653589793;

TEST(Profile, IntegersAreReadOnlyFromWholeNumbersInRange) {
  MemoryProfile memory;
  SettingsProfile settings;  // in the test's own configuration folder
  // The casts give both pointers one type, which the braced list needs to be deduced.
  for (Profile* profile : {static_cast<Profile*>(&memory), static_cast<Profile*>(&settings)}) {
    profile->WriteProfileInt("Options", "Tab", -3);
    EXPECT_EQ(profile->GetProfileInt("Options", "Tab", 7), -3);
    EXPECT_EQ(profile->GetProfileInt("Options", "Missing", 7), 7);
    // The whole text must be a number: spaces around it and a sign are accepted, while trailing
    // letters, an exponent, an empty text or a value beyond 32 bits give the caller's default, 7.
    // The lowest 32-bit integer still counts as in range.
    const struct {
      const char* text;
      int expected;
    } cases[] = {{" 12 ", 12},
                 {"+4", 4},
                 {"abc", 7},
                 {"12abc", 7},
                 {"", 7},
                 {"99999999999", 7},
                 {"-2147483648", -2147483648},
                 {"1e3", 7}};
    for (const auto& example : cases) {
      SCOPED_TRACE(example.text);
      profile->WriteProfileString("Options\\Input", "Count", example.text);
      EXPECT_EQ(profile->GetProfileInt("Options\\Input", "Count", 7), example.expected);
    }
    profile->WriteProfileString(kSection, "MinX", "-2.5e1");
    EXPECT_EQ(profile->GetProfileString(kSection, "MinX", "x"), "-2.5e1");
    EXPECT_EQ(profile->GetProfileString(kSection, "Nothing", "default"), "default");
    profile->WriteProfileInt(kSection, "DrawLines", 0);
    // Integers are stored as decimal text, so the string getter can read them too.
    EXPECT_EQ(profile->GetProfileString(kSection, "DrawLines", ""), "0");
  }
}

TEST(Profile, SettingsKeepTheSectionAsAGroupPath) {
  SettingsProfile profile;
  profile.WriteProfileString(kSection, "MaxY", "100");
  profile.WriteProfileString("Options\\Input", "Current selection", "sin(x) + 1");
  // A separate QSettings object reads the stored key directly, so the path is checked without
  // going through SettingsProfile's own translation.
  const QSettings settings("Kestrome", "Dervala");
  EXPECT_EQ(settings.value("Options/Curve/MaxY").toString(), "100");
  EXPECT_EQ(profile.GetProfileString("Options\\Input", "Current selection"), "sin(x) + 1");
  // Not the user's own file: the test runs with a configuration folder of its own.
  EXPECT_TRUE(settings.fileName().startsWith(DERVALA_TEST_HOME))
      << settings.fileName().toStdString();
}

TEST(Profile, AReadOnlyViewReadsTheStoreAndKeepsWhatIsWrittenToItself) {
  MemoryProfile stored;
  stored.WriteProfileString(kSection, "MinX", "-5");
  stored.WriteProfileInt(kSection, "FirstTime", 1);
  // A read looks at the view's own writes first and then at the store.
  ReadOnlyProfile view(stored);
  EXPECT_EQ(view.GetProfileString(kSection, "MinX", "none"), "-5");
  EXPECT_EQ(view.GetProfileInt(kSection, "FirstTime", 7), 1);
  EXPECT_EQ(view.GetProfileInt(kSection, "Missing", 7), 7);

  // The window's first-run step, through the view: it sees its own writes...
  CCurve curve(view);
  // FirstTime is 1 in the store, so the constructor writes the defaults into the view, and its -20
  // hides the stored -5.
  EXPECT_EQ(curve.MinX(), -20);
  EXPECT_EQ(view.GetProfileInt(kSection, "FirstTime", 7), 0);
  view.WriteProfileString(kSection, "DrawLines", "abc");
  // A value the view holds but cannot read as an integer gives the default.
  EXPECT_EQ(view.GetProfileInt(kSection, "DrawLines", 7), 7);
  // ...and the store is as it was.
  EXPECT_EQ(stored.GetProfileString(kSection, "MinX", "none"), "-5");
  EXPECT_EQ(stored.GetProfileInt(kSection, "FirstTime", 7), 1);
  EXPECT_EQ(stored.GetProfileString(kSection, "MaxX", "none"), "none");
  EXPECT_EQ(stored.GetProfileString(kSection, "DrawLines", "none"), "none");
}

// An empty profile counts as a first run, just as FirstTime = 1 does. MaxY is not among the
// defaults written; the curve uses 32767 for it without storing it.
TEST(CCurve, FirstRunWritesTheDefaultsOnce) {
  MemoryProfile profile;
  CCurve curve(profile);
  EXPECT_EQ(profile.GetProfileString(kSection, "MinX", "none"), "-20");
  EXPECT_EQ(profile.GetProfileString(kSection, "MaxX", "none"), "20");
  EXPECT_EQ(profile.GetProfileInt(kSection, "DrawLines", -1), 1);
  EXPECT_EQ(profile.GetProfileInt(kSection, "FirstTime", -1), 0);
  EXPECT_EQ(profile.GetProfileString(kSection, "MaxY", "none"), "none");
  EXPECT_EQ(curve.MinX(), -20);
  EXPECT_EQ(curve.MaxX(), 20);
  EXPECT_EQ(curve.MaxY(), 32767);
  EXPECT_TRUE(curve.DrawLines());
  EXPECT_FALSE(curve.RangeFitted());
  EXPECT_TRUE(curve.FormatX().empty());
  EXPECT_EQ(curve.ReadoutText(QPoint(0, 0)), ", ");  // no paint yet, no formats

  // Edited values survive later starts while FirstTime is anything but 1.
  profile.WriteProfileString(kSection, "MinX", "-5");
  profile.WriteProfileInt(kSection, "DrawLines", 0);
  profile.WriteProfileInt(kSection, "FirstTime", 2);
  CCurve second(profile);
  EXPECT_EQ(second.MinX(), -5);
  EXPECT_FALSE(second.DrawLines());
  // Setting the flag back to 1 asks for a reset: the edited -5 and 0 are overwritten by the
  // defaults.
  profile.WriteProfileInt(kSection, "FirstTime", 1);
  CCurve third(profile);
  EXPECT_EQ(third.MinX(), -20);
  EXPECT_TRUE(third.DrawLines());
}

// The constants pi and e are matched in lower case only, with an optional minus in the case of pi
// here. Other text is read as far as it forms a number, so " 7.5xyz" gives 7.5, and 0 if it starts
// with none.
TEST(CCurve, LoadRangeReadsBoundValues) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"pi", kPi}, {"e", 2.718281828459045}, {"-pi", -kPi}, {"PI", 0}, {"E", 0}, {"2e1", 20},
      {"abc", 0},  {" 7.5xyz", 7.5},         {"+20", 20}};
  for (const auto& example : cases) {
    SCOPED_TRACE(example.text);
    MemoryProfile profile;
    // Without this the constructor would take the profile for a first run and replace MinX with
    // -20.
    profile.WriteProfileInt(kSection, "FirstTime", 0);
    profile.WriteProfileString(kSection, "MinX", example.text);
    CCurve curve(profile);
    EXPECT_EQ(curve.MinX(), example.expected);
  }
}

// Whatever a profile holds, painting ends, and a range that cannot show a curve draws
// only the grid.
TEST(CCurve, CorruptProfileValuesNeverBreakThePaint) {
  // The bounds in the last row differ as text, but 99999999999999999999 rounds to the double 1e20,
  // so that range is empty like the one from 5 to 5.
  const struct {
    const char* minX;
    const char* maxX;
    const char* maxY;
    const char* drawLines;
    bool curveDrawn;
  } cases[] = {
      {"-20", "20", "-5", "1", false},            // negative limit: every point an outlier
      {"-20", "20", "abc", "abc", false},         // zero limit
      {"-20", "20", "1e999", "-7", true},         // infinite limit, odd drawing mode
      {"1e308", "-1e308", "32767", "1", false},   // a range wider than any double
      {"5", "5", "32767", "1", true},             // an empty range
      {"-1e-320", "1e-320", "32767", "0", true},  // a range of denormals
      {"99999999999999999999", "1e20", "32767", "1", true},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(std::string(example.minX) + " " + example.maxX + " " + example.maxY);
    MemoryProfile profile;
    profile.WriteProfileString(kSection, "FirstTime", "0");
    profile.WriteProfileString(kSection, "MinX", example.minX);
    profile.WriteProfileString(kSection, "MaxX", example.maxX);
    profile.WriteProfileString(kSection, "MaxY", example.maxY);
    profile.WriteProfileString(kSection, "DrawLines", example.drawLines);
    CCurve curve(profile);
    // The value is 2 at every finite x, so whether a curve appears depends on the range, the limit
    // and the drawing mode, not on the function.
    curve.AddExpression("2+0*x");
    const QImage image = RenderCurve(curve, QSize(200, 150));
    // The flag is false on a new curve and must be set after a paint, even when the range shows no
    // curve.
    EXPECT_TRUE(curve.RangeFitted());
    int green = 0;
    for (int x = 0; x < 200; ++x) {
      green += CountInColumn(image, x, 120, kGreen);
    }
    // Only the presence of green is compared, since the number of pixels may vary with the range
    // and the drawing mode.
    EXPECT_EQ(green > 0, example.curveDrawn);
  }
}

}  // namespace
}  // namespace dervala
