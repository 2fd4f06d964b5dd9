#include "TestBaseDIOFunctions.h"

#include <cstdlib>
#include <new>

#include "GRPApplication.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XPathsManager.h"
#include "base/XRand.h"
#include "base/XThread.h"
#include "base/XTimer.h"
#include "dataio/DIOFactory.h"
#include "dataio/DIOStreamUDP.h"
#include "dataio/DIOURL.h"
#include "graphic/scene/GRPMaterialLibrary.h"

#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"

TESTBASEDIOFUNCTIONS::TESTBASEDIOFUNCTIONS(GRPAPPLICATION* owner)
    : TESTBASE(owner), timer(nullptr), thread(nullptr), consolescene(nullptr), rand(nullptr), serverport(0),
      blockssent(0)
{
  ReadServerSettings(serveraddress, serverport);
  if (!xfactory) return;
  timer = xfactory->CreateTimer();
  thread = xfactory->Create_Thread(TESTBASEDIOFUNCTIONS_THREADGROUP, u"TESTBASEDIOFUNCTIONS::TESTBASEDIOFUNCTIONS",
                                   ThreadFunction, this);
  rand = xfactory->CreateRand();
}

TESTBASEDIOFUNCTIONS::~TESTBASEDIOFUNCTIONS()
{
  // The worker goes first: it uses the stream, the random generator and
  // this object until it has left its exchange.
  if (thread)
  {
    thread->End();
    if (xfactory) xfactory->Delete_Thread(TESTBASEDIOFUNCTIONS_THREADGROUP, thread);
    thread = nullptr;
  }
  if (xfactory)
  {
    if (timer) xfactory->DeleteTimer(timer);
    if (rand) xfactory->DeleteRand(rand);
  }
  timer = nullptr;
  rand = nullptr;
  // The scene belongs to the renderer.
  consolescene = nullptr;
}

void TESTBASEDIOFUNCTIONS::ReadServerSettings(XSTRING& address, int& port)
{
  address.Set(TESTBASEDIOFUNCTIONS_DEFAULTSERVER);
  port = TESTBASEDIOFUNCTIONS_DATAPORT;

  const char* named = getenv(TESTBASEDIOFUNCTIONS_SERVERSETTING);
  if (named && *named) address.Set(named);

  const char* number = getenv(TESTBASEDIOFUNCTIONS_PORTSETTING);
  if (!number || !*number) return;
  long value = 0;
  for (const char* c = number; *c; c++)
  {
    if (*c < '0' || *c > '9') return;
    value = value * 10 + (*c - '0');
    if (value > 65535) return;
  }
  if (value >= 1) port = (int)value;
}

bool TESTBASEDIOFUNCTIONS::IniResources()
{
  if (!owner || !owner->GetMainScene()) return false;
  SetResourceLocation(TESTBASEDIOFUNCTIONS_FOLDER);
  if (!LoadConsoleResources()) return false;
  if (!CreateConsoleScene()) return false;

  if (!thread || !thread->Ini(true)) return false;
  return true;
}

bool TESTBASEDIOFUNCTIONS::LoadConsoleResources()
{
  XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
  XPATH graphics;
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;
  library->SetResourceLocation(graphics);

  XPATH texture;
  texture.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEDIOFUNCTIONS_TEXTURE);
  XTRACE_PRINTCOLOR(129, u"%s", texture.Get());
  if (library->Load(texture.Get(), TESTBASEDIOFUNCTIONS_TEXTURE) == GRPMATERIALLIBRARY_LOAD_FAILED)
  {
    XTRACE_PRINTCOLOR(129, u"Error loading Texture data");
    return false;
  }

  // The console's font must be there; the console reads it when it draws.
  XPATH font;
  font.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, TESTBASEDIOFUNCTIONS_FONT);
  XFILE* file = xfactory ? xfactory->Create_File() : nullptr;
  if (!file) return false;
  bool exists = file->Exist(font.Get());
  xfactory->Delete_File(file);
  if (!exists) XTRACE_PRINTCOLOR(129, u"Error loading font %s", font.Get());
  return exists;
}

