// The video codecs. VIDEOCODEC is the abstract video codec on the media
// codec base; VIDEOCODECH264 adds the frame reader and the sequence
// parameter set parser; VIDEOCODECH264FFMPEG decodes with libavcodec.
//
// Work is split over two threads. On the main thread, once per rendered
// frame, Render reads one packet into the queue and uploads a finished
// picture into three single-channel textures (Y, U, V) drawn by the "VID"
// program on a plane of the renderer's scene 1. On the player's thread,
// Update decodes queued packets whenever the next frame is due by the
// codec's clock and copies the picture's planes into CPU buffers. The
// codec's mutex guards the queue, the plane buffers and the picture size;
// decoding runs outside it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XBuffer.h"
#include "base/XList.h"
#include "base/XVector.h"
#include "media/MEDIACodec.h"
#include "media/MEDIAPacket.h"

class GRPELEMENT;
class GRPMATERIAL;
class GRPOBJECT;
class GRPSCENE;
class GRPTEXTUREEXT;
class GRPVIEWPORT;
class MEDIAFRAMEREADERLIBAV;
class SNDSTREAMELEMENT;
class VIDEOPLAYER;
class XMUTEX;
class XTIMER;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Scale modes: 2 fits the plane to the viewport keeping the picture's
// aspect; any other value leaves the plane unscaled.
enum VIDEOCODEC_SCALEMODE
{
  VIDEOCODEC_SCALEMODE_NONE = 0,
  VIDEOCODEC_SCALEMODE_FIT = 2
};

// Compressed video the queue holds at most before Render stops reading.
inline constexpr uint32_t VIDEOCODEC_MAXQUEUEDBYTES = 0xA00000;
// Pixel format of planar YUV 4:2:0 pictures, the only one shown.
inline constexpr int VIDEOCODEC_PIXELFORMAT_YUV420P = 0;

class VIDEOCODEC : public MEDIACODEC
{
 public:
  explicit VIDEOCODEC(VIDEOPLAYER* owner);
  ~VIDEOCODEC() override;

  MEDIAFRAMEREADER* GetFrameReader() override = 0;
  bool Open(const XSTRING& path) override { return Open(path.Get()); }
  bool Open(const XCHAR* path) override { return true; }
  bool Play() override { return true; }
  bool Stop() override { return true; }
  void Update() override {}
  bool Decode(XBUFFER* output, MEDIAPACKET* packet) override { return true; }

  // Per-frame read and upload, on the main thread.
  virtual void Render() {}
  virtual void SetScaleMode(int mode) { scalemode = mode; }
  int GetScaleMode() const { return scalemode; }
  virtual uint32_t GetWidth() { return width; }
  virtual uint32_t GetHeight() { return height; }
  virtual float GetFrameRate() { return framerate; }
  // Parses a sequence parameter set (bytes from the profile byte on).
  virtual bool ParseSPS(const XVECTOR<unsigned char>& sps) { return true; }

  bool IsEnded() const { return ended != 0; }
  bool IsStarted() const { return started != 0; }
  VIDEOPLAYER* GetOwner() { return owner; }

 protected:
  std::atomic<uint8_t> ended;
  uint8_t started;
  int32_t scalemode;
  uint32_t width;
  uint32_t height;
  float framerate;
  VIDEOPLAYER* owner;
};

class VIDEOCODECH264 : public VIDEOCODEC
{
 public:
  explicit VIDEOCODECH264(VIDEOPLAYER* owner);
  // Deletes the reader.
  ~VIDEOCODECH264() override;

  MEDIAFRAMEREADER* GetFrameReader() override;
  bool Open(const XSTRING& path) override { return Open(path.Get()); }
  // Opens the reader wanting video (and the audio stream, whose layout Play
  // checks); on failure traces "Can't Open File %s" and drops the reader.
  bool Open(const XCHAR* path) override;
  bool Play() override { return false; }
  bool Stop() override { return false; }

  // Reads the fields of a sequence parameter set through a bounded bit
  // reader (emulation-prevention bytes removed first): width and height
  // after cropping, and the frame rate of the timing information (25 when
  // absent). False when the data ends before the fields do or a count is
  // out of range.
  bool ParseSPS(const XVECTOR<unsigned char>& sps) override;

  MEDIAFRAMEREADERLIBAV* GetReader() { return reader; }

 protected:
  MEDIAFRAMEREADERLIBAV* reader;
  XVECTOR<unsigned char> sps;
  XVECTOR<unsigned char> pps;
  XVECTOR<unsigned char> sei;
};

class VIDEOCODECH264FFMPEG : public VIDEOCODECH264
{
 public:
  // Makes the reader, the timer, the mutex, the plane buffers and, when the
  // owner has a sound factory, a sound stream element.
  explicit VIDEOCODECH264FFMPEG(VIDEOPLAYER* owner);
  // Deletes the reader, the queued packets, the timer, the mutex, the plane
  // (with its material and textures) and the plane buffers.
  ~VIDEOCODECH264FFMPEG() override;

  bool Play() override;
  bool Stop() override { return true; }
  // Decodes on the clock (the player's thread).
  void Update() override;
  // Reads one packet and uploads a waiting picture (the main thread).
  void Render() override;

  bool CreatePlane();
  void DestroyPlane();

  // Copies a waiting picture's planes and clears the frame-ready flag;
  // false when none waits. For callers that show pictures without GL.
  bool TakePicture(XBUFFER& y, XBUFFER& u, XBUFFER& v, uint32_t& picturewidth, uint32_t& pictureheight);
  // Packets of each kind the reader has given.
  uint32_t GetVideoPackets() const { return videopackets; }
  uint32_t GetAudioPackets() const { return audiopackets; }
  uint64_t GetFramePeriod() const { return frameperiod; }
  // The codec's clock (for callers that drive it by hand).
  XTIMER* GetTimer() { return timer; }
  GRPOBJECT* GetObject() { return object; }
  GRPELEMENT* GetPlane() { return plane; }
  GRPMATERIAL* GetMaterial() { return material; }
  SNDSTREAMELEMENT* GetSoundStream() { return soundstream; }

 private:
  // Copies the frame's planes into the buffers (under the mutex).
  void StorePicture(AVFrame* frame);
  // Sends one packet (null: the drain) to the video decoder.
  bool SendPacket(MEDIAPACKET* packet);
  void DecodeAudio(MEDIAPACKET* packet);
  GRPSCENE* GetScene();

  uint64_t frameperiod;
  uint64_t nextframedue;
  XMUTEX* mutex;
  XTIMER* timer;
  XLIST<MEDIAPACKET*> queue;
  XLIST<MEDIAPACKET*> unused;
  uint32_t queuedbytes;
  uint8_t frameready;
  // The decoder has been sent its drain packet.
  bool draining;
  XBUFFER* yplane;
  XBUFFER* uplane;
  XBUFFER* vplane;
  GRPTEXTUREEXT* ytexture;
  GRPTEXTUREEXT* utexture;
  GRPTEXTUREEXT* vtexture;
  GRPMATERIAL* material;
  GRPOBJECT* object;
  GRPELEMENT* plane;
  GRPVIEWPORT* viewport;
  GRPSCENE* scene;
  SNDSTREAMELEMENT* soundstream;
  std::atomic<uint32_t> videopackets;
  std::atomic<uint32_t> audiopackets;
};
