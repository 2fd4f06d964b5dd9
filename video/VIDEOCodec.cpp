/*
 * Plays an H.264 file through libavcodec, fed by a media frame reader. Render reads one packet per
 * call, queues video packets up to a byte limit, and runs audio packets through the audio decoder
 * only to drop the output. Update, paced by the frame period, feeds queued packets to the video
 * decoder and stores each YUV420P picture in three plane buffers. A later Render uploads a waiting
 * picture into three textures on a plane in renderer scene 1, or TakePicture hands it out instead.
 * The queue, its byte count, the picture flag, the planes and the size are shared under one mutex;
 * Open and Play come before Render and Update.
 */
#include "VIDEOCodec.h"

#include <GL/glew.h>

#include <cstring>
#include <new>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include "VIDEOPlayer.h"
#include "Sound/SNDFactory.h"
#include "base/XBufferBits.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XTimer.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPRenderServices.h"
#include "media/MEDIAFrameReader.h"

namespace
{
// Holds an XMUTEX for a scope.
class LOCK
{
 public:
  // A null mutex makes the lock do nothing, so guarded sections run unguarded when the factory
  // gave no mutex.
  explicit LOCK(XMUTEX* mutex) : mutex(mutex)
  {
    if (mutex) mutex->Lock();
  }
  ~LOCK()
  {
    if (mutex) mutex->UnLock();
  }
  LOCK(const LOCK&) = delete;
  LOCK& operator=(const LOCK&) = delete;

 private:
  XMUTEX* mutex;
};

// A packet owns its data as an array and is itself a single object.
void DeletePacket(MEDIAPACKET* packet)
{
  if (!packet) return;
  delete[] packet->data;
  delete packet;
}

// A libavcodec packet carrying a copy of the media packet's data.
AVPacket* ToAVPacket(const MEDIAPACKET* packet)
{
  AVPacket* out = av_packet_alloc();
  if (!out) return nullptr;
  // The data is copied into libav's own buffer, which av_new_packet pads with zeros, so the media
  // packet can be deleted right after sending. A null or empty packet yields an allocated packet
  // with no data.
  if (packet && packet->data && packet->size > 0)
  {
    if (av_new_packet(out, packet->size) < 0)
    {
      av_packet_free(&out);
      return nullptr;
    }
    std::memcpy(out->data, packet->data, packet->size);
    out->pts = packet->pts;
    out->dts = packet->dts;
  }
  return out;
}

// Copies rows of a plane: one block when the line size equals the width.
void CopyPlane(XBUFFER* target, const uint8_t* source, int linesize, uint32_t width, uint32_t height)
{
  const uint32_t size = width * height;
  if (target->GetSize() != size) target->Resize(size);
  if (!size || !source) return;
  uint8_t* out = target->Get();
  // A line size equal to the width means no row padding, so one copy serves. Otherwise rows go one
  // by one: width 640 with line size 704 skips 64 bytes after each row.
  if ((uint32_t)linesize == width)
  {
    std::memcpy(out, source, size);
    return;
  }
  for (uint32_t row = 0; row < height; row++) std::memcpy(out + row * width, source + (size_t)row * linesize, width);
}
}  // namespace

// ---- VIDEOCODEC ---------------------------------------------------------------------

VIDEOCODEC::VIDEOCODEC(VIDEOPLAYER* owner)
    : ended(0), started(0), scalemode(0), width(0), height(0), framerate(0.0f), owner(owner)
{
}

VIDEOCODEC::~VIDEOCODEC()
{
  owner = nullptr;
}

// ---- VIDEOCODECH264 -------------------------------------------------------------------

VIDEOCODECH264::VIDEOCODECH264(VIDEOPLAYER* owner) : VIDEOCODEC(owner), reader(nullptr) {}

VIDEOCODECH264::~VIDEOCODECH264()
{
  // Deleting null is harmless here when a derived destructor has already freed and cleared the
  // reader.
  delete reader;
  reader = nullptr;
  framereader = nullptr;
}

MEDIAFRAMEREADER* VIDEOCODECH264::GetFrameReader()
{
  return reader;
}

