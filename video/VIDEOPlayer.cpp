/*
 * Implements the platform factory hook and the player's life cycle. Ini makes the factory and the
 * worker, Play checks a path and publishes a new codec, Update runs each frame on the main thread,
 * and ThreadFunction is one worker turn taken under codeclock. Play, Update, Stop and End all
 * remove a codec through DropCodec, the only place in this file where a codec is deleted.
 */
#include "VIDEOPlayer.h"

#include <new>

#include "VIDEOCodec.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XPath.h"
#include "base/XThread.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/scene/GRPColor.h"

// ---- VIDEOFACTORY -------------------------------------------------------------------------

std::atomic<VIDEOFACTORY::MAKER> VIDEOFACTORY::platformmaker{nullptr};

void VIDEOFACTORY::DeleteCodec(VIDEOCODEC* codec)
{
  // Deleting null does nothing, which gives the header's rule that null is ignored.
  delete codec;
}

VIDEOFACTORY* VIDEOFACTORY::CreatePlatformFactory(VIDEOPLAYER* owner)
{
  // The maker is loaded once, so a SetPlatformMaker call on another thread cannot change it
  // between the test and the call.
  MAKER maker = platformmaker.load();
  return maker ? maker(owner) : nullptr;
}

void VIDEOFACTORY::SetPlatformMaker(MAKER maker)
{
  platformmaker.store(maker);
}

// ---- VIDEOPLAYER ----------------------------------------------------------------------------

VIDEOPLAYER* VIDEOPLAYER::instance = nullptr;

VIDEOPLAYER* VIDEOPLAYER::GetInstance()
{
  // With nothrow, a failed allocation answers null and the next call tries again.
  if (!instance) instance = new (std::nothrow) VIDEOPLAYER();
  return instance;
}

void VIDEOPLAYER::DelInstance()
{
  if (!instance) return;
  // End runs first, so the destructor then finds thread, codec and factory null and skips its own
  // End.
  instance->End();
  delete instance;
  instance = nullptr;
}

VIDEOPLAYER::VIDEOPLAYER()
{
  Clean();
}

VIDEOPLAYER::~VIDEOPLAYER()
{
  XTRACE_PRINTCOLOR(0x82, u"videoplayer destructor");
  // A player deleted without End would leave its worker running over a
  // freed player: End it here.
  if (thread || codec || factory) End();
  Clean();
}

void VIDEOPLAYER::Clean()
{
  codec = nullptr;
  unusedvalue = 0;
  scalemode = 0;
  factory = nullptr;
  screen = nullptr;
  renderer = nullptr;
  soundfactory = nullptr;
  initialised = 0;
  playing = 0;
  flagthree = 0;
  stopped = 0;
  flagfive = 0;
  thread = nullptr;
}

bool VIDEOPLAYER::Ini(GRPSCREEN* newscreen, GRPRENDERER* newrenderer, SNDFACTORY* newsoundfactory)
{
  if (initialised) return true;
  // Clean runs before the argument checks, so a call that fails leaves every field cleared.
  Clean();
  if (!newscreen || !newrenderer) return false;

  factory = VIDEOFACTORY::CreatePlatformFactory(this);
  if (!factory) return false;

  screen = newscreen;
  renderer = newrenderer;
  thread = xfactory ? xfactory->Create_Thread(VIDEOPLAYER_THREADGROUP, u"VideoPlayer Thread", ThreadFunction, this)
                    : nullptr;
  if (!thread)
  {
    // The factory is deleted when the thread cannot be made, and initialised stays 0, so a later
    // Ini starts over.
    delete factory;
    factory = nullptr;
    return false;
  }
  thread->SetStackSize(VIDEOPLAYER_STACKSIZE);
  initialised = 1;
  soundfactory = newsoundfactory;
  return thread->Ini();
}

bool VIDEOPLAYER::Play(const XCHAR* path)
{
  if (renderer)
  {
    // The screen is cleared to black even when the path is then rejected.
    renderer->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    renderer->Clear();
  }
  if (!path || !xfactory || !factory) return false;

  XFILE* file = xfactory->Create_File();
  if (!file) return false;
  const bool exists = file->Exist(path);
  xfactory->Delete_File(file);
  if (!exists) return false;

  XPATH xpath;
  xpath = path;
  XSTRING extension;
  xpath.GetExt(extension);
  if (extension.Compare(u".mp4") != 0) return false;

  // A codec still held is replaced: the old one is stopped and deleted
  // before the new one makes its plane.
  DropCodec();
  VIDEOCODEC* made = factory->CreateCodec();
  if (!made) return false;
  made->SetScaleMode(scalemode);
  made->Open(path);
  made->Play();
  {
    std::lock_guard<std::mutex> guard(codeclock);
    codec = made;
  }
  XTRACE_PRINTCOLOR(0x82, u"VideoPlayer True");
  playing = 1;
  stopped = 0;
  return true;
}

void VIDEOPLAYER::DropCodec()
{
  VIDEOCODEC* old = nullptr;
  {
    // The worker is out of the codec while this lock is held.
    std::lock_guard<std::mutex> guard(codeclock);
    old = codec;
    codec = nullptr;
  }
  if (!old) return;
  old->Stop();
  if (factory)
    factory->DeleteCodec(old);
  else
    delete old;
}

void VIDEOPLAYER::Update()
{
  if (!codec) return;
  if (codec->IsPlaying()) codec->Render();
  // Checked again after Render, so a codec that ends during this frame is dropped in the same
  // frame.
  if (!codec->IsPlaying())
  {
    DropCodec();
    XTRACE_PRINTCOLOR(0x82, u"VideoPlayer False");
    playing = 0;
  }
}

void VIDEOPLAYER::Stop()
{
  XTRACE_PRINTCOLOR(0x82, u"VideoPlayer False");
  stopped = 1;
  playing = 0;
  DropCodec();
}

bool VIDEOPLAYER::End()
{
  if (thread)
  {
    // The worker is ended before the codec and the factory are deleted.
    thread->End();
    if (xfactory) xfactory->Delete_Thread(VIDEOPLAYER_THREADGROUP, thread);
    thread = nullptr;
  }
  DropCodec();
  delete factory;
  factory = nullptr;
  initialised = 0;
  playing = 0;
  return true;
}

void VIDEOPLAYER::ThreadFunction(void* param)
{
  VIDEOPLAYER* player = static_cast<VIDEOPLAYER*>(param);
  // The flags are read without the lock; a turn that gets past them still checks codec under the
  // lock, so it finds null once DropCodec has run.
  if (!player || !player->playing || player->stopped) return;
  std::lock_guard<std::mutex> guard(player->codeclock);
  if (player->codec && player->codec->IsPlaying()) player->codec->Update();
}
