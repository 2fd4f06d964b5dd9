// On-screen console: printing before and after Ini, lines cut at line feeds
// and at the width with their colour, typed input on the last line, the
// scroll window, notices, a screen-size change, prints from eight threads,
// and the glyph pixels of a printed line.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "TextTestTools.h"
#include "TraceRecorder.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPXEvent.h"

namespace
{
std::string Narrow(const XSTRING* text)
{
  std::string out;
  for (uint32_t c = 0; text && c < text->GetSize(); c++) out += (char)text->Get()[c];
  return out;
}
}  // namespace

// Records the lines the queue turns into, without building them.
class RECORDINGCONSOLE : public GRPCONSOLE
{
 public:
  using GRPCONSOLE::GRPCONSOLE;
  bool AddLine(const XCHAR* text) override
  {
    recorded.emplace_back(text);
    return true;
  }
  std::vector<std::u16string> recorded;
};

class GRPConsoleTest : public TEXTFIXTURE
{
 protected:
  void SetUp() override
  {
    TEXTFIXTURE::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    console = std::make_unique<GRPCONSOLE>(&screen);
    console->SetFont(font);
  }
  void TearDown() override
  {
    console.reset();
    TEXTFIXTURE::TearDown();
  }

  // Ini, with the text size that gives the wanted number of visible lines
  // in the full window.
  void IniWithVisibleLines(int visible)
  {
    ASSERT_TRUE(console->Ini(0));
    console->SetTextSize((2.0f / (visible + 0.5f)) / font->GetLineHeight());
    console->Maximize();
    ASSERT_EQ(visible, console->GetVisibleLines());
  }

  std::vector<std::string> Lines()
  {
    std::vector<std::string> out;
    for (uint32_t l = 0; l < console->GetLines()->GetSize(); l++) out.push_back(Narrow(console->GetLineText(l)));
    return out;
  }

  std::unique_ptr<GRPCONSOLE> console;
};

TEST_F(GRPConsoleTest, PrintBeforeIniFailsAndLineFeedsCutLines)
{
  EXPECT_FALSE(console->Print(u"early"));
  EXPECT_FALSE(console->Update());
  ASSERT_TRUE(console->Ini(0));
  EXPECT_EQ(0u, console->GetQueueSize());
  ASSERT_NE(nullptr, console->GetScene());
  EXPECT_EQ(0, console->GetScene()->GetName()->Compare(u"Console"));

  EXPECT_TRUE(console->Print(u"abc\ndef"));
  EXPECT_EQ(2u, console->GetQueueSize());
  EXPECT_TRUE(console->Update());
  EXPECT_EQ((std::vector<std::string>{"abc", "def"}), Lines());
  console->Print(u"abc\n");
  // A format directive is text like any other.
  console->Print(u"%s%n%d");
  console->Update();
  EXPECT_EQ((std::vector<std::string>{"abc", "def", "abc", "", "%s%n%d"}), Lines());
  // Each line is a laid-out text element in the scene's main pass.
  GRPELEMENT* line = console->GetLines()->Get(0);
  EXPECT_NE(-1, console->GetScene()->GetMainPass()->GetElements()->Find(line));
  EXPECT_GT(line->GetMesh()->GetNVertex(), 0u);

  EXPECT_TRUE(console->Clear());
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(-1, console->GetScene()->GetMainPass()->GetElements()->Find(line));
}