bool VIDEOCODECH264::Open(const XCHAR* path)
{
  // After a failed Open the reader is deleted, so every later Open returns false here.
  if (!reader) return false;
  reader->SetWantVideo(true);
  // The audio stream's decoder context tells Play the channel layout; its
  // packets are decoded and dropped.
  reader->SetWantAudio(true);
  if (path && reader->Open(path)) return true;
  XTRACE_PRINTCOLOR(0x84, u"Can't Open File %s", path ? path : u"");
  delete reader;
  reader = nullptr;
  framereader = nullptr;
  return false;
}

// Reads width, height and frame rate from an H.264 sequence parameter set whose bytes begin at
// profile_idc, and skips every other field. On an out-of-range value, or once reading has passed
// the end of the data, it returns false and leaves the fields unchanged.
bool VIDEOCODECH264::ParseSPS(const XVECTOR<unsigned char>& spsbytes)
{
  // The payload without its emulation-prevention bytes (0x000003 -> 0x0000).
  XBUFFER data;
  int zeros = 0;
  for (uint32_t c = 0; c < spsbytes.GetSize(); c++)
  {
    const unsigned char byte = spsbytes.Get(c);
    // Two zeros followed by 3 mark an inserted byte: 00 00 03 01 becomes 00 00 01. The zero count
    // then restarts.
    if (zeros >= 2 && byte == 3)
    {
      zeros = 0;
      continue;
    }
    zeros = byte ? 0 : zeros + 1;
    data.Add(byte);
  }
  XBUFFERBITS bits(&data);
  const uint64_t available = (uint64_t)data.GetSize() * 8;
  // The reader's position is compared with the data length only at the points below, not before
  // each read.
  auto overrun = [&]() { return (uint64_t)bits.GetBytePosition() * 8 + bits.GetBitPosition() > available; };

  const unsigned int profile = bits.GetBits(8);
  bits.GetBits(8);  // constraint flags
  bits.GetBits(8);  // level
  bits.GetUE();     // seq_parameter_set_id
  unsigned int chromaformat = 1;
  // Only these profiles carry the chroma format, bit depths and scaling lists. For the rest,
  // chroma format 1 (4:2:0) is assumed.
  switch (profile)
  {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134:
    {
      chromaformat = bits.GetUE();
      if (chromaformat > 3) return false;
      if (chromaformat == 3) bits.GetBits(1);  // separate_colour_plane_flag
      bits.GetUE();                            // bit_depth_luma_minus8
      bits.GetUE();                            // bit_depth_chroma_minus8
      bits.GetBits(1);                         // qpprime_y_zero_transform_bypass_flag
      if (bits.GetBits(1))                     // seq_scaling_matrix_present_flag
      {
        // Chroma format 3 has 12 scaling lists, the others 8. The first six lists hold 16 entries
        // and the rest 64, and a next scale of 0 ends a list early.
        const int lists = chromaformat == 3 ? 12 : 8;
        for (int list = 0; list < lists; list++)
        {
          if (!bits.GetBits(1)) continue;
          // The list's deltas, as the standard lays them out.
          const int size = list < 6 ? 16 : 64;
          int last = 8;
          int next = 8;
          for (int j = 0; j < size && next != 0; j++)
          {
            const int delta = bits.GetSE();
            if (delta < -128 || delta > 127) return false;
            next = (last + delta + 256) % 256;
            if (next) last = next;
            if (overrun()) return false;
          }
        }
      }
      break;
    }
    default:
      break;
  }
  bits.GetUE();  // log2_max_frame_num_minus4
  const unsigned int pocType = bits.GetUE();
  if (pocType == 0)
    bits.GetUE();  // log2_max_pic_order_cnt_lsb_minus4
  else if (pocType == 1)
  {
    bits.GetBits(1);  // delta_pic_order_always_zero_flag
    bits.GetSE();     // offset_for_non_ref_pic
    bits.GetSE();     // offset_for_top_to_bottom_field
    const unsigned int cycle = bits.GetUE();
    if (cycle > 255) return false;
    for (unsigned int c = 0; c < cycle; c++) bits.GetSE();
  }
  else if (pocType > 2)
    return false;
  bits.GetUE();     // max_num_ref_frames
  bits.GetBits(1);  // gaps_in_frame_num_value_allowed_flag
  const unsigned int widthmbs = bits.GetUE() + 1;
  const unsigned int heightunits = bits.GetUE() + 1;
  const unsigned int framembsonly = bits.GetBits(1);
  if (!framembsonly) bits.GetBits(1);  // mb_adaptive_frame_field_flag
  bits.GetBits(1);                     // direct_8x8_inference_flag
  unsigned int left = 0, right = 0, top = 0, bottom = 0;
  if (bits.GetBits(1))
  {
    left = bits.GetUE();
    right = bits.GetUE();
    top = bits.GetUE();
    bottom = bits.GetUE();
  }
  if (overrun() || widthmbs > 1024 || heightunits > 1024) return false;
  // Crop offsets count 2 pixels each. For 1920×1080, 120 macroblocks give 1920; 68 height units
  // with frame_mbs_only 1 give 1088, and a bottom crop of 4 takes off 8, leaving 1080. A flag of 0
  // doubles the height units.
  const int64_t w = (int64_t)widthmbs * 16 - 2 * (int64_t)left - 2 * (int64_t)right;
  const int64_t h = (int64_t)(2 - framembsonly) * heightunits * 16 - 2 * (int64_t)top - 2 * (int64_t)bottom;
  if (w <= 0 || h <= 0) return false;

  // Without timing info the rate stays 25. Time scale 50 with tick 1 gives 50 / 1 / 2 = 25,
  // following the standard's formula for frame rate from these fields.
  float rate = 25.0f;
  if (bits.GetBits(1))  // vui_parameters_present_flag
  {
    if (bits.GetBits(1))  // aspect_ratio_info_present_flag
    {
      if (bits.GetBits(8) == 255) bits.GetBits(32);  // extended sample aspect ratio
    }
    if (bits.GetBits(1)) bits.GetBits(1);  // overscan
    if (bits.GetBits(1))                   // video_signal_type_present_flag
    {
      bits.GetBits(3);
      bits.GetBits(1);
      if (bits.GetBits(1)) bits.GetBits(24);  // colour description
    }
    if (bits.GetBits(1))  // chroma_loc_info_present_flag
    {
      bits.GetUE();
      bits.GetUE();
    }
    if (bits.GetBits(1))  // timing_info_present_flag
    {
      const unsigned int tick = bits.GetBits(32);
      const unsigned int scale = bits.GetBits(32);
      bits.GetBits(1);  // fixed_frame_rate_flag
      if (overrun()) return false;
      if (tick)
      {
        rate = (float)scale / (float)tick / 2.0f;
        XTRACE_PRINTCOLOR(0x84, u"FPS: %d", (int)rate);
      }
    }
  }
  if (overrun()) return false;
  width = (uint32_t)w;
  height = (uint32_t)h;
  framerate = rate;
  return true;
}

