// The platform main: command-line splitting and the quit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TraceRecorder.h"
#include "Windows/XWindowsMain.h"

namespace
{

// Runs CreateParams on one line and copies the resulting parameters out; result, when given,
// receives the call's return value.
std::vector<std::u16string> Split(const XCHAR* line, bool* result = nullptr)
{
  WINDOWSMAIN main;
  XSTRING text(line);
  bool ok = main.CreateParams(text);
  if (result) *result = ok;
  std::vector<std::u16string> params;
  XVECTOR<XSTRING*>* list = main.GetExecParams();
  for (uint32_t c = 0; c < list->GetSize(); c++) params.push_back(list->Get(c)->Get());
  return params;
}

}  // namespace

TEST(WindowsMainTest, CreateParamsSplitsAtEveryBlankOnly)
{
  struct CASE
  {
    const XCHAR* line;
    std::vector<std::u16string> params;
  };
  // Only the space separates: two spaces give an empty parameter between them, leading and
  // trailing spaces give empty ends, quotes do not group words, and a tab stays inside a
  // parameter.
  const CASE cases[] = {
      {u"29", {u"29"}},
      {u"29  x", {u"29", u"", u"x"}},
      {u" 29", {u"", u"29"}},
      {u"29 ", {u"29", u""}},
      {u"\"two words\" 7", {u"\"two", u"words\"", u"7"}},
      {u"a\tb", {u"a\tb"}},
      {u" ", {u"", u""}},
  };
  for (const CASE& c : cases)
  {
    bool ok = false;
    EXPECT_EQ(Split(c.line, &ok), c.params) << std::string(c.line, c.line + std::char_traits<XCHAR>::length(c.line));
    EXPECT_TRUE(ok);
  }

  bool ok = true;
  // An empty line is refused and yields no parameters, unlike a single space, which yields two
  // empty ones.
  EXPECT_TRUE(Split(u"", &ok).empty());
  EXPECT_FALSE(ok);
}

TEST(WindowsMainTest, QuitCodeGivesExitTypeAndShutdownKindButNoShutdown)
{
  TRACERECORDER trace;
  WINDOWSMAIN main;
  // The low 16 bits give the exit type and the bits above the shutdown kind: 4 | (2 << 16) is
  // 131076, giving type 4 and kind 2, while 3 has no upper bits and so kind 0.
  main.TakeQuitCode(4 | (2 << 16));
  EXPECT_EQ(main.GetQuitExitType(), 4);
  EXPECT_EQ(main.GetQuitShutdownKind(), 2);

  main.TakeQuitCode(3);
  EXPECT_EQ(main.GetQuitExitType(), 3);
  EXPECT_EQ(main.GetQuitShutdownKind(), 0);

  // The machine is never rebooted, logged off or powered off.
  for (int kind : {1, 2, 3, 7}) EXPECT_FALSE(main.SystemShutDown(kind));
  EXPECT_TRUE(trace.Has(u"System shutdown of kind 2 requested: refused"));
  size_t lines = trace.lines.size();
  // Kind 0 asks for no shutdown, so it returns false without adding a trace line.
  EXPECT_FALSE(main.SystemShutDown(0));
  EXPECT_EQ(trace.lines.size(), lines);
}
