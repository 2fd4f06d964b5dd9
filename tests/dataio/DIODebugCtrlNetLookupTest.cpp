// The trace's network look-ups through the data-I/O factory.
#include <gtest/gtest.h>

#include <string>

#include "base/XDebugCtrl.h"
#include "dataio/DIODebugCtrlNetLookup.h"
#include "dataio/DIOFactory.h"
#include "dataio/DIOStreamEnumDevices.h"
#include "dataio/DIOURL.h"

namespace
{

// Resolves a few fixed names.
class FAKEURL : public DIOURL
{
 public:
  // The output is emptied first, so a name that is not known leaves it empty. The URL compares its
  // own text, and the numeric address resolves to itself.
  bool ResolveURL(XSTRING& ip) override
  {
    ip.Empty();
    if(Compare(u"viewer") == 0) return ip.Set("127.0.0.1");
    if(Compare(u"192.168.7.7") == 0) return ip.Set(Get());
    return false;
  }
};

// Finds a loopback, an address-less and an Ethernet adapter.
class FAKEIPENUM : public DIOSTREAMIPLOCALENUMDEVICES
{
 public:
  bool Search() override
  {
    DeleteAllDevices();
    Add(DIOSTREAMIPDEVICE_TYPE_LOOPBACK, "127.0.0.1");
    Add(DIOSTREAMIPDEVICE_TYPE_ETHERNET, nullptr);
    Add(DIOSTREAMIPDEVICE_TYPE_UNKNOWN, "10.9.9.9");
    if(withActive) Add(DIOSTREAMIPDEVICE_TYPE_WIFI, "192.168.1.10");
    return true;
  }
  void Add(DIOSTREAMIPDEVICE_TYPE kind, const char* ip)
  {
    // Each device is allocated here and handed to AddDevice. When no address is given, the device
    // keeps its default address.
    DIOSTREAMDEVICEIP* device = new DIOSTREAMDEVICEIP();
    device->SetIPType(kind);
    if(ip) device->GetIP()->Set(ip);
    AddDevice(device);
  }
  bool withActive = true;
};

class FAKEFACTORY : public DIOFACTORY
{
 public:
  // The urls and enums counters count live objects. The tests expect both back at zero, which
  // shows the lookup deletes every object it creates.
  DIOURL* CreateURL() override
  {
    urls++;
    return new FAKEURL();
  }
  bool DeleteURL(DIOURL* url) override
  {
    if(!url) return false;
    urls--;
    delete url;
    return true;
  }
  DIOSTREAMENUMDEVICES* CreateStreamEnumDevices(DIOSTREAMENUMTYPE type) override
  {
    // Only the local IP enumerator is served; any other kind gives null.
    if(type != DIOSTREAMENUMTYPE_IP_LOCAL) return nullptr;
    enums++;
    FAKEIPENUM* enumdevices = new FAKEIPENUM();
    // The flag is copied into each new enumerator, so a test can change it between look-ups.
    enumdevices->withActive = withActive;
    return enumdevices;
  }
  bool DeleteStreamEnumDevices(DIOSTREAMENUMDEVICES* enumdevices) override
  {
    if(!enumdevices) return false;
    enums--;
    delete enumdevices;
    return true;
  }
  int urls = 0;
  int enums = 0;
  bool withActive = true;
};

// Installs a factory as the global one for one test.
class DIODebugCtrlNetLookup : public testing::Test
{
 protected:
  // SetUp installs this factory as the global instance and TearDown clears it. The clearing
  // matters because the test without a factory asserts that none is installed.
  void SetUp() override { DIOFACTORY::SetInstance(&factory); }
  void TearDown() override { DIOFACTORY::SetInstance(nullptr); }

  FAKEFACTORY factory;
  DIODEBUGCTRLNETLOOKUP lookup;
};

}  // namespace

