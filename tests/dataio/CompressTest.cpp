#include <gtest/gtest.h>

#include <memory>

#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "Reference.h"
#include "base/XBuffer.h"
#include "dataio/CompressGZ.h"
#include "dataio/CompressLZRW1KH.h"
#include "dataio/CompressLZW.h"
#include "dataio/CompressManager.h"
#include "dataio/CompressZIP.h"

// Compresses; the block, or "<failed>".
static BYTES Pack(COMPRESSBASE& c, const BYTES& in, size_t room = 0)
{
  XBUFFER target;
  if (room)
    target.Resize((unsigned int)room);
  if (!c.Compress(in.data(), (int)in.size(), &target))
    return Text("<failed>");
  return BYTES(target.Get(), target.Get() + target.GetSize());
}

// Decompresses into a target of room bytes; the data, or "<failed>".
static BYTES Unpack(COMPRESSBASE& c, const BYTES& in, size_t room)
{
  XBUFFER target;
  target.Resize((unsigned int)room);
  if (!c.Decompress(in.data(), (int)in.size(), &target))
    return Text("<failed>");
  return BYTES(target.Get(), target.Get() + target.GetSize());
}

// Text runs and random bytes mixed, as real data compresses.
static BYTES Mixed(size_t n, uint32_t seed)
{
  BYTES bytes;
  std::mt19937 random(seed);
  const std::string words[] = {"vantrel ", "scene ", "mesh ", "texture ", "0.5 ", "\n"};
  while (bytes.size() < n)
  {
    if (random() % 5)
      for (char c : words[random() % 6])
        bytes.push_back((uint8_t)c);
    else
      bytes.push_back((uint8_t)random());
  }
  bytes.resize(n);
  return bytes;
}

// Counts what the byte hook is handed.
template <typename BASE>
class HOOKED : public BASE
{
 public:
  bool OnByte(bool compress, unsigned char byte, void* parameter) override
  {
    (compress ? packed : unpacked).push_back(byte);
    lastparameter = parameter;
    return true;
  }
  BYTES packed, unpacked;
  void* lastparameter = nullptr;
};

TEST(Compress, ManagerAndStoredCopy)
{
  COMPRESSMANAGER manager;
  for (int type = 0; type <= 7; type++)
  {
    std::unique_ptr<COMPRESSBASE> c(manager.Create((COMPRESSTYPE)type));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), type >= 1 && type <= 4 ? type : COMPRESSTYPE_NONE);
  }
  COMPRESSBASE stored;
  BYTES data = Text("stored bytes");
  EXPECT_EQ(Pack(stored, data, data.size()), data);
  EXPECT_EQ(Unpack(stored, data, data.size()), data);
  EXPECT_EQ(Pack(stored, data), data);  // a target without room grows
  EXPECT_EQ(Pack(stored, {}), Text("<failed>"));

  HOOKED<COMPRESSBASE> hooked;
  int parameter;
  EXPECT_FALSE(hooked.Compress(data.data(), (int)data.size(), (void*)&parameter));
  EXPECT_FALSE(hooked.Decompress(data.data(), 3, (void*)&parameter));
  EXPECT_EQ(hooked.packed, data);
  EXPECT_EQ(hooked.unpacked, Text("sto"));
  EXPECT_EQ(hooked.lastparameter, &parameter);
}