// ---- VIDEOCODECH264FFMPEG ---------------------------------------------------------------

VIDEOCODECH264FFMPEG::VIDEOCODECH264FFMPEG(VIDEOPLAYER* owner)
    : VIDEOCODECH264(owner),
      frameperiod(0),
      nextframedue(0),
      mutex(nullptr),
      timer(nullptr),
      queuedbytes(0),
      frameready(0),
      draining(false),
      yplane(nullptr),
      uplane(nullptr),
      vplane(nullptr),
      ytexture(nullptr),
      utexture(nullptr),
      vtexture(nullptr),
      material(nullptr),
      object(nullptr),
      plane(nullptr),
      viewport(nullptr),
      scene(nullptr),
      soundstream(nullptr),
      videopackets(0),
      audiopackets(0)
{
  // The reader is shared with the base class through framereader, and the queue accepts duplicate
  // entries. Without a factory there is no timer or mutex, and LOCK then locks nothing.
  reader = new (std::nothrow) MEDIAFRAMEREADERLIBAV();
  framereader = reader;
  queue.SetAllowDuplicates(true);
  if (xfactory)
  {
    timer = xfactory->CreateTimer();
    if (timer) timer->Reset();
    mutex = xfactory->Create_Mutex();
  }
  yplane = new (std::nothrow) XBUFFER(false);
  uplane = new (std::nothrow) XBUFFER(false);
  vplane = new (std::nothrow) XBUFFER(false);
  if (owner && owner->GetSoundFactory()) soundstream = owner->GetSoundFactory()->CreateStreamElement();
}