bool TESTBASEDIOFUNCTIONS::CreateConsoleScene()
{
  GRPRENDERER* renderer = owner->GetRenderer();
  GRPSCENE* mainscene = owner->GetMainScene();
  if (!renderer || !mainscene) return false;

  GRPSCENE* scene = new (std::nothrow) GRPSCENE(mainscene->GetScreen());
  if (!scene) return false;
  scene->SetName(u"ConsoleScene");
  if (!scene->CreateViewport(GRPSCENE_SETUP_ALL))
  {
    delete scene;
    return false;
  }
  GRPVIEWPORT* viewport = scene->GetViewport();
  if (viewport)
  {
    viewport->SetSize(1.0f, 1.0f);
    viewport->SetPosition(0.0f, 0.0f);
    viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
    viewport->UpdateProjection();
  }
  GRPCAMERA* camera = scene->GetCamera();
  if (camera)
  {
    camera->SetPosition(0.0f, 0.0f, 150.0f);
    if (camera->GetTarget()) camera->GetTarget()->SetPosition(0.0f, 0.0f, 0.0f);
  }
  if (!renderer->AddScene(scene))
  {
    delete scene;
    return false;
  }
  consolescene = scene;
  return true;
}

void TESTBASEDIOFUNCTIONS::ThreadFunction(void* param)
{
  TESTBASEDIOFUNCTIONS* test = static_cast<TESTBASEDIOFUNCTIONS*>(param);
  if (!test) return;
  test->UDPExchange(false);
  // One exchange per run: the worker pauses itself (an end already asked
  // for stays).
  if (test->thread) test->thread->Run(false);
}

bool TESTBASEDIOFUNCTIONS::IsToContinue() const
{
  return !thread || thread->GetStatus() == XTHREADSTATUS_RUN;
}

bool TESTBASEDIOFUNCTIONS::UDPExchange(bool server)
{
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if (!factory) return true;

  DIOSTREAMUDPCONFIG* config = new (std::nothrow) DIOSTREAMUDPCONFIG();
  if (!config) return true;
  XTRACE_PRINTCOLOR(129, u"Modo Servidor: %s\n", server ? u"Si" : u"No");

  config->SetMode(server ? DIOSTREAMMODE_SERVER : DIOSTREAMMODE_CLIENT);
  if (!server && config->GetRemoteURL()) config->GetRemoteURL()->Set(serveraddress);
  config->SetPort(serverport);

  DIOSTREAM* stream = factory->CreateStreamIO(config);
  if (stream && stream->Open() && stream->WaitToConnected(TESTBASEDIOFUNCTIONS_WAIT))
  {
    XBUFFER buffer(true);
    XTRACE_PRINTCOLOR(129, u"Open ...\n");

    // Each turn checks whether the worker is to end and whether the stream
    // is still up, so that the program's end never waits on this loop.
    while (IsToContinue() && stream->IsConnected())
    {
      if (!server)
      {
        uint8_t block[TESTBASEDIOFUNCTIONS_BLOCKSIZE];
        for (int c = 0; c < TESTBASEDIOFUNCTIONS_BLOCKSIZE; c++) block[c] = (uint8_t)(rand ? rand->Between(0, 255) : c);
        buffer.Empty();
        buffer.Add(block, TESTBASEDIOFUNCTIONS_BLOCKSIZE);
        unsigned int written = stream->Write(buffer);
        bool flushed = false;
        if (written == TESTBASEDIOFUNCTIONS_BLOCKSIZE)
          flushed = stream->WaitToFlushOutXBuffer(TESTBASEDIOFUNCTIONS_WAIT);
        if (flushed)
          blockssent++;
        else
          XTRACE_PRINTCOLOR(129, u"Error to Write ...\n");
      }
      else
      {
        if (!stream->WaitToFilledReadingBuffer(TESTBASEDIOFUNCTIONS_BLOCKSIZE, 1)) continue;
        buffer.Empty();
        buffer.Resize(TESTBASEDIOFUNCTIONS_BLOCKSIZE);
        if (stream->Read(buffer) == TESTBASEDIOFUNCTIONS_BLOCKSIZE)
        {
          XDEBUGCTRL* trace = XDEBUGCTRL::GetInstance();
          if (trace) trace->PrintDataBlock(0, buffer, 1, 32, true, true);
        }
        else
          XTRACE_PRINTCOLOR(129, u"Error to Read ...\n");
      }
    }
    stream->Close();
    XTRACE_PRINTCOLOR(129, u"Close ...\n");
  }

  if (stream) factory->DeleteStreamIO(stream);
  delete config;
  return true;
}
