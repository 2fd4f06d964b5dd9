/*
 * Tests XBUFFER with its optional mutex. A buffer built with the true flag takes a mutex from the
 * global xfactory's Create_Mutex and returns it on destruction, and SetBlocked holds that mutex
 * across several calls. The fixture swaps in TESTFACTORY, with a recursive mutex and a counting
 * XRAND, and restores the previous factory after each test. The tests then cover mutex ownership,
 * concurrent appends, random padding, a trace dump under the lock, packets parsed while another
 * thread fills the buffer, and typed integers with and without a lock.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "BigEndianBufferTest.h"
#include "XBuffer.h"
#include "XFactory.h"
#include "XMutex.h"
#include "XRand.h"

namespace
{
// A re-entrant mutex and a fixed-sequence generator from a test factory.
class RECURSIVEMUTEX : public XMUTEX
{
 public:
  bool Lock() override
  {
    mutex.lock();
    locked = true;
    return true;
  }
  bool UnLock() override
  {
    locked = false;
    mutex.unlock();
    return true;
  }

 private:
  // Recursive, so the thread holding the buffer through SetBlocked can still call methods that
  // lock it again.
  std::recursive_mutex mutex;
};

class COUNTINGRAND : public XRAND
{
 public:
  bool Ini() override { return true; }

 protected:
  // Draws 0xF0, 0xF1, 0xF2 and so on, so the random padding bytes can be predicted.
  int Draw() override { return next++; }
  int next = 0xF0;
};

class TESTFACTORY : public XFACTORY
{
 public:
  XMUTEX* Create_Mutex() override
  {
    created++;
    return new RECURSIVEMUTEX();
  }
  bool Delete_Mutex(XMUTEX* mutex) override
  {
    if(!mutex) return false;
    deleted++;
    delete mutex;
    return true;
  }
  XRAND* CreateRand() override { return new COUNTINGRAND(); }
  bool DeleteRand(XRAND* rand) override
  {
    if(!rand) return false;
    delete rand;
    return true;
  }
  int created = 0;
  int deleted = 0;
};

class XBufferLockTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    // Keeps whatever factory was global before, for TearDown to put back.
    saved = xfactory;
    xfactory = &factory;
  }
  void TearDown() override { xfactory = saved; }
  TESTFACTORY factory;
  XFACTORY* saved = nullptr;
};
}  // namespace

TEST_F(XBufferLockTest, OwnMutexFromTheFactory)
{
  {
    XBUFFER plain;
    // A buffer built without the flag has no mutex, so it cannot be held.
    EXPECT_FALSE(plain.SetBlocked(true));
    EXPECT_FALSE(plain.IsBlocked());
    XBUFFER safe(true);
    XBUFFER sized(5, true);
    EXPECT_EQ(sized.GetSize(), 5u);
    // The two flagged buffers made one mutex each; both go back when the scope ends, as the
    // deleted count of 2 shows.
    EXPECT_EQ(factory.created, 2);
    EXPECT_TRUE(safe.SetBlocked(true));
    EXPECT_TRUE(safe.IsBlocked());
    // Re-entrant for the holder.
    EXPECT_TRUE(safe.Add(static_cast<unsigned char>(1)));
    EXPECT_TRUE(safe.SetBlocked(false));
    EXPECT_FALSE(safe.IsBlocked());
  }
  EXPECT_EQ(factory.deleted, 2);

  // Without a factory a thread-safe buffer still works, unlocked.
  xfactory = nullptr;
  XBUFFER nofactory(true);
  EXPECT_TRUE(nofactory.Add(1u));
  // Without a mutex there is nothing to hold, so SetBlocked answers false.
  EXPECT_FALSE(nofactory.SetBlocked(true));
}

// Two threads each append 500 pairs of their own byte while holding the buffer. Every even-indexed
// byte equals the next one only if no other thread's byte slipped inside a pair.
TEST_F(XBufferLockTest, ConcurrentAppendsAndHeldSequences)
{
  XBUFFER shared(true);
  const int perthread = 500;
  std::vector<std::thread> threads;
  for(int t = 0; t < 2; t++)
  {
    threads.emplace_back([&shared, t]() {
      for(int c = 0; c < perthread; c++)
      {
        // Each pair of bytes goes in as one held sequence.
        shared.SetBlocked(true);
        shared.Add(static_cast<unsigned char>(t));
        shared.Add(static_cast<unsigned char>(t));
        shared.SetBlocked(false);
      }
    });
  }
  for(std::thread& t : threads) t.join();
  ASSERT_EQ(shared.GetSize(), 2u * 2 * perthread);
  for(unsigned int c = 0; c < shared.GetSize(); c += 2) EXPECT_EQ(shared.Get()[c], shared.Get()[c + 1]) << c;
}

TEST_F(XBufferLockTest, RandomPaddingFromTheFactory)
{
  XBUFFER b(12, false);
  // Twelve bytes padded to 16 take three drawn bytes (0xF0 to 0xF2) and a final count byte of 4.
  ASSERT_TRUE(b.AddPadding(16, XBUFFER_PADDINGTYPE_ISO10126));
  ASSERT_EQ(b.GetSize(), 16u);
  EXPECT_EQ(b.Get()[12], 0xF0);
  EXPECT_EQ(b.Get()[13], 0xF1);
  EXPECT_EQ(b.Get()[14], 0xF2);
  EXPECT_EQ(b.Get()[15], 4);
  EXPECT_TRUE(b.RemovePadding());
  EXPECT_EQ(b.GetSize(), 12u);

  xfactory = nullptr;
  // With no factory there is no generator, so the padding is refused and the buffer keeps its 3
  // bytes and no padded mark.
  XBUFFER none(3, false);
  EXPECT_FALSE(none.AddPadding(16, XBUFFER_PADDINGTYPE_ISO10126));
  EXPECT_FALSE(none.IsPadded());
  EXPECT_EQ(none.GetSize(), 3u);
}

#include "XDebugCtrl.h"

namespace
{
// A re-entrant mutex that counts how deep it is held.
class DEPTHMUTEX : public XMUTEX
{
 public:
  bool Lock() override
  {
    mutex.lock();
    depth++;
    return true;
  }
  bool UnLock() override
  {
    depth--;
    mutex.unlock();
    return true;
  }
  // Counts how many times the mutex is currently held, nested locks included.
  int depth = 0;

 private:
  std::recursive_mutex mutex;
};

class DEPTHFACTORY : public XFACTORY
{
 public:
  // Remembers the newest mutex so the test can watch the one the shared buffer took.
  XMUTEX* Create_Mutex() override { return last = new DEPTHMUTEX(); }
  bool Delete_Mutex(XMUTEX* mutex) override
  {
    delete mutex;
    return true;
  }
  DEPTHMUTEX* last = nullptr;
};

// Notes, for every traced line, whether the dumped buffer's lock was held.
class HOLDCHECKTRACE : public XDEBUGCTRL
{
 public:
  // Sets target 0 to the special kind, whose output reaches PrintSpecial here, so each printed
  // line records whether the buffer's mutex was held.
  explicit HOLDCHECKTRACE(DEPTHMUTEX* mutex) : mutex(mutex) { SetTarget(0, XDEBUGCTRLTYPE_SPECIAL, u"viewer"); }
  void PrintSpecial(XDEBUGCTRLTARGET*, uint8_t, const XCHAR*) override { held.push_back(mutex->depth > 0); }
  DEPTHMUTEX* mutex;
  std::vector<bool> held;
};
}  // namespace

TEST_F(XBufferLockTest, TraceDumpHoldsASharedBuffer)
{
  DEPTHFACTORY depthfactory;
  xfactory = &depthfactory;
  XBUFFER shared(true);
  ASSERT_NE(depthfactory.last, nullptr);
  for(int c = 0; c < 40; c++) shared.Add(static_cast<unsigned char>(c));
  HOLDCHECKTRACE trace(depthfactory.last);
  EXPECT_TRUE(trace.PrintDataBlock(0, shared, 1, 16, true, true));
  // Forty bytes at 16 a line make three lines, and the lock was held for each; the depth of 0
  // afterwards shows it was released.
  EXPECT_EQ(trace.held, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(depthfactory.last->depth, 0);
}

#include "XDateTime.h"
#include "XString.h"

// A receiving thread parses packets from a buffer that another thread fills:
// every packet arrives whole and in order.
TEST_F(XBufferLockTest, PacketsParseFromABufferFilledByAnotherThread)
{
  const int count = 200;
  XBUFFER shared(true);
  // The producer builds packets numbered 0 to 199 in nline and appends each whole packet to the
  // shared buffer.
  std::thread producer([&shared]() {
    XDATETIME stamp;
    for(int c = 0; c < count; c++)
    {
      XBUFFER packet;
      ASSERT_TRUE(XDEBUGCTRL::BuildPacket(1, 2, 3, static_cast<uint32_t>(c), &stamp, u"line of the producer", packet));
      shared.Add(packet);
    }
  });

  int parsed = 0;
  bool inorder = true;
  XDATETIME stamp;
  XSTRING line;
  uint32_t publicip, localip, nline;
  uint8_t level;
  // A failed parse means no whole packet yet, so the loop spins; the spin cap bounds the wait if
  // packets stop coming.
  for(long spins = 0; parsed < count && spins < 50000000; spins++)
  {
    if(!XDEBUGCTRL::ParsePacket(shared, publicip, localip, level, nline, &stamp, line)) continue;
    // Packets must arrive in producer order, so the parsed count must equal each packet's number.
    if(nline != static_cast<uint32_t>(parsed)) inorder = false;
    parsed++;
  }
  producer.join();
  while(parsed < count && XDEBUGCTRL::ParsePacket(shared, publicip, localip, level, nline, &stamp, line)) parsed++;
  EXPECT_EQ(parsed, count);
  EXPECT_TRUE(inorder);
  // Each successful parse consumed its packet, so nothing is left.
  EXPECT_TRUE(shared.IsEmpty());
}

// Typed integers through a buffer without a lock (read and written in place)
// and one with a lock (the general path) in lockstep against a byte model:
// every answer, value, size and position agrees, and the bytes are most
// significant first.
TEST_F(XBufferLockTest, TypedIntegersAgreeWithAndWithoutLock)
{
  using V = std::vector<unsigned char>;
  // Integers most significant byte first, the flag restored afterwards.
  struct BIGENDIAN
  {
    // Member initialisers run before the constructor body, so saved holds the flag's value before
    // it is set to true.
    bool saved = XBUFFER::HardwareUseLittleEndian();
    BIGENDIAN() { XBUFFER::SetHardwareUseLittleEndian(true); }
    ~BIGENDIAN() { XBUFFER::SetHardwareUseLittleEndian(saved); }
  } order;
  XBUFFER plain;
  XBUFFER locked(true);
  // Only the locked buffer asked the factory for a mutex.
  ASSERT_EQ(factory.created, 1);
  V model;
  uint32_t state = 11;
  // A fixed seed gives the same operation sequence on every run; the shift drops the generator's
  // weaker low bits.
  auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  auto bigendian = [](uint64_t value, unsigned n) {
    V bytes(n);
    for (unsigned c = 0; c < n; c++)
      bytes[c] = (unsigned char)(value >> (8 * (n - 1 - c)));
    return bytes;
  };
  auto same = [&](const char* step) {
    ASSERT_EQ(plain.GetSize(), model.size()) << step;
    ASSERT_EQ(locked.GetSize(), model.size()) << step;
    ASSERT_EQ(plain.GetPosition(), locked.GetPosition()) << step;
    // The whole bytes now and then (the values read check them throughout).
    if (!model.empty() && (state & 0x1F00) == 0)
    {
      ASSERT_EQ(Bytes(plain), model) << step;
      ASSERT_EQ(Bytes(locked), model) << step;
    }
  };
  for (int round = 0; round < 12000; round++)
  {
    unsigned width = 2u << next(3);  // 2, 4 or 8 bytes
    // The value is spread over the upper, middle and lowest bits, so every byte of an 8-byte write
    // can differ.
    uint64_t value = ((uint64_t)next(1u << 30) << 34) ^ ((uint64_t)next(1u << 30) << 4) ^ next(16);
    // Three of seven choices add, two extract and two read in place.
    switch (next(7))
    {
      case 0:
      case 1:
      case 2:
      {
        // Adds outnumber extractions, so the buffer grows past the point
        // where drained bytes move back to the start of the storage.
        bool a = width == 2 ? plain.Add((uint16_t)value) : width == 4 ? plain.Add((uint32_t)value) : plain.Add(value);
        bool b = width == 2 ? locked.Add((uint16_t)value) : width == 4 ? locked.Add((uint32_t)value) : locked.Add(value);
        ASSERT_TRUE(a && b);
        V bytes = bigendian(value, width);
        model.insert(model.end(), bytes.begin(), bytes.end());
        same("add");
        break;
      }
      case 3:
      case 4:
      {
        uint64_t a = 0, b = 0;
        bool ga, gb;
        if (width == 2)
        {
          uint16_t x = 0, y = 0;
          ga = plain.Extract(x);
          gb = locked.Extract(y);
          a = x, b = y;
        }
        else if (width == 4)
        {
          uint32_t x = 0, y = 0;
          ga = plain.Extract(x);
          gb = locked.Extract(y);
          a = x, b = y;
        }
        else
        {
          ga = plain.Extract(a);
          gb = locked.Extract(b);
        }
        ASSERT_EQ(ga, gb);
        // Extraction must succeed exactly when the model holds at least width bytes.
        ASSERT_EQ(ga, model.size() >= width);
        if (ga)
        {
          ASSERT_EQ(a, b);
          ASSERT_EQ(bigendian(a, width), V(model.begin(), model.begin() + width));
          model.erase(model.begin(), model.begin() + width);
        }
        same("extract");
        break;
      }
      default:
      {
        // From the position (-1) or from a place of its own.
        int where = next(2) ? -1 : (int)next((uint32_t)model.size() + 4);
        uint64_t a = 0, b = 0;
        bool ga, gb;
        if (width == 2)
        {
          uint16_t x = 0, y = 0;
          ga = plain.Get(x, where);
          gb = locked.Get(y, where);
          a = x, b = y;
        }
        else if (width == 4)
        {
          uint32_t x = 0, y = 0;
          ga = plain.Get(x, where);
          gb = locked.Get(y, where);
          a = x, b = y;
        }
        else
        {
          ga = plain.Get(a, where);
          gb = locked.Get(b, where);
        }
        ASSERT_EQ(ga, gb);
        if (ga)
        {
          ASSERT_EQ(a, b);
          // A successful Get leaves the position just past the value, so position minus width
          // finds it in the model whether where was -1 or explicit.
          size_t start = plain.GetPosition() - width;
          ASSERT_EQ(bigendian(a, width), V(model.begin() + start, model.begin() + start + width));
        }
        same("get");
        break;
      }
    }
  }
}
