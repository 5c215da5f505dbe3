// The colour schemes: the table, scheme 1 from the descriptor, scheme 0 on
// a monochrome display, the message attribute, and Alt+C.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/unit/viewer_fixture.h"

namespace {

// Normal, bold, italic, underline, bar of every scheme but 1.
struct SchemeCase {
  uint8_t scheme;
  std::array<uint8_t, 5> attrs;
};

const SchemeCase Schemes[] = {
    {0, {0x07, 0x0E, 0x0A, 0x0F, 0x70}},  {2, {0x07, 0x0C, 0x0E, 0x0A, 0x40}},  {3, {0x07, 0x0E, 0x0F, 0x03, 0x80}},
    {4, {0x07, 0x0F, 0x0E, 0x03, 0x1E}},  {5, {0x0F, 0x0E, 0x0B, 0x0A, 0x4F}},  {6, {0x02, 0x03, 0x0E, 0x0F, 0x80}},
    {7, {0x0E, 0x0F, 0x0A, 0x0B, 0x1F}},  {8, {0x03, 0x0F, 0x0E, 0x04, 0x90}},  {9, {0x03, 0x0F, 0x02, 0x04, 0x30}},
    {10, {0x1F, 0x1E, 0x1A, 0x1C, 0x90}}, {11, {0x1F, 0x1E, 0x1A, 0x13, 0x70}}, {12, {0x1F, 0x1E, 0x1A, 0x1B, 0x30}},
    {13, {0x1E, 0x1F, 0x1B, 0x17, 0x70}}, {14, {0x1A, 0x1F, 0x1E, 0x1B, 0x90}}, {15, {0x9F, 0x9E, 0x9A, 0x9B, 0x70}},
    {16, {0x5E, 0x5F, 0x5A, 0x5B, 0x40}}, {17, {0x8F, 0x8E, 0x8A, 0x8B, 0x70}}, {18, {0xF0, 0xF1, 0xF4, 0xF2, 0x70}},
    {19, {0xF0, 0xF1, 0xF4, 0xF2, 0x70}}, {255, {0xF0, 0xF1, 0xF4, 0xF2, 0x70}},
};

std::array<uint8_t, 5> Shown() { return {NormalAttr, BoldAttr, ItalicAttr, UnderlineAttr, BarAttr}; }

RawVolume SchemeVolume(uint8_t scheme) {
  RawVolume v;
  v.scheme = scheme;
  v.custom = {0x4F, 0x17, 0x1E, 0x1B, 0x1A};  // bar, normal, bold, italic, underline
  v.lines = NumberedLines(40);
  return v;
}

TEST(SetColourScheme, GivesTheFiveAttributesOfTheTable) {
  StartViewerTest(SchemeVolume(0));
  for (const SchemeCase& c : Schemes) {
    SetColourScheme(c.scheme);
    EXPECT_EQ(Shown(), c.attrs) << (int)c.scheme;
  }
}

TEST(SetColourScheme, SchemeOneIsTheDescriptorsInItsOwnOrder) {
  StartViewerTest(SchemeVolume(0));
  SetColourScheme(1);
  EXPECT_EQ(Shown(), (std::array<uint8_t, 5>{0x17, 0x1E, 0x1B, 0x1A, 0x4F}));
}

TEST(SetColourScheme, OnAMonochromeDisplayOnlySchemeZeroDiffers) {
  StartViewerTest(SchemeVolume(0), Machine(ModelAdapter::Mono));
  SetColourScheme(0);
  EXPECT_EQ(Shown(), (std::array<uint8_t, 5>{0x07, 0x0E, 0x0E, 0x0E, 0x70}));
  SetColourScheme(10);
  EXPECT_EQ(Shown(), (std::array<uint8_t, 5>{0x1F, 0x1E, 0x1A, 0x1C, 0x90}));
}

TEST(HighNibble, IsTheBackgroundWithItsBrightBit) {
  EXPECT_EQ(HighNibble(0x9F), 0x09);
  EXPECT_EQ(HighNibble(0x70), 0x07);
  EXPECT_EQ(HighNibble(0x0F), 0x00);
}

TEST(SetMessageAttr, IsWhiteOnBlackForSchemesFourAndSevenByTheSchemeNumber) {
  StartViewerTest(SchemeVolume(0));
  for (uint8_t scheme = 0; scheme <= 18; scheme++) {
    SetSchemeNumber(scheme);
    SetColourScheme(4);  // the scheme on show does not count
    SetMessageAttr();
    EXPECT_EQ(MessageAttr, scheme == 4 || scheme == 7 ? 0x0F : 0x1F) << (int)scheme;
  }
}

TEST(ChooseColourScheme, TakesTheDescriptorsSchemeOrZeroOnMonochrome) {
  StartViewerTest(SchemeVolume(13));
  ChooseColourScheme();
  EXPECT_EQ(NormalAttr, 0x1E);
  StartViewerTest(SchemeVolume(13), Machine(ModelAdapter::Mono));
  ChooseColourScheme();
  EXPECT_EQ(NormalAttr, 0x07);
  EXPECT_EQ(ItalicAttr, 0x0E);
}

TEST(NextColourScheme, StepsThroughTheSchemesAndRedraws) {
  StartViewerTest(SchemeVolume(16));
  HitAttr = 0x30;
  MarkAttr = 0x70;
  const uint8_t expected[] = {17, 18, 0, 1, 2, 3, 4};
  for (uint8_t next : expected) {
    NextColourScheme();
    EXPECT_EQ(SchemeNumber(), next);
    uint8_t normal = NormalAttr, bar = BarAttr;
    SetColourScheme(next);
    EXPECT_EQ(normal, NormalAttr) << (int)next;
    EXPECT_EQ(ModelAttr(1, 1), bar) << (int)next;       // the title bar
    EXPECT_EQ(ModelAttr(1, 25), bar) << (int)next;      // the key bar
    EXPECT_EQ(ModelAttr(40, 2), normal) << (int)next;   // the page
    EXPECT_EQ(MessageAttr, next == 4 ? 0x0F : 0x1F) << (int)next;
  }
  EXPECT_EQ(HitAttr, 0x30);
  EXPECT_EQ(MarkAttr, 0x70);
  EXPECT_EQ(ScreenRow(2), Padded("Line 1"));
}

TEST(NextColourScheme, ANumberAbove18StepsToZero) {
  StartViewerTest(SchemeVolume(40));
  NextColourScheme();
  EXPECT_EQ(SchemeNumber(), 0);
}

TEST(NextColourScheme, DoesNothingOnAMonochromeDisplay) {
  StartViewerTest(SchemeVolume(16), Machine(ModelAdapter::Mono));
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenBytes();
  uint8_t normal = NormalAttr;
  NextColourScheme();
  EXPECT_EQ(SchemeNumber(), 16);
  EXPECT_EQ(NormalAttr, normal);
  EXPECT_EQ(ScreenBytes(), before);
}

}  // namespace
