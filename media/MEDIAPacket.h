// One demuxed packet on its way from a frame reader to a codec. Whoever
// holds the packet owns its payload (array new) and the packet itself.
#pragma once

#include <cstdint>

enum MEDIAPACKET_TYPE
{
  MEDIAPACKET_TYPE_UNKNOWN = 0,
  MEDIAPACKET_TYPE_VIDEO = 1,
  MEDIAPACKET_TYPE_AUDIO = 2,
  MEDIAPACKET_TYPE_SUBTITLE = 3
};

// Size of the demuxer's sample-skip note: samples to drop at the start of
// the decoded packet and at its end (32-bit little-endian each), then the
// two reason bytes.
#define MEDIAPACKET_SKIPSAMPLESSIZE 10

struct MEDIAPACKET
{
  unsigned char* data = nullptr;
  int size = 0;
  int64_t pts = 0;
  int64_t dts = 0;
  // Duration in seconds; left unchanged when the reader does not compute it.
  double seconds = 0.0;
  // MEDIAPACKET_TYPE; left unchanged for a packet of any other stream.
  int type = MEDIAPACKET_TYPE_UNKNOWN;
  // The demuxer's note of leading and trailing samples that are not part of
  // the sound (encoder delay and padding), so that the decoder drops them.
  uint8_t hasskipsamples = 0;
  uint8_t skipsamples[MEDIAPACKET_SKIPSAMPLESSIZE] = {};
};