TEST(Compress, ZlibAndGzipWithTheirLimits)
{
  COMPRESS_ZIP zip;
  COMPRESS_GZ gz;
  BYTES repeated(100 * 1024, 'q');
  BYTES zipped = Pack(zip, repeated), gzipped = Pack(gz, repeated);
  ASSERT_GT(zipped.size(), 2u);
  ASSERT_GT(gzipped.size(), 3u);
  EXPECT_EQ(zipped[0], 0x78);
  EXPECT_EQ(Hex(gzipped.data(), 3), "1f8b08");
  EXPECT_EQ(Unpack(zip, zipped, repeated.size()), repeated);
  EXPECT_EQ(Unpack(gz, gzipped, repeated.size()), repeated);

  // Too short to win, the wrong wrapper, too little room, truncation and
  // damage: all refused.
  EXPECT_EQ(Pack(zip, Text("five!")), Text("<failed>"));
  EXPECT_EQ(Pack(gz, Text("five!")), Text("<failed>"));
  XBUFFER cut;
  EXPECT_FALSE(zip.Compress(Text("five!").data(), 5, &cut));
  EXPECT_EQ(cut.GetSize(), 0u);
  EXPECT_EQ(Unpack(zip, gzipped, repeated.size()), Text("<failed>"));
  EXPECT_EQ(Unpack(gz, zipped, repeated.size()), Text("<failed>"));
  EXPECT_EQ(Unpack(zip, zipped, repeated.size() - 1), Text("<failed>"));
  EXPECT_EQ(Unpack(gz, gzipped, repeated.size() - 1), Text("<failed>"));
  BYTES mixed = Mixed(50000, 1);
  for (COMPRESSBASE* c : {(COMPRESSBASE*)&zip, (COMPRESSBASE*)&gz})
  {
    BYTES packed = Pack(*c, mixed);
    for (size_t cut : {packed.size() - 1, packed.size() / 2, (size_t)1})
      EXPECT_EQ(Unpack(*c, BYTES(packed.begin(), packed.begin() + (long)cut), mixed.size()), Text("<failed>"));
    packed[packed.size() / 2] ^= 0x55;
    packed[packed.size() - 6] ^= 0x01;
    EXPECT_EQ(Unpack(*c, packed, mixed.size()), Text("<failed>"));
  }
}

// Our streams read by Python's zlib and gzip -dc; gzip -c output (several
// members too) read here.
TEST(Compress, ZlibAndGzipInteroperate)
{
  TempFolder dir;
  COMPRESS_ZIP zip;
  COMPRESS_GZ gz;
  BYTES data = Mixed(300000, 2);
  WriteBytes(dir / "data", data);
  WriteBytes(dir / "ours.z", Pack(zip, data));
  WriteBytes(dir / "ours.gz", Pack(gz, data));
  EXPECT_EQ(RunPython(dir.path,
                      "import sys, zlib\n"
                      "d = open(sys.argv[1] + '/data', 'rb').read()\n"
                      "print(zlib.decompress(open(sys.argv[1] + '/ours.z', 'rb').read()) == d)\n",
                      dir.path),
            "True\n");
  ASSERT_EQ(Shell("gzip -dc " + (dir / "ours.gz") + " > " + (dir / "back")), "");
  EXPECT_EQ(ReadBytes(dir / "back"), data);

  ASSERT_EQ(Shell("gzip -c " + (dir / "data") + " > " + (dir / "theirs.gz")), "");
  EXPECT_EQ(Unpack(gz, ReadBytes(dir / "theirs.gz"), data.size()), data);

  // Two members one after the other read as the whole of both.
  BYTES second = Text("and a second member");
  WriteBytes(dir / "second", second);
  ASSERT_EQ(Shell("gzip -c " + (dir / "second") + " >> " + (dir / "theirs.gz")), "");
  BYTES both = data;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(Unpack(gz, ReadBytes(dir / "theirs.gz"), both.size()), both);
  // Anything else after a member is refused.
  BYTES trailing = ReadBytes(dir / "theirs.gz");
  trailing.push_back(0);
  EXPECT_EQ(Unpack(gz, trailing, both.size()), Text("<failed>"));
}