TEST_F(GRPConsoleTest, WrappedLinesKeepTheirColourAndIndexesPickColours)
{
  ASSERT_TRUE(console->Ini(0));
  console->SetTextSize(0.5f);
  console->SetArea(0.0f, 0.0f, 0.5f, 1.0f);
  const std::string text = "the quick brown fox jumps over the lazy dog again and again";
  std::u16string u(text.begin(), text.end());
  ASSERT_TRUE(console->PrintColorIndex(3, u.c_str()));
  console->Update();
  std::vector<std::string> lines = Lines();
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const std::string& l : lines) joined += l;
  EXPECT_EQ(text, joined);
  const GRPCOLOR purple(0.572f, 0.247f, 0.635f, 1.0f);
  for (uint32_t l = 0; l < console->GetLines()->GetSize(); l++)
  {
    GRPNODE* node = console->GetLines()->Get(l)->GetNode();
    ASSERT_NE(nullptr, node->GetMaterial());
    EXPECT_TRUE(node->GetMaterial()->GetAttributes()->GetDiffuse()->operator==(purple)) << l;
  }
  // Every line but the last passes the width only by its last character.
  const float width = 2.0f * console->GetTextHalfWidth() / 0.5f;
  for (size_t l = 0; l + 1 < lines.size(); l++)
  {
    XSTRING shorter;
    std::u16string cut(lines[l].begin(), lines[l].end() - 1);
    shorter.Set(cut.c_str());
    float sum = 0;
    for (uint32_t c = 0; c < shorter.GetSize(); c++)
    {
      GRPELEMENT* glyph = GRPTEXTFONT_GetGlyph(font, shorter.Get()[c]);
      sum += glyph->GetBoundingBox()->GetAdvanceWidth();
      sum += GRPTEXTFONT_GetKerning(font, shorter.Get()[c], lines[l][c + 1]);
    }
    EXPECT_LE(sum, width) << l;
  }

  // Index 6 is not in the table: the current colour stays.
  console->PrintColorIndex(6, u"x");
  console->PrintColorIndex(2, u"y");
  console->Update();
  EXPECT_TRUE(console->GetColor() == GRPCOLOR(0.5f, 1.0f, 0.5f, 1.0f));
  const uint32_t n = console->GetLines()->GetSize();
  EXPECT_TRUE(console->GetLines()->Get(n - 2)->GetNode()->GetMaterial()->GetAttributes()->GetDiffuse()->operator==(purple));
}

TEST_F(GRPConsoleTest, TypedInputAndBackspaceOnTheLastLine)
{
  ASSERT_TRUE(console->Ini(0));
  console->AddToLastLine(u"ab");
  EXPECT_EQ((std::vector<std::string>{"ab"}), Lines());
  console->AddToLastLine(u"c");
  EXPECT_EQ((std::vector<std::string>{"abc"}), Lines());
  console->AddToLastLine(u"\b");
  console->AddToLastLine(u"\b");
  EXPECT_EQ((std::vector<std::string>{"a"}), Lines());
  console->Print(u"");
  console->Update();
  console->AddToLastLine(u"\b");
  EXPECT_EQ((std::vector<std::string>{"a", ""}), Lines());
  console->AddToLastLine(nullptr);
  EXPECT_EQ(2u, Lines().size());
}

TEST_F(GRPConsoleTest, TheScrollWindowFollowsTheEndAndTheNotices)
{
  IniWithVisibleLines(5);
  for (int l = 0; l < 3; l++) console->Print(u"line");
  console->Update();
  console->Update();
  EXPECT_EQ(0, console->GetScroll());
  for (uint32_t l = 0; l < 3; l++) EXPECT_TRUE(console->GetLines()->Get(l)->GetVisibility() > 0.5f);

  for (int l = 3; l < 10; l++) console->Printf(u"line %d", l);
  console->Update();
  console->Update();
  // Lines 6 to 9 show, the window's bottom row stays free.
  EXPECT_EQ(6, console->GetScroll());
  const float height = console->GetLineHeight();
  for (uint32_t l = 0; l < 10; l++)
  {
    GRPELEMENT* line = console->GetLines()->Get(l);
    EXPECT_EQ(l >= 6, line->GetVisibility() > 0.5f) << l;
    EXPECT_NEAR((6.0f - (float)l) * height, line->GetNode()->GetPosition()->y, 1e-5f) << l;
  }

  console->Notify(GRPCONSOLE_NOTICE_SCROLLTOP, nullptr);
  console->Notify(GRPCONSOLE_NOTICE_SCROLLBACK, nullptr);
  console->Update();
  EXPECT_EQ(0, console->GetScroll());
  for (uint32_t l = 0; l < 10; l++) EXPECT_EQ(l < 5, console->GetLines()->Get(l)->GetVisibility() > 0.5f) << l;
  console->Notify(GRPCONSOLE_NOTICE_SCROLLFORWARD, nullptr);
  console->Update();
  EXPECT_EQ(1, console->GetScroll());
  console->Notify(GRPCONSOLE_NOTICE_SCROLLEND, nullptr);
  EXPECT_EQ(6, console->GetScroll());

  // A screen-size change empties the console.
  GRPXEVENT event(&screen, GRPXEVENT_TYPE_SCREEN_CHANGESIZE);
  event.SetWidth(kWidth);
  event.SetHeight(kHeight);
  screen.PostEvent(&event);
  EXPECT_TRUE(Lines().empty());
}

