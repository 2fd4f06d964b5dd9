// The video player's world over a real renderer under Xvfb: the platform
// factory and its video factory maker, a graphics factory for the plane
// textures, a renderer with two scenes (the second one, with its viewport,
// is where a codec draws) and a folder for the clips made by ffmpeg.
#pragma once

#include <memory>

#include "Platforms/TempFolder.h"
#include "Platforms/Windows/VIDEOWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "VideoTestTools.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/render/GRPContext.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/RenderTestTools.h"
#include "video/VIDEOPlayer.h"

class VIDEORENDERFIXTURE : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    if (!HaveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    savedfactory = xfactory;
    if (!xfactory) xfactory = ownfactory = new XWINDOWSFACTORY();
    VIDEOFACTORY::SetPlatformMaker(VIDEOWINDOWSFACTORY::Create);
    // The plane textures take their GL formats from the graphics factory.
    savedgraphics = grpfactory;
    grpfactory = &graphics;
    GRPSHADERLIBRARY::DelInstance();
    renderer = std::make_unique<GRPRENDERER>(&screen, &context, false);
    for (int c = 0; c < 2; c++)
    {
      GRPSCENE* scene = new GRPSCENE(&screen);
      ASSERT_TRUE(renderer->AddScene(scene));
    }
    ASSERT_TRUE(renderer->Ini());
    GRPSCENE* second = renderer->GetScene(1);
    second->CreateViewport(GRPSCENE_SETUP_ALL);
  }
  void TearDown() override
  {
    if (!IsSkipped())
    {
      if (renderer)
      {
        renderer->End();
        renderer.reset();
      }
      VIDEOFACTORY::SetPlatformMaker(nullptr);
      grpfactory = savedgraphics;
      if (ownfactory)
      {
        delete ownfactory;
        xfactory = savedfactory;
      }
    }
    RENDERFIXTURE::TearDown();
  }

  GRPCONTEXT context;
  std::unique_ptr<GRPRENDERER> renderer;
  GRPFACTORY graphics;
  GRPFACTORY* savedgraphics = nullptr;
  XFACTORY* savedfactory = nullptr;
  XFACTORY* ownfactory = nullptr;
  TempFolder folder;
};
