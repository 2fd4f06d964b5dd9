/*
 * Checks the error message table. Messages are added under a unique code, found by code, deleted
 * while the rest keep their order, and freed by the table. A single message holds a code, three
 * values, a title and a text, and null texts leave empty strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XErrorsMsg.h"

namespace {

// Dereferences s, so it is only given pointers returned by getters.
std::u16string Text(const XSTRING* s) { return std::u16string(s->Get()); }

}  // namespace

TEST(XErrorsMsg, AddFindAndDelete)
{
  XERRORSMSG table(u"Errors", u"Table");
  EXPECT_EQ(Text(table.GetTitle()), u"Errors");
  EXPECT_EQ(Text(table.GetText()), u"Table");
  EXPECT_EQ(table.FindMsg(1), nullptr);
  EXPECT_FALSE(table.DeleteMsg(1));
  // An empty table has nothing to delete, so both calls return false.
  EXPECT_FALSE(table.DeleteAllMsg());

  EXPECT_TRUE(table.AddMsg(1, 10, 11, 12, u"one", u"first"));
  EXPECT_TRUE(table.AddMsg(2, 0, 0, 0, u"two", u"second"));
  EXPECT_TRUE(table.AddMsg(3, 0, 0, 0, u"three", u"third"));
  // A second message with code 1 is refused and the count stays at 3.
  EXPECT_FALSE(table.AddMsg(1, 0, 0, 0, u"again", u"again"));
  EXPECT_EQ(table.GetSize(), 3u);

  XERRORMSG* one = table.FindMsg(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetValue1(), 10);
  EXPECT_EQ(one->GetValue2(), 11);
  EXPECT_EQ(one->GetValue3(), 12);
  EXPECT_EQ(Text(one->GetTitle()), u"one");
  EXPECT_EQ(Text(one->GetText()), u"first");
  EXPECT_EQ(one->GetMsg(), one);

  EXPECT_TRUE(table.DeleteMsg(2));
  EXPECT_FALSE(table.DeleteMsg(2));
  ASSERT_EQ(table.GetSize(), 2u);
  // Deleting code 2 leaves codes 1 and 3 in their original order.
  EXPECT_EQ(table.GetMsg(0)->GetCode(), 1);
  EXPECT_EQ(table.GetMsg(1)->GetCode(), 3);

  EXPECT_TRUE(table.DeleteAllMsg());
  EXPECT_EQ(table.GetSize(), 0u);
  EXPECT_FALSE(table.DeleteAllMsg());
  EXPECT_TRUE(table.AddMsg(4, 0, 0, 0, u"four", u"fourth"));  // freed by the destructor
}

TEST(XErrorsMsg, NullTextsLeaveEmptyStrings)
{
  XERRORSMSG table;
  // With a null title the text is left empty too, even though "lost" was passed.
  EXPECT_TRUE(table.AddMsg(5, 1, 2, 3, nullptr, u"lost"));
  XERRORMSG* msg = table.FindMsg(5);
  ASSERT_NE(msg, nullptr);
  EXPECT_TRUE(msg->GetTitle()->IsEmpty());
  EXPECT_TRUE(msg->GetText()->IsEmpty());
  EXPECT_EQ(msg->GetValue3(), 3);

  XERRORMSG m(7, u"title", u"text");
  // Set returns false for the null text, yet the code and title are still updated and the old text
  // is kept.
  EXPECT_FALSE(m.Set(8, u"new", nullptr));
  EXPECT_EQ(m.GetCode(), 8);
  EXPECT_EQ(Text(m.GetTitle()), u"new");
  EXPECT_EQ(Text(m.GetText()), u"text");
  EXPECT_TRUE(m.Set(9, 1, 2, 3, u"a", u"b"));
  EXPECT_EQ(m.GetValue2(), 2);
  EXPECT_FALSE(m.SetTitle(static_cast<const XCHAR*>(nullptr)));
  EXPECT_TRUE(m.Clean());
  EXPECT_EQ(m.GetCode(), 0);
  EXPECT_TRUE(m.GetTitle()->IsEmpty());
}
