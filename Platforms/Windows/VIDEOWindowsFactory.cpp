/*
 * Non-throwing makers of the FFmpeg H.264 codec and of the factory itself; each returns null when
 * memory runs out.
 */
#include "VIDEOWindowsFactory.h"

#include <new>

#include "video/VIDEOCodec.h"

VIDEOCODEC* VIDEOWINDOWSFACTORY::CreateCodec()
{
  return new (std::nothrow) VIDEOCODECH264FFMPEG(owner);
}

VIDEOFACTORY* VIDEOWINDOWSFACTORY::Create(VIDEOPLAYER* owner)
{
  return new (std::nothrow) VIDEOWINDOWSFACTORY(owner);
}
