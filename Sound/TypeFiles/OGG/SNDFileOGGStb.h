// stb_vorbis's whole-file decoder, built in SNDFileOGGStb.c from Debian's
// libstb-dev header.
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

// Decodes Ogg Vorbis data held in memory into interleaved 16-bit samples
// (malloc'ed into *output, freed by the caller with free). Answers the
// samples per channel, or a negative number when the data cannot be decoded.
int SNDFILEOGGSTB_DecodeMemory(const unsigned char* data, int size, int* channels, int* rate, short** output);

#ifdef __cplusplus
}
#endif
