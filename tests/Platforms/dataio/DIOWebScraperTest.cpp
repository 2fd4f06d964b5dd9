// The web scraper and the public-address look-up against Python's
// http.server on loopback, driven by description files in the resources
// root.
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "PythonHTTPServer.h"
#include "Platforms/TempFolder.h"
#include "base/XPathsManager.h"
#include "dataio/DIODebugCtrlNetLookup.h"
#include "dataio/DIOWebScraperPublicIP.h"

// Every test here is skipped when the Python server is not running. The temporary folder is
// registered as path section 1 so that the description files written by Describe are found by Load
// and by the look-up; TearDown deletes the paths manager singleton again.
class DIOWebScraperTest : public NetFixture
{
 protected:
  void SetUp() override
  {
    NetFixture::SetUp();
    if(!server.Running()) GTEST_SKIP() << "python3 with http.server is not available";
    XPATHSMANAGER::GetInstance().AddPathSection(1, XSTRING(folder.path.c_str()).Get());
  }
  void TearDown() override
  {
    XPATHSMANAGER::DelInstance();
    NetFixture::TearDown();
  }

  // A description with one item whose sources are given as XML text.
  void Describe(const std::string& file, const std::string& item, const std::string& sources)
  {
    // Writes a whole scraper file holding a single item; a second call with the same file name
    // replaces the earlier description.
    TempFolder::WriteText(folder / file, "<?xml version=\"1.0\"?>\n<scraper>\n<item name=\"" + item + "\">\n" +
                                             sources + "</item>\n</scraper>\n");
  }
  std::string Source(const char* path, const char* format, const std::string& values)
  {
    // The URL is the loopback address, the server's port and the path, with no scheme; values are
    // the value elements of that source.
    return std::string("<source url=\"127.0.0.1:") + std::to_string(server.port) + path + "\" format=\"" + format +
           "\">\n" + values + "</source>\n";
  }

  PythonHTTPServer server;
  TempFolder folder;
};

TEST_F(DIOWebScraperTest, TriesSourcesUntilTheRequiredValuesCome)
{
  // The two sources spell the format differently ("JSON" and "json"), and the expectations below
  // show both being read: IP and N come from the second source's /ip.json.
  Describe("items.xml", "PLACE",
           Source("/other.json", "JSON", "<value name=\"IP\" namevalue=\"ip\" priority=\"1\"/>\n"
                                         "<value name=\"S\" namevalue=\"status\" priority=\"0\"/>\n") +
               Source("/ip.json", "json", "<value name=\"IP\" namevalue=\"ip\" priority=\"1\"/>\n"
                                          "<value name=\"N\" namevalue=\"n\" priority=\"0\"/>\n"));
  DIOWEBSCRAPER scraper;
  ASSERT_TRUE(scraper.Load(u"items.xml"));
  // An item name that is not in the description makes Do return false.
  EXPECT_FALSE(scraper.Do(u"ABSENT", 5));
  ASSERT_TRUE(scraper.Do(u"PLACE", 5));
  EXPECT_EQ(XSTRING(scraper.GetValue(u"IP")).Compare(u"203.0.113.7"), 0);
  EXPECT_EQ(XSTRING(scraper.GetValue(u"N")).Compare(u"7"), 0);
  // The first source's value stays.
  EXPECT_EQ(XSTRING(scraper.GetValue(u"S")).Compare(u"ok"), 0);
}

TEST_F(DIOWebScraperTest, HTMLMarkersAndThePublicAddress)
{
  Describe("ws_publicip.xml", "PUBLICIP",
           Source("/bad.html", "HTML", "<value name=\"IP\" start=\"IP:\" end=\"\\x3C/b\\x3E\" priority=\"1\"/>\n"));
  DIOWEBSCRAPERPUBLICIP lookup;
  DIOIP address;
  address.Set("1.2.3.4");
  // An answer that is no address is not taken.
  EXPECT_FALSE(lookup.Get(address, 5));
  XSTRING text;
  address.GetXString(text);
  EXPECT_EQ(text.Compare(u"1.2.3.4"), 0);

  Describe("ws_publicip.xml", "PUBLICIP",
           Source("/ip.html", "HTML", "<value name=\"IP\" start=\"IP:\" end=\"\\x3C/b\\x3E\" priority=\"1\"/>\n"));
  ASSERT_TRUE(lookup.Get(address, 5));
  address.GetXString(text);
  EXPECT_EQ(text.Compare(u"203.0.113.9"), 0);

  // The cache answers without a download, even once the service is gone.
  Describe("ws_publicip.xml", "PUBLICIP", Source("/missing", "HTML", ""));
  DIOIP again;
  // With the last argument true the earlier result is answered from the cache; with it false a
  // download is tried and fails on /missing.
  EXPECT_TRUE(lookup.Get(again, 5, nullptr, true));
  EXPECT_TRUE(again.Compare(address));
  EXPECT_FALSE(lookup.Get(again, 5, nullptr, false));

  // A general description takes precedence over the one asked for.
  Describe("webscraper.xml", "PUBLICIP",
           Source("/ip.json", "JSON", "<value name=\"IP\" namevalue=\"ip\" priority=\"1\"/>\n"));
  DIOIP fromgeneral;
  ASSERT_TRUE(lookup.Get(fromgeneral, 5, nullptr, false));
  fromgeneral.GetXString(text);
  EXPECT_EQ(text.Compare(u"203.0.113.7"), 0);

  // The trace's look-up stays off until enabled.
  DIODEBUGCTRLNETLOOKUP netlookup;
  uint32_t ip = 1;
  // Even while the look-up is disabled, the output is set to 0.
  EXPECT_FALSE(netlookup.GetPublicIP(ip));
  EXPECT_EQ(ip, 0u);
  netlookup.SetPublicIPLookupEnabled(true);
  EXPECT_TRUE(netlookup.GetPublicIP(ip));
  EXPECT_EQ(ip, (203u << 24) | (0u << 16) | (113u << 8) | 7u);
}

TEST(DIOWebScraperExtract, FirstMarkersAndTrimmedText)
{
  XBUFFER page;
  const char* html = "<a> one </a><a>two</a><c>   </c>";
  // 32 is the length of the text without its terminator: 12 + 10 + 10 characters.
  page.Add((const uint8_t*)html, 32);
  XSTRING out;
  // The first start marker and the first end marker after it are used, and the text between them
  // is trimmed to "one". Content that is only spaces, a start marker that is missing, or an empty
  // start marker all make it fail.
  EXPECT_TRUE(DIOWEBSCRAPER::ExtractString(u"<a>", u"</a>", &page, false, out));
  EXPECT_EQ(out.Compare(u"one"), 0);
  EXPECT_FALSE(DIOWEBSCRAPER::ExtractString(u"<c>", u"</c>", &page, false, out));
  EXPECT_FALSE(DIOWEBSCRAPER::ExtractString(u"<x>", u"</a>", &page, false, out));
  EXPECT_FALSE(DIOWEBSCRAPER::ExtractString(u"", u"</a>", &page, false, out));

  DIOWEBSCRAPERCACHE cache;
  // The first result is heap-allocated and the test never deletes it. The second is refused
  // because its id is already present, so the lookup still returns the first.
  DIOWEBSCRAPERCACHERESULT* first = new DIOWEBSCRAPERCACHERESULT();
  DIOWEBSCRAPERCACHERESULT second;
  EXPECT_TRUE(cache.AddResult(XSTRING(u"id"), first));
  EXPECT_FALSE(cache.AddResult(XSTRING(u"id"), &second));
  EXPECT_EQ(cache.GetResult(XSTRING(u"id")), first);
}