TEST(Compress, LZRW1KHExactBlocks)
{
  COMPRESS_LZRW1KH lzrw;
  struct
  {
    BYTES in;
    const char* block;
  } cases[] = {
      {BYTES(1000, 0x41), "40800000" "03d841"},
      {Text("abcabcabcabc"), "401000616263" "0036"},
      {Text("ab"), "806162"},
      {BYTES(16, 7), "408000000000" "07"},
      {{}, "80"},
  };
  for (const auto& c : cases)
  {
    BYTES block = Pack(lzrw, c.in, c.in.size() + 6);
    EXPECT_EQ(Hex(block), c.block);
    EXPECT_EQ(Unpack(lzrw, block, c.in.size() + 1), c.in) << c.block;
  }
  // Fifteen equal bytes: a literal and a match of fourteen from one back.
  EXPECT_EQ(Hex(Pack(lzrw, BYTES(15, 9))), "404000" "09" "001b");
  BYTES random = RandomBytes(100, 3);
  BYTES stored = Pack(lzrw, random);
  EXPECT_EQ(stored.size(), 101u);
  EXPECT_EQ(stored[0], 0x80);

  // A repeat 4095 bytes back is found; 4096 back is out of reach. A run
  // in between keeps the rest of the block short.
  size_t sizes[2];
  for (size_t gap : {4095, 4096})
  {
    BYTES head = RandomBytes(20, 4);
    BYTES data = head;
    data.resize(gap, 0);
    data.insert(data.end(), head.begin(), head.end());
    BYTES block = Pack(lzrw, data);
    sizes[gap - 4095] = block.size();
    EXPECT_EQ(Unpack(lzrw, block, data.size()), data);
  }
  EXPECT_LT(sizes[0] + 10, sizes[1]);
}

TEST(Compress, LZRW1KHRoundTripsAndRefusesBadBlocks)
{
  COMPRESS_LZRW1KH lzrw;
  for (const BYTES& data : {RandomBytes(70000, 5), Mixed(200000, 6), BYTES(100000, 0)})
  {
    BYTES block = Pack(lzrw, data);
    EXPECT_EQ(Unpack(lzrw, block, data.size()), data);
    EXPECT_EQ(Unpack(lzrw, block, data.size() - 1), Text("<failed>"));  // no room
    if (block[0] == 0x80)
      continue;
    // The block records no length: a cut at an item boundary decodes to
    // less, a cut inside an item fails.
    for (size_t cut : {block.size() - 1, block.size() - 2, (size_t)4})
      EXPECT_NE(Unpack(lzrw, BYTES(block.begin(), block.begin() + (long)cut), data.size()), data) << cut;
  }
  EXPECT_EQ(Unpack(lzrw, FromHex("40800000 03"), 5000), Text("<failed>"));
  EXPECT_EQ(Unpack(lzrw, FromHex("40400061 00"), 5000), Text("<failed>"));
  // A distance before the start of the output, and an unknown flag.
  EXPECT_EQ(Unpack(lzrw, FromHex("40800000 20"), 100), Text("<failed>"));
  EXPECT_EQ(Unpack(lzrw, FromHex("41000061"), 100), Text("<failed>"));

  // The hook forms hand the block and the data over byte by byte.
  HOOKED<COMPRESS_LZRW1KH> hooked;
  BYTES data = Text("abcabcabcabc");
  EXPECT_TRUE(hooked.Compress(data.data(), (int)data.size(), (void*)&hooked));
  EXPECT_EQ(Hex(hooked.packed), "40" "6162630036" "1000");
  BYTES block = FromHex("401000616263" "0036");
  EXPECT_TRUE(hooked.Decompress(block.data(), (int)block.size(), (void*)&hooked));
  EXPECT_EQ(hooked.unpacked, data);
  hooked.unpacked.clear();
  BYTES long_ = Mixed(30000, 7);
  BYTES packed = Pack(hooked, long_);
  EXPECT_TRUE(hooked.Decompress(packed.data(), (int)packed.size(), (void*)nullptr));
  EXPECT_EQ(hooked.unpacked, long_);
}

