// The Ogg Vorbis decoder: stb_vorbis's implementation, built from Debian's
// libstb-dev header without its standard-I/O part (files are read by the
// caller).
#include "SNDFileOGGStb.h"

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define STB_VORBIS_NO_STDIO

// stb_vorbis counts a code book's lookup values by turning powers of a
// float into int; a file with a large dimension makes the power infinite,
// and that conversion is undefined (the count can come out wrong, and later
// loops divide by powers of it). Its floor goes through this one, which
// keeps the value within int, so the count comes out right.
static double SNDFILEOGGSTB_Floor(double value)
{
  if (value != value) return 0.0;
  if (value >= (double)INT_MAX) return (double)INT_MAX;
  if (value <= (double)INT_MIN) return (double)INT_MIN;
  return floor(value);
}

// stb_vorbis leaves some of its set-up allocations behind when a file's
// set-up turns out broken. Every block it takes is kept on a list of this
// thread's, so that whatever is left once a decode is over is freed, and
// counted against a budget.
typedef union SNDFILEOGGSTBBLOCK
{
  struct
  {
    union SNDFILEOGGSTBBLOCK* previous;
    union SNDFILEOGGSTBBLOCK* next;
  } link;
  max_align_t alignment;
} SNDFILEOGGSTBBLOCK;

static _Thread_local SNDFILEOGGSTBBLOCK* SNDFILEOGGSTB_blocks = NULL;

// What one file's decoder may take in all. A real file's set-up needs a few
// hundred kilobytes; a code book of a forged file can ask for gigabytes,
// and stb_vorbis fills whatever it got element by element.
#define SNDFILEOGGSTB_BUDGET (16u * 1024u * 1024u)
static _Thread_local size_t SNDFILEOGGSTB_spent = 0;

static int SNDFILEOGGSTB_Spend(size_t size)
{
  if (size > SNDFILEOGGSTB_BUDGET - SNDFILEOGGSTB_spent) return 0;
  SNDFILEOGGSTB_spent += size;
  return 1;
}

static void SNDFILEOGGSTB_Link(SNDFILEOGGSTBBLOCK* block)
{
  block->link.previous = NULL;
  block->link.next = SNDFILEOGGSTB_blocks;
  if (SNDFILEOGGSTB_blocks) SNDFILEOGGSTB_blocks->link.previous = block;
  SNDFILEOGGSTB_blocks = block;
}

static void SNDFILEOGGSTB_Unlink(SNDFILEOGGSTBBLOCK* block)
{
  if (block->link.previous)
    block->link.previous->link.next = block->link.next;
  else
    SNDFILEOGGSTB_blocks = block->link.next;
  if (block->link.next) block->link.next->link.previous = block->link.previous;
}

static void* SNDFILEOGGSTB_Malloc(size_t size)
{
  // A negative size stb_vorbis read from a file arrives here huge.
  if (!SNDFILEOGGSTB_Spend(size)) return NULL;
  // Zero-filled: on a broken set-up stb_vorbis frees every entry of a list
  // it had not filled yet.
  SNDFILEOGGSTBBLOCK* block = (SNDFILEOGGSTBBLOCK*)calloc(1, sizeof(SNDFILEOGGSTBBLOCK) + size);
  if (!block) return NULL;
  SNDFILEOGGSTB_Link(block);
  return block + 1;
}

static void SNDFILEOGGSTB_Free(void* memory)
{
  if (!memory) return;
  SNDFILEOGGSTBBLOCK* block = (SNDFILEOGGSTBBLOCK*)memory - 1;
  SNDFILEOGGSTB_Unlink(block);
  free(block);
}

static void* SNDFILEOGGSTB_Realloc(void* memory, size_t size)
{
  if (!memory) return SNDFILEOGGSTB_Malloc(size);
  if (!SNDFILEOGGSTB_Spend(size)) return NULL;
  SNDFILEOGGSTBBLOCK* block = (SNDFILEOGGSTBBLOCK*)memory - 1;
  SNDFILEOGGSTB_Unlink(block);
  SNDFILEOGGSTBBLOCK* grown = (SNDFILEOGGSTBBLOCK*)realloc(block, sizeof(SNDFILEOGGSTBBLOCK) + size);
  if (!grown)
  {
    SNDFILEOGGSTB_Link(block);
    return NULL;
  }
  SNDFILEOGGSTB_Link(grown);
  return grown + 1;
}

static void SNDFILEOGGSTB_FreeLeftovers(void)
{
  SNDFILEOGGSTB_spent = 0;
  while (SNDFILEOGGSTB_blocks)
  {
    SNDFILEOGGSTBBLOCK* block = SNDFILEOGGSTB_blocks;
    SNDFILEOGGSTB_Unlink(block);
    free(block);
  }
}