VIDEOCODECH264FFMPEG::~VIDEOCODECH264FFMPEG()
{
  delete reader;
  reader = nullptr;
  framereader = nullptr;
  {
    LOCK lock(mutex);
    // Queued packets are freed under the mutex, before the mutex itself is deleted below.
    for (uint32_t c = 0; c < queue.GetSize(); c++) DeletePacket(queue.Get(c));
    queue.DeleteAll();
    queuedbytes = 0;
  }
  if (xfactory)
  {
    if (timer) xfactory->DeleteTimer(timer);
    if (mutex) xfactory->Delete_Mutex(mutex);
  }
  timer = nullptr;
  mutex = nullptr;
  DestroyPlane();
  delete yplane;
  delete uplane;
  delete vplane;
  yplane = uplane = vplane = nullptr;
  // The sound system keeps the stream element and deletes it at its end.
  soundstream = nullptr;
}

GRPSCENE* VIDEOCODECH264FFMPEG::GetScene()
{
  GRPRENDERER* renderer = owner ? owner->GetRenderer() : nullptr;
  return renderer ? renderer->GetScene(1) : nullptr;
}

bool VIDEOCODECH264FFMPEG::Play()
{
  AVCodecContext* video = reader ? reader->GetVideoCodecContext() : nullptr;
  const AVCodec* decoder = reader ? reader->GetVideoDecoder() : nullptr;
  if (!video || !decoder) return false;

#ifdef AV_CODEC_CAP_TRUNCATED
  if (decoder->capabilities & AV_CODEC_CAP_TRUNCATED) video->flags |= AV_CODEC_FLAG_TRUNCATED;
#endif
  // A failure to open the video codec is only logged. Update later checks avcodec_is_open and
  // decodes nothing.
  if (avcodec_open2(video, decoder, nullptr) < 0) XTRACE_PRINTCOLOR(0x84, u"Error Opening AVCodec");

  AVCodecContext* audio = reader->GetAudioCodecContext();
  if (audio && reader->GetAudioDecoder())
  {
    if (avcodec_open2(audio, reader->GetAudioDecoder(), nullptr) < 0)
      XTRACE_PRINTCOLOR(0x84, u"Error Opening Audio Codec");
  }

  // frameperiod is in nanoseconds: 25 fps gives 40,000,000. With no rate from ParseSPS, both
  // values stay 0 and Update takes them from the stream.
  if (framerate > 1e-9f)
  {
    frameperiod = (uint64_t)((1.0f / framerate) * 1000.0f * 1000.0f * 1000.0f);
    nextframedue = (timer ? timer->GetMeasureMicroSeconds() * 1000 : 0) + frameperiod;
  }

  // Audio must have two channels. In native order they must match the stereo layout; in any other
  // order two channels suffice. A failure returns before CreatePlane with playing unset, though
  // both codecs are already open.
  if (audio)
  {
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const bool isstereo = audio->ch_layout.nb_channels == 2 &&
                          (audio->ch_layout.order != AV_CHANNEL_ORDER_NATIVE ||
                           av_channel_layout_compare(&audio->ch_layout, &stereo) == 0);
    if (!isstereo) return false;
  }

  // The result is not checked; a partly built plane is left for DestroyPlane to free.
  CreatePlane();
  XTRACE_PRINTCOLOR(0x83, u"Playing True");
  playing = 1;
  started = 1;
  return true;
}