TEST(Compress, LZWBlocksAndRoundTrips)
{
  COMPRESS_LZW lzw;
  EXPECT_EQ(Hex(Pack(lzw, FromHex("4142"))), "080083080908");
  EXPECT_EQ(Hex(Pack(lzw, FromHex("41"))), "080083" "0404");
  BYTES run(5000, 'z');
  BYTES block = Pack(lzw, run);
  EXPECT_LT(block.size(), 130u);
  EXPECT_EQ(Unpack(lzw, block, run.size()), run);
  for (const BYTES& data : {RandomBytes(100000, 8), Mixed(150000, 9), RandomBytes(1, 10)})
  {
    BYTES packed = Pack(lzw, data);
    EXPECT_EQ(Unpack(lzw, packed, data.size()), data);
    EXPECT_EQ(Unpack(lzw, packed, data.size() - 1), Text("<failed>"));
    EXPECT_EQ(Unpack(lzw, BYTES(packed.begin(), packed.end() - 2), data.size()), Text("<failed>"));
  }
  // A code beyond the table, a bad minimum code size, no end code.
  EXPECT_EQ(Unpack(lzw, FromHex("08 00 81 ff ff"), 100), Text("<failed>"));
  EXPECT_EQ(Unpack(lzw, FromHex("0c 00 00"), 100), Text("<failed>"));
  EXPECT_EQ(Unpack(lzw, FromHex("08 00 83 00"), 100), Text("<failed>"));
}

// LZW blocks decode as GIF image data in Pillow, and image data of GIFs
// that Pillow saved decodes here to the pixels Pillow reads back.
TEST(Compress, LZWInteroperatesWithGIF)
{
  TempFolder dir;
  COMPRESS_LZW lzw;
  BYTES pixels = Mixed(200 * 150, 11);
  WriteBytes(dir / "pixels", pixels);
  WriteBytes(dir / "ours.lzw", Pack(lzw, pixels));
  std::string script =
      "import sys, struct\n"
      "from PIL import Image\n"
      "d = sys.argv[1]\n"
      "lzw = open(d + '/ours.lzw', 'rb').read()\n"
      "gif = b'GIF89a' + struct.pack('<HHBBB', 200, 150, 0xF7, 0, 0)\n"
      "gif += bytes(sum(([i, i, i] for i in range(256)), []))\n"
      "gif += b'\\x2c' + struct.pack('<HHHHB', 0, 0, 200, 150, 0) + lzw[:1]\n"
      "body = lzw[1:]\n"
      "for i in range(0, len(body), 255):\n"
      "  gif += bytes([len(body[i:i + 255])]) + body[i:i + 255]\n"
      "gif += b'\\x00\\x3b'\n"
      "open(d + '/ours.gif', 'wb').write(gif)\n"
      "print(Image.open(d + '/ours.gif').tobytes() == open(d + '/pixels', 'rb').read())\n"
      "im = Image.frombytes('P', (200, 150), open(d + '/pixels', 'rb').read())\n"
      "im.putpalette(sum(([i, 255 - i, i // 2] for i in range(256)), []))\n"
      "im.save(d + '/pillow.gif', optimize=False, interlace=False)\n"
      "g = open(d + '/pillow.gif', 'rb').read()\n"
      "p = 13 + (3 << ((g[10] & 7) + 1) if g[10] & 0x80 else 0)\n"
      "while g[p] == 0x21:\n"
      "  p += 2\n"
      "  while g[p]: p += g[p] + 1\n"
      "  p += 1\n"
      "flags = g[p + 9]\n"
      "p += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)\n"
      "out = g[p:p + 1]\n"
      "p += 1\n"
      "while g[p]:\n"
      "  out += g[p + 1:p + 1 + g[p]]; p += g[p] + 1\n"
      "open(d + '/pillow.lzw', 'wb').write(out)\n"
      "open(d + '/pillow.pixels', 'wb').write(Image.open(d + '/pillow.gif').tobytes())\n";
  ASSERT_EQ(RunPython(dir.path, script, dir.path), "True\n");
  BYTES expected = ReadBytes(dir / "pillow.pixels");
  ASSERT_EQ(expected.size(), pixels.size());
  EXPECT_EQ(Unpack(lzw, ReadBytes(dir / "pillow.lzw"), expected.size()), expected);
}