namespace
{
// Prints from threads while the main thread turns the queue into lines;
// the lines of each thread, in the order they came.
template <typename CONSOLE>
std::vector<std::vector<int>> PrintFromThreads(CONSOLE* console, int threads, int prints,
                                               const std::function<std::vector<std::string>()>& lines)
{
  std::vector<std::thread> workers;
  std::atomic<int> done{0};
  for (int t = 0; t < threads; t++)
  {
    workers.emplace_back([console, t, prints, &done]() {
      for (int p = 0; p < prints; p++)
      {
        XSTRING text;
        text.Format(u"%d %d", t, p);
        EXPECT_TRUE(console->Print(text.Get()));
      }
      done++;
    });
  }
  while (done.load() < threads) console->Update();
  for (std::thread& worker : workers) worker.join();
  console->Update();
  std::vector<std::vector<int>> out(threads);
  for (const std::string& line : lines())
  {
    int t = -1, p = -1;
    if (sscanf(line.c_str(), "%d %d", &t, &p) != 2 || t < 0 || t >= threads)
    {
      ADD_FAILURE() << line;
      continue;
    }
    out[t].push_back(p);
  }
  return out;
}
}  // namespace

TEST_F(GRPConsoleTest, EightThreadsPrintAThousandLinesEachAndNothingIsLost)
{
  // The queue at full scale: 8,000 prints become 8,000 lines, each thread's
  // in the order it printed them.
  RECORDINGCONSOLE recording(&screen);
  recording.SetFont(font);
  ASSERT_TRUE(recording.Ini(0));
  std::vector<int> expected(1000);
  for (int p = 0; p < 1000; p++) expected[p] = p;
  auto recorded = PrintFromThreads(&recording, 8, 1000, [&recording]() {
    std::vector<std::string> out;
    for (const std::u16string& line : recording.recorded) out.emplace_back(line.begin(), line.end());
    return out;
  });
  EXPECT_EQ(8000u, recording.recorded.size());
  for (int t = 0; t < 8; t++) EXPECT_EQ(expected, recorded[t]) << t;

  // The same through real lines in the scene, at a smaller scale.
  ASSERT_TRUE(console->Ini(0));
  auto lines = PrintFromThreads(console.get(), 8, 25, [this]() { return Lines(); });
  EXPECT_EQ(200u, console->GetLines()->GetSize());
  for (int t = 0; t < 8; t++) EXPECT_EQ(std::vector<int>(expected.begin(), expected.begin() + 25), lines[t]) << t;
}

TEST_F(GRPConsoleTest, IniWithoutTheConsoleFontFailsWithItsTrace)
{
  if (GRPTEXTFONT_Find(u"Console")) GTEST_SKIP() << "a console font is loaded already";
  std::string folder = ::testing::TempDir();
  std::u16string wide(folder.begin(), folder.end());
  XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_FONTS, wide.c_str());
  GRPCONSOLE fontless(&screen);
  TRACERECORDER trace;
  EXPECT_FALSE(fontless.Ini(0));
  bool found = false;
  for (size_t l = 0; l < trace.lines.size(); l++) found |= trace.EndsWith(l, u"TTF file not loaded! arial.ttf");
  EXPECT_TRUE(found);
  EXPECT_FALSE(fontless.Print(u"x"));
  GRPCONSOLE noscreen;
  EXPECT_FALSE(noscreen.Ini(0));
}