// Builds the display: three single-channel textures in one material, a plane object in renderer
// scene 1 using the "VID" program, and a full-screen perspective viewport. A failure midway
// returns false and keeps in the fields whatever was already built.
bool VIDEOCODECH264FFMPEG::CreatePlane()
{
  GRPSCENE* target = GetScene();
  if (!target || !GRPRENDERSERVICES::Get()) return false;

  ytexture = new (std::nothrow) GRPTEXTUREEXT();
  utexture = new (std::nothrow) GRPTEXTUREEXT();
  vtexture = new (std::nothrow) GRPTEXTUREEXT();
  if (!ytexture || !utexture || !vtexture)
  {
    delete ytexture;
    delete utexture;
    delete vtexture;
    ytexture = utexture = vtexture = nullptr;
    return false;
  }
  // Single-channel textures (format 0), linear filtering (1). Before the
  // first picture they have no size yet; the first upload gives it.
  struct
  {
    GRPTEXTUREEXT* texture;
    int w;
    int h;
  } planes[3] = {{ytexture, (int)width, (int)height},
                 {utexture, (int)width / 2, (int)height / 2},
                 {vtexture, (int)width / 2, (int)height / 2}};
  // U and V are half size in both directions, as 4:2:0 stores them: 1920×1080 gives 960×540.
  for (auto& p : planes)
  {
    if (p.w > 0 && p.h > 0)
      p.texture->Create(nullptr, p.w, p.h, 0, 1);
    else
    {
      p.texture->GenerateHandle();
      p.texture->SetFormat(0);
      p.texture->SetFilter(1);
    }
  }

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;
  material = new (std::nothrow) GRPMATERIAL();
  if (!material) return false;
  material->SetName(u"VideoRender");
  material->AddLayer(0, ytexture);
  material->AddLayer(1, utexture);
  material->AddLayer(2, vtexture);
  // On failure the name stays with the material already in the library. DestroyPlane removes the
  // name only while it points at this material.
  if (!library->Add(material))
  {
    // Another codec's plane still holds the name: this one keeps its
    // material to itself.
  }

  object = new (std::nothrow) GRPOBJECT();
  if (!object) return false;
  GRPNODE* node = target->CreateNode();
  if (!node) return false;
  object->SetNode(node);

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  plane = builder ? builder->CreatePlane(1, false) : nullptr;
  if (!plane) return false;
  plane->SetNode(node);
  node->BuildPivotMatrices();
  node->SetMaterial(material);
  plane->SetProgram(GRPSHADERLIBRARY::GetInstance()->GetProgramByKey("VID"));
  // Hidden until the first picture gives the textures their size and
  // pixels.
  plane->SetVisible(false);

  object->AddElement(plane);
  viewport = target->GetViewport();
  scene = target;
  target->AddObject(object);

  if (viewport)
  {
    viewport->SetSize(1.0f, 1.0f);
    viewport->SetPosition(0.0f, 0.0f);
    viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
    viewport->UpdatePerspective();
    viewport->UpdateProjection();
  }
  if (GRPCAMERA* camera = target->GetCamera())
  {
    camera->SetPosition(0.0f, 0.0f, 140.0f);
    if (GRPNODE* aim = camera->GetTarget()) aim->SetPosition(0.0f, 0.0f, 0.0f);
  }
  return true;
}

// Undoes CreatePlane; any field may be null after a partial build. The object leaves the scene
// under the scene's lock.
void VIDEOCODECH264FFMPEG::DestroyPlane()
{
  if (object)
  {
    if (scene)
    {
      scene->Lock();
      scene->GetObjects()->Delete(object);
      delete object;
      scene->UnLock();
    }
    else
      delete object;
  }
  object = nullptr;
  plane = nullptr;
  if (material)
  {
    GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
    if (library && library->FindMaterial(u"VideoRender") == material) library->RemoveMaterial(u"VideoRender");
    GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
    // The current material is cleared before deletion so the render services hold no pointer to
    // it.
    if (services) services->SetCurrentMaterial(nullptr);
    delete material;
  }
  material = nullptr;
  delete ytexture;
  delete utexture;
  delete vtexture;
  ytexture = utexture = vtexture = nullptr;
  viewport = nullptr;
  scene = nullptr;
}

// Keeps the audio decoder consuming its stream: decoded frames are received and dropped. If either
// allocation fails, this only frees what exists.
void VIDEOCODECH264FFMPEG::DecodeAudio(MEDIAPACKET* packet)
{
  AVCodecContext* audio = reader ? reader->GetAudioCodecContext() : nullptr;
  if (!audio || !avcodec_is_open(audio)) return;
  AVPacket* decoding = ToAVPacket(packet);
  AVFrame* frame = av_frame_alloc();
  if (decoding && frame && avcodec_send_packet(audio, decoding) >= 0)
  {
    while (avcodec_receive_frame(audio, frame) >= 0) av_frame_unref(frame);
  }
  av_frame_free(&frame);
  av_packet_free(&decoding);
}