#define floor(value) SNDFILEOGGSTB_Floor(value)
#define malloc(size) SNDFILEOGGSTB_Malloc(size)
#define free(memory) SNDFILEOGGSTB_Free(memory)
#define realloc(memory, size) SNDFILEOGGSTB_Realloc(memory, size)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wshadow"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop
#undef floor
#undef malloc
#undef free
#undef realloc

// Decodes every frame of an opened file, as stb_vorbis_decode_memory does,
// refusing an output that would not fit an int count of bytes.
static int DecodeFrames(stb_vorbis* vorbis, short** output)
{
  const int limit = vorbis->channels * 4096;
  int total = limit;
  int offset = 0;
  int frames = 0;
  short* data = (short*)malloc((size_t)total * sizeof(*data));
  if (!data) return -2;
  for (;;)
  {
    const int count = stb_vorbis_get_frame_short_interleaved(vorbis, vorbis->channels, data + offset, total - offset);
    if (count == 0) break;
    frames += count;
    offset += count * vorbis->channels;
    if (offset + limit > total)
    {
      if (total > INT_MAX / 4) break;
      short* grown = (short*)realloc(data, (size_t)total * 2 * sizeof(*data));
      if (!grown)
      {
        free(data);
        return -2;
      }
      data = grown;
      total *= 2;
    }
  }
  *output = data;
  return frames;
}

// Little-endian 32-bit number at an offset of a packet; false when its
// bytes are not all there.
static int SNDFILEOGGSTB_Read32(const unsigned char* packet, size_t size, size_t at, uint32_t* value)
{
  if (at > size || size - at < 4) return 0;
  *value = (uint32_t)packet[at] | ((uint32_t)packet[at + 1] << 8) | ((uint32_t)packet[at + 2] << 16) |
           ((uint32_t)packet[at + 3] << 24);
  return 1;
}

// The comment packet (the second packet, from the second page on) holds a
// vendor text and a list of texts, each after its 32-bit length. stb_vorbis
// allocates what those lengths and the list's count say before it reads the
// texts, and on a failed allocation frees through a list it does not have;
// so a file whose lengths or count reach past the packet's own bytes is
// refused here. False for such a file, or one whose pages are not there.
static int SNDFILEOGGSTB_CommentsFit(const unsigned char* data, size_t size)
{
  unsigned char* packet = NULL;
  size_t length = 0;
  size_t at = 0;
  int ended = 0;
  for (int page = 0; !ended; page++)
  {
    if (size - at < 27 || memcmp(data + at, "OggS", 4) != 0)
    {
      // The file ends inside the packet: what came is the packet.
      if (page >= 2 && at == size) break;
      free(packet);
      return 0;
    }
    const size_t segments = data[at + 26];
    if (size - at - 27 < segments)
    {
      free(packet);
      return 0;
    }
    const unsigned char* table = data + at + 27;
    at += 27 + segments;
    for (size_t s = 0; s < segments && !ended; s++)
    {
      const size_t bytes = table[s] < size - at ? table[s] : size - at;
      if (page >= 1)
      {
        unsigned char* grown = (unsigned char*)realloc(packet, length + bytes + 1);
        if (!grown)
        {
          free(packet);
          return 0;
        }
        packet = grown;
        memcpy(packet + length, data + at, bytes);
        length += bytes;
        ended = table[s] < 255;
      }
      at += bytes;
    }
  }

  // Not a comment packet: stb_vorbis refuses it before any length.
  int fits = 1;
  if (length >= 7 && packet[0] == 3 && memcmp(packet + 1, "vorbis", 6) == 0)
  {
    uint32_t vendor = 0, count = 0;
    size_t next = 7;
    fits = SNDFILEOGGSTB_Read32(packet, length, next, &vendor) && vendor <= length - next - 4;
    if (fits)
    {
      next += 4 + vendor;
      fits = SNDFILEOGGSTB_Read32(packet, length, next, &count);
      next += 4;
    }
    for (uint32_t c = 0; fits && c < count; c++)
    {
      uint32_t text = 0;
      fits = SNDFILEOGGSTB_Read32(packet, length, next, &text) && text <= length - next - 4;
      next += 4 + (size_t)text;
    }
  }
  free(packet);
  return fits;
}

int SNDFILEOGGSTB_DecodeMemory(const unsigned char* data, int size, int* channels, int* rate, short** output)
{
  *output = NULL;
  SNDFILEOGGSTB_FreeLeftovers();
  if (!data || size <= 0 || !SNDFILEOGGSTB_CommentsFit(data, (size_t)size)) return -1;
  int error = VORBIS__no_error;
  stb_vorbis* vorbis = stb_vorbis_open_memory(data, size, &error, NULL);
  int frames = -1;
  if (vorbis)
  {
    *channels = vorbis->channels;
    *rate = (int)vorbis->sample_rate;
    frames = DecodeFrames(vorbis, output);
    stb_vorbis_close(vorbis);
  }
  SNDFILEOGGSTB_FreeLeftovers();
  return frames;
}