TEST_F(GRPConsoleTest, APrintedLineShowsItsGlyphPixels)
{
  // Text size 4: the first line's baseline lies one line height below the
  // top of the window (x and y from -1 to 1 in the console's orthographic
  // view), and "I" is a bar from xMin to xMax of its glyph.
  MEASURE m = Measure("I");
  ASSERT_TRUE(console->Ini(0));
  console->SetTextSize(4.0f);
  console->Maximize();
  console->Print(u"I");
  console->Update();
  ASSERT_EQ(1u, console->GetLines()->GetSize());
  ASSERT_TRUE(console->GetScene()->Render());

  const double baseline = 1.0 - 4.0 * font->GetLineHeight();
  const double left = -1.0 + m.xmin[0] * 4.0 / 6853.0;
  const double right = -1.0 + m.xmax[0] * 4.0 / 6853.0;
  const int row = (int)std::floor((baseline + 0.3 + 1.0) / 2.0 * kHeight);
  int lit = 0;
  for (int x = 0; x < kWidth; x++)
  {
    const double centre = (x + 0.5) / kWidth * 2.0 - 1.0;
    if (centre > left + 0.02 && centre < right - 0.02)
    {
      EXPECT_TRUE(Near(Pixel(x, row), Rgb(1, 1, 1), 0)) << x;
      lit++;
    }
    else if (centre < left - 0.07 || centre > right + 0.07)
    {
      EXPECT_TRUE(Near(Pixel(x, row), Rgb(0, 0, 0), 0)) << x;
    }
  }
  EXPECT_GT(lit, 0);
  // Below the baseline nothing is drawn.
  EXPECT_TRUE(Near(Pixel((int)((left + right + 2.0) / 4.0 * kWidth), (int)((baseline - 0.2 + 1.0) / 2.0 * kHeight)),
                   Rgb(0, 0, 0), 0));
}

TEST_F(GRPConsoleTest, ASceneThatGoesTakesItsConsoleWithIt)
{
  // The console's own scene, deleted by its owner, deletes the console and
  // its lines once.
  GRPCONSOLE* owned = new GRPCONSOLE(&screen);
  owned->SetFont(font);
  ASSERT_TRUE(owned->Ini(0));
  owned->Print(u"line");
  owned->Update();
  GRPSCENE* own = owned->GetScene();
  ASSERT_NE(-1, own->GetObjects()->Find(static_cast<GRPOBJECT*>(owned)));
  delete own;
}

TEST_F(GRPConsoleTest, TheBackgroundPlaneFollowsTheArea)
{
  ASSERT_TRUE(console->Ini(GRPCONSOLE_INI_BACKGROUND));
  GRPELEMENT* background = console->GetBackground();
  ASSERT_NE(nullptr, background);
  EXPECT_EQ(0, background->GetName()->Compare(u"Console Background"));
  EXPECT_NE(-1, console->GetScene()->GetMainPass()->GetElements()->Find(background));
  // Half the window wide and a quarter high (the window is square).
  console->SetArea(0.25f, 0.5f, 0.75f, 0.75f);
  const GRPVECTOR* scale = background->GetNode()->GetScale();
  EXPECT_FLOAT_EQ(0.5f, scale->x);
  EXPECT_FLOAT_EQ(0.25f, scale->y);
  const GRPVECTOR* at = console->GetNode()->GetPosition();
  EXPECT_FLOAT_EQ(0.0f, at->x);
  EXPECT_FLOAT_EQ(0.25f, at->y);
  // A box whose minimum passes its maximum changes nothing.
  console->SetArea(0.8f, 0.0f, 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(0.5f, background->GetNode()->GetScale()->x);
}
