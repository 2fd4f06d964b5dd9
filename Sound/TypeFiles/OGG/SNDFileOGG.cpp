// The Ogg Vorbis sound file over stb_vorbis.

#include "SNDFileOGG.h"

#include <climits>
#include <cstdlib>

#include "SNDFileOGGStb.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"

SNDFILEOGG::~SNDFILEOGG() { Clear(); }

void SNDFILEOGG::Clear()
{
  // Also run by the destructor and at the start and on failure of each load, so a failed load
  // leaves no data and a zero format.
  delete rawdata;
  rawdata = nullptr;
  delete pcm;
  pcm = nullptr;
  samples = 0;
  duration = 0.0f;
  channels = 0;
  samplerate = 0;
}

bool SNDFILEOGG::Load(const XCHAR* path, const XCHAR* filename, bool stream)
{
  Clear();
  name.Set(filename);
  bool read = false;
  XFILE* file = (path && xfactory) ? xfactory->Create_File() : nullptr;
  if (file)
  {
    if (file->Open(path, true))
    {
      rawdata = new XBUFFER(false);
      const int size = file->GetSize();
      // The whole file is read at once; an empty or unreadable file fails.
      read = size > 0 && rawdata->Resize(static_cast<unsigned int>(size)) && file->Read(rawdata->Get(), size);
      file->Close();
    }
    xfactory->Delete_File(file);
  }
  if (read && Decode()) return true;
  XTRACE_PRINTCOLOR(0x84, u"File Load Failed");
  Clear();
  return false;
}

bool SNDFILEOGG::Load(const uint8_t* data, size_t size, const XCHAR* filename)
{
  Clear();
  name.Set(filename);
  // Sizes above INT_MAX are refused because Decode passes the size as an int.
  if (data && size && size <= static_cast<size_t>(INT_MAX))
  {
    rawdata = new XBUFFER(false);
    if (rawdata->Add(data, static_cast<unsigned int>(size)) && Decode()) return true;
  }
  XTRACE_PRINTCOLOR(0x84, u"File Load Failed");
  Clear();
  return false;
}

bool SNDFILEOGG::Decode()
{
  if (!rawdata || !rawdata->GetSize() || rawdata->GetSize() > static_cast<unsigned int>(INT_MAX)) return false;
  int filechannels = 0;
  int rate = 0;
  short* decoded = nullptr;
  // frames counts sample frames per channel; decoded is an interleaved block that this method
  // releases.
  const int frames =
      SNDFILEOGGSTB_DecodeMemory(rawdata->Get(), static_cast<int>(rawdata->GetSize()), &filechannels, &rate, &decoded);
  // Only mono and stereo sounds are played, as with every sound file.
  const bool good = frames > 0 && decoded && (filechannels == 1 || filechannels == 2) && rate > 0 &&
                    static_cast<uint64_t>(frames) * filechannels * 2 <= static_cast<uint64_t>(INT_MAX);
  // good also demands that frames × channels × 2 bytes fit in an int; a failed Add leaves pcm
  // null, which fails the load.
  if (good)
  {
    pcm = new XBUFFER(false);
    // Native-order 16-bit samples, as the other sound files give them.
    if (!pcm->Add(reinterpret_cast<const unsigned char*>(decoded), static_cast<unsigned int>(frames) * filechannels * 2))
    {
      delete pcm;
      pcm = nullptr;
    }
  }
  // The samples are copied into pcm, so the decoder's block is freed on success and failure alike.
  free(decoded);
  if (!pcm) return false;
  channels = static_cast<uint16_t>(filechannels);
  samplerate = rate;
  // Stereo 44100 Hz with 88200 frames: 176400 samples, 352800 bytes, duration 88200 / 44100 = 2.0
  // s.
  samples = frames * filechannels;
  duration = static_cast<float>(static_cast<double>(frames) / rate);
  return true;
}