TEST_F(DIODebugCtrlNetLookup, ResolvesThroughAURLObjectAndGivesItBack)
{
  XSTRING ip;
  EXPECT_TRUE(lookup.ResolveURL(u"viewer", ip));
  EXPECT_EQ(std::u16string(ip.Get()), u"127.0.0.1");
  EXPECT_TRUE(lookup.ResolveURL(u"192.168.7.7", ip));
  EXPECT_EQ(std::u16string(ip.Get()), u"192.168.7.7");
  EXPECT_FALSE(lookup.ResolveURL(u"nowhere", ip));
  EXPECT_TRUE(ip.IsEmpty());
  // Zero after three look-ups means every URL object created was deleted.
  EXPECT_EQ(factory.urls, 0);
}

TEST_F(DIODebugCtrlNetLookup, LocalAddressIsTheFirstActiveAdapter)
{
  uint32_t ip = 0;
  EXPECT_TRUE(lookup.GetLocalIP(ip));
  EXPECT_EQ(ip, 0xC0A8010Au);
  EXPECT_EQ(factory.enums, 0);

  factory.withActive = false;
  EXPECT_FALSE(lookup.GetLocalIP(ip));
  // A failed look-up also zeroes the address.
  EXPECT_EQ(ip, 0u);
  EXPECT_EQ(factory.enums, 0);

  // This factory offers nothing that yields a public address, so the call fails.
  EXPECT_FALSE(lookup.GetPublicIP(ip));
}

TEST_F(DIODebugCtrlNetLookup, TraceTargetsUseTheLookUps)
{
  XDEBUGCTRL trace;
  trace.SetNetLookup(&lookup);
  // Only the host part of "viewer:10225" goes through the look-up, which turns it into 127.0.0.1.
  EXPECT_TRUE(trace.SetTarget(0, XDEBUGCTRLTYPE_NET, u"viewer:10225"));
  EXPECT_STREQ(trace.GetTarget(0)->GetIP(), "127.0.0.1");
  EXPECT_EQ(trace.GetLocalIP(), 0xC0A8010Au);
  EXPECT_EQ(trace.GetPublicIP(), 0u);
}

TEST(DIODebugCtrlNetLookupWithoutFactory, NothingIsFound)
{
  ASSERT_EQ(DIOFACTORY::GetInstance(), nullptr);
  DIODEBUGCTRLNETLOOKUP lookup;
  // The stale text and the nonzero address show that a failed look-up still clears its outputs.
  XSTRING ip(u"stale");
  uint32_t address = 5;
  EXPECT_FALSE(lookup.ResolveURL(u"viewer", ip));
  EXPECT_TRUE(ip.IsEmpty());
  EXPECT_FALSE(lookup.GetLocalIP(address));
  EXPECT_EQ(address, 0u);
}

TEST(DIOStreamEnumDevices, OwnsItsRecords)
{
  DIOSTREAMIPLOCALENUMDEVICES enumdevices;
  EXPECT_EQ(enumdevices.GetType(), DIOSTREAMENUMTYPE_IP_LOCAL);
  // On the base enumerator, DeleteAllDevices returns false when there is nothing to delete and
  // true once a device has been added.
  EXPECT_FALSE(enumdevices.DeleteAllDevices());
  EXPECT_EQ(enumdevices.GetFirstActiveDevice(), nullptr);  // the base finds nothing
  DIOSTREAMDEVICEIP* device = new DIOSTREAMDEVICEIP();
  device->GetName()->Set(u"eth0");
  device->SetIndex(3);
  EXPECT_TRUE(enumdevices.AddDevice(device));
  EXPECT_EQ(enumdevices.GetDevices()->GetSize(), 1u);

  DIOSTREAMDEVICEIP copy;
  // CopyFrom carries the index and name across, and the copy reports the IP device type.
  EXPECT_TRUE(copy.CopyFrom(device));
  EXPECT_EQ(copy.GetIndex(), 3);
  EXPECT_EQ(std::u16string(copy.GetName()->Get()), u"eth0");
  EXPECT_EQ(copy.GetType(), DIOSTREAMDEVICETYPE_IP);

  EXPECT_TRUE(enumdevices.DeleteAllDevices());
  EXPECT_EQ(enumdevices.GetDevices()->GetSize(), 0u);
}
