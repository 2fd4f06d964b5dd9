// The enciphered stream: frame bytes against Python's zlib, the frame
// reader's checks and resynchronisation, and XOR and AES over loopback TCP.
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "dataio/Cipher.h"
#include "dataio/CipherAES.h"
#include "dataio/DIOStreamCipher.h"
#include "dataio/DIOStreamTCPIP.h"

namespace
{

std::string Hex(XBUFFER& buffer)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for(unsigned i = 0; i < buffer.GetSize(); i++)
  {
    out += digits[buffer.Get()[i] >> 4];
    out += digits[buffer.Get()[i] & 15];
  }
  return out;
}

std::string Bytes(XBUFFER& buffer)
{
  return std::string((const char*)buffer.Get(), buffer.GetSize());
}

void AESCipher(CIPHERAES& aes, CIPHERKEYSYMMETRICAL& key, CIPHERCHAININGMODE mode)
{
  uint8_t bytes[16];
  for(int i = 0; i < 16; i++) bytes[i] = (uint8_t)(i * 17);
  key.Set(bytes, 16);
  aes.SetKey(&key);
  aes.SetChainingMode(mode);
  aes.SetPaddingType(XBUFFER_PADDINGTYPE_PKCS7);
  aes.SetPaddingAdjustSize(16);
}

}  // namespace

class DIOStreamCipherTest : public NetFixture
{
};

TEST_F(DIOStreamCipherTest, FrameBytesAndReader)
{
  CIPHER xorcipher;
  CIPHERKEYSYMMETRICAL key;
  const uint8_t keybytes[] = {0x5A, 0xA5};
  key.Set(keybytes, 2);
  xorcipher.SetKey(&key);
  XBUFFER frame;
  ASSERT_TRUE(DIOSTREAMCIPHER::BuildFrame(&xorcipher, (const uint8_t*)"hello", 5, frame));
  ASSERT_EQ(frame.GetSize(), 19u);
  if(HavePython())
  {
    TempFolder folder;
    std::string expected = RunPython(folder.path,
                                     "import struct, zlib\n"
                                     "body = bytes(b ^ (0x5A, 0xA5)[i % 2] for i, b in enumerate(b'hello'))\n"
                                     "head = struct.pack('>IBBI', 0xAAE00055, 0, 0, len(body))\n"
                                     "print((head + struct.pack('>I', zlib.crc32(head)) + body).hex())\n",
                                     "");
    EXPECT_EQ(Hex(frame) + "\n", expected);
  }

  // Split arrival, garbage before a frame, a bad check word, a pad count
  // over the size.
  XBUFFER input, output;
  input.Add(frame.Get(), 10);
  EXPECT_EQ(DIOSTREAMCIPHER::ReadFrame(input, &xorcipher, output, 1 << 20, 1 << 20), DIOSTREAMCIPHERFRAME_WAIT);
  input.Add(frame.Get() + 10, 9);
  EXPECT_EQ(DIOSTREAMCIPHER::ReadFrame(input, &xorcipher, output, 1 << 20, 1 << 20), DIOSTREAMCIPHERFRAME_TAKEN);
  EXPECT_EQ(Bytes(output), "hello");
  EXPECT_TRUE(input.IsEmpty());

  XBUFFER bad;
  bad.Add(frame);
  bad.Get()[12] ^= 1;
  input.Add((const uint8_t*)"junk", 4);
  input.Add(bad);
  input.Add(frame);
  output.Empty();
  int dropped = 0;
  for(int i = 0; i < 20 && !input.IsEmpty(); i++)
    if(DIOSTREAMCIPHER::ReadFrame(input, &xorcipher, output, 1 << 20, 1 << 20) == DIOSTREAMCIPHERFRAME_DROPPED) dropped++;
  EXPECT_EQ(Bytes(output), "hello");
  EXPECT_GE(dropped, 2);

  // Room for fewer bytes than the frame holds: it waits.
  input.Add(frame);
  EXPECT_EQ(DIOSTREAMCIPHER::ReadFrame(input, &xorcipher, output, 1 << 20, 2), DIOSTREAMCIPHERFRAME_WAIT);
  // A frame larger than allowed goes.
  EXPECT_EQ(DIOSTREAMCIPHER::ReadFrame(input, &xorcipher, output, 4, 1 << 20), DIOSTREAMCIPHERFRAME_DROPPED);

  CIPHERAES aes;
  CIPHERKEYSYMMETRICAL aeskey;
  AESCipher(aes, aeskey, CIPHERCHAININGMODE_CBC);
  std::string twenty(20, 'q');
  ASSERT_TRUE(DIOSTREAMCIPHER::BuildFrame(&aes, (const uint8_t*)twenty.data(), 20, frame));
  ASSERT_EQ(frame.GetSize(), 14u + 32u);
  EXPECT_EQ(frame.Get()[4], 4);
  EXPECT_EQ(frame.Get()[5], 12);
  EXPECT_EQ(frame.Get()[9], 32);
}