void VIDEOCODECH264FFMPEG::Render()
{
  // 1. One packet into the queue (video) or through the audio decoder. The
  // worker takes packets off the queue, so its size is read under the mutex.
  bool room = false;
  {
    LOCK lock(mutex);
    // Room is judged before the read, so one packet can take the total past
    // VIDEOCODEC_MAXQUEUEDBYTES.
    room = queuedbytes < VIDEOCODEC_MAXQUEUEDBYTES;
  }
  if (reader && room && !reader->IsEndReached())
  {
    MEDIAPACKET* packet = new (std::nothrow) MEDIAPACKET();
    if (packet)
    {
      // Failed or empty reads, and packets that are neither video nor audio, are deleted at once.
      if (!reader->ReadFrame(packet) || !packet->data || packet->size <= 0)
        DeletePacket(packet);
      else if (packet->type == MEDIAPACKET_TYPE_VIDEO)
      {
        videopackets++;
        LOCK lock(mutex);
        if (queue.Add(packet))
          queuedbytes += (uint32_t)packet->size;
        else
          DeletePacket(packet);
      }
      else
      {
        if (packet->type == MEDIAPACKET_TYPE_AUDIO)
        {
          audiopackets++;
          DecodeAudio(packet);
        }
        DeletePacket(packet);
      }
    }
  }

  // 2. A waiting picture into the textures, then the plane's scale.
  LOCK lock(mutex);
  if (frameready)
  {
    if (ytexture && utexture && vtexture)
    {
      // Row alignment 1 lets chroma rows of any byte length upload: width 1918 gives 959-byte
      // rows. Alignment goes back to 4, OpenGL's default, afterwards.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      ytexture->SetSize((int)width, (int)height);
      utexture->SetSize((int)width / 2, (int)height / 2);
      vtexture->SetSize((int)width / 2, (int)height / 2);
      ytexture->Upload(yplane);
      utexture->Upload(uplane);
      vtexture->Upload(vplane);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      if (GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get()) services->SetCurrentMaterial(nullptr);
      // The plane shows only from the first uploaded picture.
      if (plane) plane->SetVisible(true);
    }
    frameready = 0;
  }
  // Fit mode keeps the video's shape, with a = height / width and v = 1 / viewport aspect. For
  // 1920×1080 (a 0.5625) and aspect 4/3, v is 0.75 ≥ a, giving scale 1 × 0.5625. With aspect 2, v
  // is 0.5 < a, giving 0.889 × 0.5.
  if (scalemode == VIDEOCODEC_SCALEMODE_FIT && width && viewport && plane && plane->GetNode())
  {
    const float a = (float)height / (float)width;
    const float aspect = viewport->GetAspectRatio();
    const float v = aspect > 0.0f ? 1.0f / aspect : 0.0f;
    if (v >= a)
      plane->GetNode()->SetScale(1.0f, a, 1.0f);
    else
      plane->GetNode()->SetScale(v / a, v, 1.0f);
  }
}

// A null packet sends null to libavcodec, which starts draining. AVERROR_EOF, returned once
// draining has begun, counts as success. The caller keeps and deletes the media packet.
bool VIDEOCODECH264FFMPEG::SendPacket(MEDIAPACKET* packet)
{
  AVCodecContext* video = reader ? reader->GetVideoCodecContext() : nullptr;
  if (!video) return false;
  AVPacket* decoding = packet ? ToAVPacket(packet) : nullptr;
  if (packet && !decoding) return false;
  const int result = avcodec_send_packet(video, decoding);
  av_packet_free(&decoding);
  if (result < 0 && result != AVERROR_EOF)
  {
    XTRACE_PRINTCOLOR(0x84, u"Error Codeding frame");
    return false;
  }
  return true;
}

void VIDEOCODECH264FFMPEG::StorePicture(AVFrame* frame)
{
  // Under the mutex, Render and TakePicture see size and planes from a single picture. Chroma
  // planes take half the width and height, truncated.
  LOCK lock(mutex);
  // A picture that arrives while the previous one waits is dropped.
  if (frameready || !yplane || !uplane || !vplane) return;
  width = (uint32_t)frame->width;
  height = (uint32_t)frame->height;
  CopyPlane(yplane, frame->data[0], frame->linesize[0], width, height);
  CopyPlane(uplane, frame->data[1], frame->linesize[1], width / 2, height / 2);
  CopyPlane(vplane, frame->data[2], frame->linesize[2], width / 2, height / 2);
  frameready = 1;
}

