// The platform data-I/O factory, name resolution and the adapter list.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "XStringText.h"
#include "Platforms/Windows/DIOWindowsURL.h"
#include "dataio/DIOStreamEnumDevices.h"
#include "dataio/DIOStreamICMP.h"
#include "dataio/DIOStreamTCPIP.h"
#include "dataio/DIOStreamUDP.h"

namespace
{

// Sets the type field directly, so the factory can be handed a configuration of any stream type.
class TYPEDCONFIG : public DIOSTREAMCONFIG
{
 public:
  explicit TYPEDCONFIG(DIOSTREAMTYPE kind) { type = kind; }
};

}  // namespace

class DIOWindowsFactoryTest : public NetFixture
{
};

TEST_F(DIOWindowsFactoryTest, MakesTheSocketStreamsOnly)
{
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  EXPECT_EQ(factory->CreateStreamIO(nullptr), nullptr);
  // Configurations of these types get no stream from the factory.
  for(DIOSTREAMTYPE kind : {DIOSTREAMTYPE_UNKNOWN, DIOSTREAMTYPE_UART, DIOSTREAMTYPE_BLUETOOTH, DIOSTREAMTYPE_SPI,
                            DIOSTREAMTYPE_I2C})
  {
    TYPEDCONFIG config(kind);
    EXPECT_EQ(factory->CreateStreamIO(&config), nullptr) << kind;
  }
  DIOSTREAMICMPCONFIG icmp;
  DIOSTREAMUDPCONFIG udp;
  DIOSTREAMTCPIPCONFIG tcp;
  // ICMP, UDP and TCP configurations each give a stream of the same type that holds the very
  // configuration pointer it was created with.
  for(DIOSTREAMCONFIG* config : std::initializer_list<DIOSTREAMCONFIG*>{&icmp, &udp, &tcp})
  {
    DIOSTREAM* stream = factory->CreateStreamIO(config);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetType(), config->GetType());
    EXPECT_EQ(stream->GetConfig(), config);
    EXPECT_TRUE(factory->DeleteStreamIO(stream));
  }
  // Deleting a null stream, URL or enumerator returns false.
  EXPECT_FALSE(factory->DeleteStreamIO(nullptr));
  EXPECT_FALSE(factory->DeleteURL(nullptr));
  EXPECT_FALSE(factory->DeleteStreamEnumDevices(nullptr));
  // No enumerator exists for local serial ports; the local IP enumerator below does exist.
  EXPECT_EQ(factory->CreateStreamEnumDevices(DIOSTREAMENUMTYPE_UART_LOCAL), nullptr);
}

TEST_F(DIOWindowsFactoryTest, ResolvesNamesAndListsTheLoopback)
{
  // An empty URL resolves successfully to an empty address, and a host under the .invalid domain
  // does not resolve.
  struct CASE
  {
    const XCHAR* url;
    bool resolves;
    const XCHAR* ip;
  } cases[] = {{u"127.0.0.1", true, u"127.0.0.1"},
               {u"", true, u""},
               {u"localhost", true, u"127.0.0.1"},
               {u"no-such-host.invalid", false, u""}};
  for(const CASE& one : cases)
  {
    DIOURL* url = DIOFACTORY::GetInstance()->CreateURL();
    url->Set(one.url);
    XSTRING ip;
    EXPECT_EQ(url->ResolveURL(ip), one.resolves) << Narrow(one.url);
    EXPECT_EQ(ip.Compare(one.ip), 0);
    DIOFACTORY::GetInstance()->DeleteURL(url);
  }
  // The platform URL class built directly from a name, without the factory.
  DIOWINDOWSURL loopback(u"localhost");
  EXPECT_TRUE(loopback.IsLocalAddress());

  DIOSTREAMENUMDEVICES* enumdevices = DIOFACTORY::GetInstance()->CreateStreamEnumDevices(DIOSTREAMENUMTYPE_IP_LOCAL);
  ASSERT_NE(enumdevices, nullptr);
  EXPECT_EQ(enumdevices->GetType(), DIOSTREAMENUMTYPE_IP_LOCAL);
  ASSERT_TRUE(enumdevices->Search());
  bool loopbackfound = false;
  for(uint32_t i = 0; i < enumdevices->GetDevices()->GetSize(); i++)
  {
    auto* device = static_cast<DIOSTREAMDEVICEIP*>(enumdevices->GetDevices()->Get(i));
    EXPECT_EQ(device->GetIndex(), (int)i);
    XSTRING ip;
    device->GetIP()->GetXString(ip);
    if(device->GetIPType() == DIOSTREAMIPDEVICE_TYPE_LOOPBACK && ip.Compare(u"127.0.0.1") == 0) loopbackfound = true;
  }
  EXPECT_TRUE(loopbackfound);
  // The first active adapter is never the loopback.
  DIOSTREAMDEVICEIP* active = static_cast<DIOSTREAMIPLOCALENUMDEVICES*>(enumdevices)->GetFirstActiveDevice();
  if(active)
  {
    EXPECT_NE(active->GetIPType(), DIOSTREAMIPDEVICE_TYPE_LOOPBACK);
  }
  DIOFACTORY::GetInstance()->DeleteStreamEnumDevices(enumdevices);
}
