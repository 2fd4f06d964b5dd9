// Media frame reader: turns a media file into demuxed packets for the
// codecs. MEDIAFRAMEREADERLIBAV does it over libavformat; the file itself is
// opened through the framework's platform file, and libavformat reads it
// through a custom I/O context whose callbacks go to that file.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XString.h"
#include "base/XVector.h"
#include "MEDIAPacket.h"

class XFILE;
struct AVFormatContext;
struct AVIOContext;
struct AVStream;
struct AVCodec;
struct AVCodecContext;

class MEDIAFRAMEREADER
{
 public:
  MEDIAFRAMEREADER() : endreached(0), wantvideo(0), wantaudio(0), wantsubtitles(0) {}
  virtual ~MEDIAFRAMEREADER() {}

  MEDIAFRAMEREADER(const MEDIAFRAMEREADER&) = delete;
  MEDIAFRAMEREADER& operator=(const MEDIAFRAMEREADER&) = delete;

  // True when a packet of a wanted stream was copied into the packet.
  virtual bool ReadFrame(MEDIAPACKET* packet) { return true; }
  virtual void Rewind() {}
  virtual bool Open(const XSTRING& path) { return false; }
  virtual bool Open(const XCHAR* path) { return false; }
  virtual bool IsEndOfStream() { return true; }

  // Set once the demuxer has no more packets; a rewind leaves it set.
  bool IsEndReached() const { return endreached != 0; }

  void SetWantVideo(bool want) { wantvideo = want; }
  void SetWantAudio(bool want) { wantaudio = want; }
  void SetWantSubtitles(bool want) { wantsubtitles = want; }
  bool GetWantVideo() const { return wantvideo != 0; }
  bool GetWantAudio() const { return wantaudio != 0; }
  bool GetWantSubtitles() const { return wantsubtitles != 0; }

 protected:
  // Written by the reading thread, read by a decoding thread.
  std::atomic<uint8_t> endreached;
  uint8_t wantvideo;
  uint8_t wantaudio;
  uint8_t wantsubtitles;
};

// Size of the I/O buffer handed to libavformat.
#define MEDIAFRAMEREADERLIBAV_IOBUFFERSIZE 32768
// The I/O context reads in packets of at most this many bytes.
#define MEDIAFRAMEREADERLIBAV_MAXPACKETSIZE 30720
// Largest picture, in pixels, that the reader's decoders accept (a 4096 x 4096
// frame): a malformed header cannot make them allocate beyond it.
#define MEDIAFRAMEREADERLIBAV_MAXPIXELS (4096 * 4096)

class MEDIAFRAMEREADERLIBAV : public MEDIAFRAMEREADER
{
 public:
  MEDIAFRAMEREADERLIBAV();
  ~MEDIAFRAMEREADERLIBAV() override;

  bool ReadFrame(MEDIAPACKET* packet) override;
  void Rewind() override;
  bool Open(const XSTRING& path) override;
  bool Open(const XCHAR* path) override;
  bool IsEndOfStream() override { return endofstream != 0; }

  // The I/O callbacks; opaque is the platform file.
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekPacket(void* opaque, int64_t offset, int whence);

  const AVCodec* GetVideoDecoder() { return videodecoder; }
  const AVCodec* GetAudioDecoder() { return audiodecoder; }
  const AVCodec* GetSubtitleDecoder() { return subtitledecoder; }
  AVCodecContext* GetVideoCodecContext() { return videocodeccontext; }
  AVCodecContext* GetAudioCodecContext() { return audiocodeccontext; }
  AVCodecContext* GetSubtitleCodecContext() { return subtitlecodeccontext; }
  AVStream* GetVideoStream() { return videostream; }
  AVStream* GetAudioStream() { return audiostream; }
  AVStream* GetSubtitleStream() { return subtitlestream; }
  int GetVideoStreamIndex() const { return videostreamindex; }
  int GetAudioStreamIndex() const { return audiostreamindex; }
  int GetSubtitleStreamIndex() const { return subtitlestreamindex; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetTimeBaseNum() const { return timebasenum; }
  int GetTimeBaseDen() const { return timebaseden; }
  // The video decoder configuration stored by the container, copied whole.
  XVECTOR<unsigned char>* GetExtraData() { return &extradata; }
  int GetPacketsRead() const { return packetsread; }
  const XSTRING& GetPath() const { return path; }

 private:
  bool OpenStreams(const XSTRING& path);
  void Close();

  int timebasenum;
  int timebaseden;
  int width;
  int height;
  XSTRING path;
  uint8_t endofstream;
  XVECTOR<unsigned char> extradata;
  int packetsread;
  XFILE* file;
  int videostreamindex;
  int audiostreamindex;
  int subtitlestreamindex;
  AVStream* videostream;
  AVStream* audiostream;
  AVStream* subtitlestream;
  AVFormatContext* formatcontext;
  AVIOContext* iocontext;
  const AVCodec* videodecoder;
  const AVCodec* audiodecoder;
  const AVCodec* subtitledecoder;
  // Decoder contexts made from each stream's codec parameters; owned.
  AVCodecContext* videocodeccontext;
  AVCodecContext* audiocodeccontext;
  AVCodecContext* subtitlecodeccontext;
};
