// URL splitting, the prefix, escaping and slash tidying.
#include <gtest/gtest.h>

#include "XStringText.h"
#include "dataio/DIOURL.h"

TEST(DIOURL, SplitsServerCredentialsAndResource)
{
  struct CASE
  {
    const XCHAR* url;
    const XCHAR* server;
    const XCHAR* login;
    const XCHAR* password;
    const XCHAR* resource;
  } cases[] = {
      {u"http://user:secret@example.org/a/b.html", u"example.org", u"user", u"secret", u"/a/b.html"},
      {u"example.org/x", u"example.org", u"", u"", u"/x"},
      {u"example.org", u"example.org", u"", u"", u""},
      {u"HTTP://example.org/", u"example.org", u"", u"", u"/"},
      {u"user@example.org/x", u"example.org", u"", u"", u"/x"},
      {u"http://example.org:8080/p", u"example.org:8080", u"", u"", u"/p"},
  };
  for(const CASE& one : cases)
  {
    DIOURL url(one.url);
    XSTRING server, login, password, resource;
    EXPECT_TRUE(url.GetHTTPServer(server, login, password));
    EXPECT_EQ(server.Compare(one.server), 0) << Narrow(server.Get());
    EXPECT_EQ(login.Compare(one.login), 0);
    EXPECT_EQ(password.Compare(one.password), 0);
    EXPECT_EQ(url.GetHTTPResource(resource), one.resource[0] != 0);
    EXPECT_EQ(resource.Compare(one.resource), 0) << Narrow(resource.Get());
  }
  DIOURL empty;
  XSTRING a, b, c;
  EXPECT_FALSE(empty.GetHTTPServer(a, b, c));
}

TEST(DIOURL, EscapesAndUnescapes)
{
  struct CASE
  {
    XSTRING text;
    const XCHAR* escaped;
  } cases[] = {
      {XSTRING(u"a b&c&d"), u"a%20b&c&d"},
      {XSTRING(u"a & b"), u"a%20%26%20b"},
      {XSTRING(u"\u00e9"), u"%E9"},
      {XSTRING(u"\u20ac"), u"%20%AC"},
      {XSTRING(u"C:\\x-y_z./"), u"C:\\x-y_z./"},
  };
  // The colon is escaped too.
  cases[4].escaped = u"C%3A\\x-y_z./";
  for(CASE& one : cases)
  {
    DIOURL url;
    url.EncodeUnsafeCharacters(one.text);
    EXPECT_EQ(url.Compare(one.escaped), 0) << Narrow(url.Get());
  }

  struct DECODE
  {
    const XCHAR* url;
    const XCHAR* text;
  } decodes[] = {{u"%41%2F+x", u"A/ x"}, {u"100%", u"100%"}, {u"%4", u"%4"}, {u"%zz!", u"%zz!"}};
  for(const DECODE& one : decodes)
  {
    DIOURL url(one.url);
    XSTRING text;
    url.DecodeUnsafeCharacters(text);
    EXPECT_EQ(text.Compare(one.text), 0) << Narrow(text.Get());
  }
}

TEST(DIOURL, PrefixSlashesAndAddressForm)
{
  DIOURL empty;
  EXPECT_FALSE(empty.AddHTTPPrefix());
  DIOURL host(u"example.org");
  EXPECT_TRUE(host.AddHTTPPrefix());
  EXPECT_EQ(host.Compare(u"http://example.org"), 0);
  EXPECT_FALSE(host.AddHTTPPrefix());

  DIOURL folder(u"C:\\dir");
  EXPECT_TRUE(folder.AddSlash());
  EXPECT_EQ(folder.Compare(u"C:/dir/"), 0);
  EXPECT_FALSE(folder.AddSlash());
  DIOURL trailing(u"a/b//\\\\");
  EXPECT_TRUE(trailing.DeleteTrailingSlashes());
  EXPECT_EQ(trailing.Compare(u"a/b"), 0);
  EXPECT_FALSE(trailing.DeleteTrailingSlashes());

  EXPECT_TRUE(DIOURL(u"127.0.0.1").IsIPAddress());
  EXPECT_TRUE(DIOURL().IsIPAddress());
  EXPECT_FALSE(DIOURL(u"localhost").IsIPAddress());
  XSTRING ip;
  EXPECT_FALSE(DIOURL(u"127.0.0.1").ResolveURL(ip));
}
