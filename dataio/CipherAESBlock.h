// The AES block transform (FIPS-197) and the whole-run loops of the chaining
// modes (SP 800-38A), behind one interface with two back-ends: the
// processor's AES instructions where present, and a portable table-driven
// path. The cipher class drives these; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

struct CIPHERAESSCHEDULE
{
  int rounds = 0;
  // Round keys as big-endian words (portable path) and as bytes in the
  // order of the standard (instruction path); enc forward, dec for the
  // equivalent inverse cipher.
  uint32_t encwords[60];
  uint32_t decwords[60];
  alignas(16) uint8_t enc[15][16];
  alignas(16) uint8_t dec[15][16];
};

// Builds the schedule for a key of 16, 24 or 32 bytes; false for any other
// length. The deciphering half is built only when asked for.
bool CIPHERAESEXPANDKEY(const uint8_t* key, int keybytes, bool decipher, CIPHERAESSCHEDULE& schedule);

// The mode loops. in and out may be the same memory for the forward loops
// (ECB, CBC and CFB enciphering, CTR); the deciphering loops of CBC and CFB
// need out apart from in. blocks counts 16-byte blocks, bytes counts bytes.
// iv/counter hold the 16-byte chaining value of the message start.
void CIPHERAESECB(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* in, uint8_t* out, size_t blocks);
void CIPHERAESCBC(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                  size_t blocks);
void CIPHERAESCFB(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                  size_t bytes);
void CIPHERAESCTR(const CIPHERAESSCHEDULE& s, const uint8_t* counter, const uint8_t* in, uint8_t* out, size_t bytes);