void VIDEOCODECH264FFMPEG::Update()
{
  AVCodecContext* video = reader ? reader->GetVideoCodecContext() : nullptr;
  if (!video || !avcodec_is_open(video)) return;
  const uint64_t now = timer ? timer->GetMeasureMicroSeconds() * 1000 : 0;
  // Before nextframedue this returns at once, so at most one picture is taken per period.
  if (now < nextframedue) return;

  AVFrame* frame = av_frame_alloc();
  if (!frame) return;
  bool picture = false;
  bool drained = false;
  bool attempted = false;
  // Pictures come out of the decoder as it has them; it is fed queued
  // packets until one does, and at the end of the file a null packet
  // drains the pictures it still holds.
  for (int turn = 0; turn < 64 && !picture && !drained; turn++)
  {
    // EAGAIN means the decoder needs input. Any other error ends this call without a picture.
    const int received = avcodec_receive_frame(video, frame);
    if (received >= 0)
    {
      picture = true;
      break;
    }
    if (received == AVERROR_EOF)
    {
      drained = true;
      break;
    }
    if (received != AVERROR(EAGAIN))
    {
      XTRACE_PRINTCOLOR(0x84, u"Error Codeding frame");
      break;
    }
    MEDIAPACKET* packet = nullptr;
    bool atend = false;
    {
      LOCK lock(mutex);
      if (queue.GetSize())
      {
        packet = queue.Get(0);
        queue.DeleteIndex(0);
        queuedbytes -= packet ? (uint32_t)packet->size : 0;
      }
      else
        atend = reader->IsEndReached();
    }
    if (packet)
    {
      attempted = true;
      SendPacket(packet);
      DeletePacket(packet);
      continue;
    }
    // An empty queue before the end of the file waits for Render to read more. The null packet is
    // sent once; draining stops a resend. Later turns receive the held pictures until AVERROR_EOF
    // sets drained.
    if (!atend || draining) break;
    // Queue empty and the file read to its end: the drain.
    attempted = true;
    draining = true;
    SendPacket(nullptr);
  }

  if (picture)
  {
    // Pictures in any other format are decoded but dropped.
    if (frame->format == VIDEOCODEC_PIXELFORMAT_YUV420P) StorePicture(frame);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);

  if (drained)
  {
    XTRACE_PRINTCOLOR(0x83, u"Playing False");
    ended = 1;
    playing = 0;
    return;
  }
  // With nothing received and nothing sent, nextframedue stays as it was, so the next call tries
  // again at once.
  if (!picture && !attempted) return;

  // The rate of the stream when none was known at Play.
  if (!frameperiod && !nextframedue && reader->GetVideoStream())
  {
    // For example, 30000/1001 gives about 29.97 fps and a period of about 33,366,700 ns.
    const AVRational real = reader->GetVideoStream()->r_frame_rate;
    const double rate = real.den ? (double)real.num / (double)real.den : 0.0;
    if (rate > 0.0 && 1.0 / rate > 0.0)
    {
      frameperiod = (uint64_t)((1.0 / rate) * 1000000000.0);
      framerate = (float)rate;
    }
  }
  // The next picture is due one period after now rather than after the last due time, so a late
  // call shifts the schedule.
  if (frameperiod) nextframedue = (timer ? timer->GetMeasureMicroSeconds() * 1000 : 0) + frameperiod;
}

// Copies the waiting picture out and clears frameready, so Render does not also upload it. The
// buffers lose their earlier contents; the call returns false when no picture waits.
bool VIDEOCODECH264FFMPEG::TakePicture(XBUFFER& y, XBUFFER& u, XBUFFER& v, uint32_t& picturewidth,
                                       uint32_t& pictureheight)
{
  LOCK lock(mutex);
  if (!frameready) return false;
  y.Delete();
  u.Delete();
  v.Delete();
  y.Add(yplane);
  u.Add(uplane);
  v.Add(vplane);
  picturewidth = width;
  pictureheight = height;
  frameready = 0;
  return true;
}