TEST_F(DIOStreamCipherTest, EnciphersBothWaysOverTCP)
{
  struct CASE
  {
    bool aes;
    CIPHERCHAININGMODE mode;
    bool usable;
  } cases[] = {{false, CIPHERCHAININGMODE_UNKNOWN, true},
               {true, CIPHERCHAININGMODE_CBC, true},
               {true, CIPHERCHAININGMODE_CTR, false}};
  for(const CASE& one : cases)
  {
    CIPHER xorcipher;
    CIPHERKEYSYMMETRICAL xorkey;
    const uint8_t keybytes[] = {1, 2, 3};
    xorkey.Set(keybytes, 3);
    xorcipher.SetKey(&xorkey);
    CIPHERAES aes;
    CIPHERKEYSYMMETRICAL aeskey;
    AESCipher(aes, aeskey, one.mode);
    CIPHER* cipher = one.aes ? (CIPHER*)&aes : &xorcipher;
    // Each side has its own cipher object with the same settings.
    CIPHER xorpeer;
    xorpeer.SetKey(&xorkey);
    CIPHERAES aespeer;
    CIPHERKEYSYMMETRICAL aespeerkey;
    AESCipher(aespeer, aespeerkey, one.mode);
    CIPHER* peercipher = one.aes ? (CIPHER*)&aespeer : &xorpeer;

    int port = FreePort(SOCK_STREAM);
    DIOSTREAMTCPIPCONFIG serverconfig, clientconfig;
    serverconfig.SetMode(DIOSTREAMMODE_SERVER);
    serverconfig.SetPort(port);
    serverconfig.GetLocalIP()->Set("127.0.0.1");
    clientconfig.SetMode(DIOSTREAMMODE_CLIENT);
    clientconfig.SetPort(port);
    clientconfig.GetRemoteURL()->Set(u"127.0.0.1");
    DIOSTREAMCIPHER server(&serverconfig, peercipher);
    DIOSTREAMCIPHER client(&clientconfig, cipher);
    EXPECT_EQ(server.Open(), one.usable);
    if(!one.usable)
    {
      EXPECT_FALSE(client.Open());
      continue;
    }
    // The client connects once the server listens.
    ASSERT_TRUE(WaitFor([&] { return serverconfig.GetHandleServer() != -1; }));
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.WaitToConnected(5));
    ASSERT_TRUE(server.WaitToConnected(5));

    std::string message(20, 'm');
    message += "and more";
    EXPECT_EQ(client.Write((const uint8_t*)message.data(), (unsigned)message.size()), message.size());
    ASSERT_TRUE(server.WaitToFilledReadingBuffer((int)message.size(), 5));
    uint8_t got[64] = {0};
    EXPECT_EQ(server.Read(got, sizeof(got)), message.size());
    EXPECT_EQ(std::string((char*)got, message.size()), message);

    server.WriteStr("back\n");
    XSTRING line;
    EXPECT_TRUE(client.ReadStr(line, 5));
    EXPECT_EQ(line.Compare(u"back"), 0);
    client.Close();
    server.Close();
  }
}
