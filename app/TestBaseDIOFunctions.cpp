/*
 * Runs one network or device exercise on a worker thread while the main thread only shows a
 * console. The constructor reads the server address and port, sets the broadcast address and
 * creates the timer, the worker and the random generator. IniResources loads the console's texture
 * and font, creates a second scene and the console in it, and only then starts the worker.
 * ThreadFunction picks the exercise from the exercise field, runs it once and pauses the worker.
 * Every wait inside an exercise checks IsToContinue, so the destructor's End is not held up by it.
 */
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
#include "base/XSleep.h"
#include "base/XThread.h"
#include "base/XTimer.h"
#include "dataio/DIOFactory.h"
#include "dataio/DIOPing.h"
#include "dataio/DIOStreamEnumDevices.h"
#include "dataio/DIOStreamTCPIP.h"
#include "dataio/DIOStreamUDP.h"
#include "dataio/DIOStreamUDPLocalEnumServers.h"
#include "dataio/DIOStreamUSB.h"
#include "dataio/DIOURL.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"

TESTBASEDIOFUNCTIONS::TESTBASEDIOFUNCTIONS(GRPAPPLICATION* owner)
    : TESTBASE(owner),
      timer(nullptr),
      thread(nullptr),
      testconsole(nullptr),
      consolescene(nullptr),
      rand(nullptr),
      serverport(0),
      exercise(TESTBASEDIOFUNCTIONS_EXERCISE_UDPCLIENT),
      discoveryport(TESTBASEDIOFUNCTIONS_DISCOVERYPORT),
      blockssent(0)
{
  // The settings are read first, even when no factory exists.
  ReadServerSettings(serveraddress, serverport);
  broadcastaddress.Set(TESTBASEDIOFUNCTIONS_DEFAULTBROADCAST);
  // Without a factory the timer, worker and generator stay null, and IniResources then fails at
  // the worker check.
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
  // The console and its scene belong to the renderer.
  testconsole = nullptr;
  consolescene = nullptr;
}

void TESTBASEDIOFUNCTIONS::ReadServerSettings(XSTRING& address, int& port)
{
  address.Set(TESTBASEDIOFUNCTIONS_DEFAULTSERVER);
  port = TESTBASEDIOFUNCTIONS_DATAPORT;

  // Only a non-empty variable replaces the default address.
  const char* named = getenv(TESTBASEDIOFUNCTIONS_SERVERSETTING);
  if (named && *named) address.Set(named);

  const char* number = getenv(TESTBASEDIOFUNCTIONS_PORTSETTING);
  if (!number || !*number) return;
  // Parses digits only: "8080" gives 8080. Input like "80a" or "70000" returns early and keeps the
  // default port, and "0" is parsed but not used.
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
  if (!CreateTestConsole()) return false;

  // The worker starts last, so it runs only once the console exists; a missing or failing worker
  // fails the start with the console already in place.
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
  // The library looks in the graphics section before the texture is loaded.
  library->SetResourceLocation(graphics);

  XPATH texture;
  texture.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEDIOFUNCTIONS_TEXTURE);
  XTRACE_PRINTCOLOR(129, u"%s", texture.Get());
  // Only an outright failure stops here; any other load result goes on.
  if (library->Load(texture.Get(), TESTBASEDIOFUNCTIONS_TEXTURE) == GRPMATERIALLIBRARY_LOAD_FAILED)
  {
    XTRACE_PRINTCOLOR(129, u"Error loading Texture data");
    return false;
  }

  // The console's font: straight segments only (one per curve), front
  // faces only and flat, marked as a console font in its attributes.
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  if (!fonts) return false;
  XPATH font;
  font.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, TESTBASEDIOFUNCTIONS_FONT);
  GRPFONTATTRIBUTES attributes;
  attributes.quality = 1;
  attributes.back = false;
  attributes.extrude = 0.0f;
  attributes.flag = 1;
  if (!fonts->Load(font.Get(), TESTBASEDIOFUNCTIONS_CONSOLEFONT, &attributes))
  {
    XTRACE_PRINTCOLOR(129, u"Error loading font %s", font.Get());
    return false;
  }
  GRPFONT* loaded = fonts->Get(TESTBASEDIOFUNCTIONS_CONSOLEFONT);
  if (!loaded) return false;
  loaded->GetAttributes()->flag2 = 1;
  return true;
}

bool TESTBASEDIOFUNCTIONS::CreateConsoleScene()
{
  GRPRENDERER* renderer = owner->GetRenderer();
  GRPSCENE* mainscene = owner->GetMainScene();
  if (!renderer || !mainscene) return false;

  GRPSCENE* scene = new (std::nothrow) GRPSCENE(mainscene->GetScreen());
  if (!scene) return false;
  scene->SetName(u"ConsoleScene");
  // The renderer does not have the scene yet, so it is deleted here.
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
    // The projection is recomputed after the size, position and projection type change.
    viewport->UpdateProjection();
  }
  GRPCAMERA* camera = scene->GetCamera();
  if (camera)
  {
    camera->SetPosition(0.0f, 0.0f, 150.0f);
    if (camera->GetTarget()) camera->GetTarget()->SetPosition(0.0f, 0.0f, 0.0f);
  }
  // A scene the renderer refuses is still ours and is deleted.
  if (!renderer->AddScene(scene))
  {
    delete scene;
    return false;
  }
  consolescene = scene;
  return true;
}

bool TESTBASEDIOFUNCTIONS::CreateTestConsole()
{
  GRPRENDERER* renderer = owner->GetRenderer();
  // The renderer's scene at index 1 is preferred, falling back on the scene made above.
  GRPSCENE* scene = renderer ? renderer->GetScene(1) : nullptr;
  if (!scene) scene = consolescene;
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  if (!scene || !screen) return false;

  GRPCONSOLE* console = new (std::nothrow) GRPCONSOLE(scene, screen);
  if (!console) return false;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  console->SetFont(fonts ? fonts->Get(TESTBASEDIOFUNCTIONS_CONSOLEFONT) : nullptr);
  // Ini puts the console in the scene, which owns it from then on, also
  // when a later step fails.
  if (!console->Ini(0))
  {
    // The console is deleted only if Ini did not already put it in the scene, so the scene never
    // holds a freed object.
    if (scene->GetObjects()->Find(static_cast<GRPOBJECT*>(console)) == -1) delete console;
    return false;
  }
  testconsole = console;
  // The text is larger in full screen: 0.5 against 0.15.
  console->SetTextSize(screen->IsFullScreen() ? 0.5f : 0.15f);
  console->SetArea(0.0f, 0.0f, 1.0f, 1.0f);
  if (console->GetNode()) console->GetNode()->SetVisible(true);
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  if (shaders) console->SetProgram(shaders->GetProgramByKey("SDF"));
  console->SetArea(0.0f, 0.0f, 1.0f, 1.0f);
  console->SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPMATERIAL* background = library ? library->FindMaterial(TESTBASEDIOFUNCTIONS_TEXTURE) : nullptr;
  if (background) console->SetBackgroundMaterial(background);
  scene->AddObject(console);
  console->SetColor(GRPCOLOR::WHITE);
  console->Printf(TESTBASEDIOFUNCTIONS_CONSOLETEXT);
  console->Printf(TESTBASEDIOFUNCTIONS_CONSOLETEXT);
  return true;
}

bool TESTBASEDIOFUNCTIONS::Update()
{
  if (testconsole)
  {
    testconsole->Update();
    testconsole->Update();
  }
  return true;
}

void TESTBASEDIOFUNCTIONS::ThreadFunction(void* param)
{
  TESTBASEDIOFUNCTIONS* test = static_cast<TESTBASEDIOFUNCTIONS*>(param);
  if (!test) return;
  // Any value not listed falls through to the UDP client.
  switch (test->exercise)
  {
    case TESTBASEDIOFUNCTIONS_EXERCISE_UDPSERVER: test->UDPExchange(true); break;
    case TESTBASEDIOFUNCTIONS_EXERCISE_TCPSERVER: test->TCPExchange(true); break;
    case TESTBASEDIOFUNCTIONS_EXERCISE_TCPCLIENT: test->TCPExchange(false); break;
    case TESTBASEDIOFUNCTIONS_EXERCISE_PING: test->PingSeries(); break;
    case TESTBASEDIOFUNCTIONS_EXERCISE_USBREADER: test->USBReader(); break;
    default: test->UDPExchange(false); break;
  }
  // One exchange per run: the worker pauses itself (an end already asked
  // for stays).
  if (test->thread) test->thread->Run(false);
}

bool TESTBASEDIOFUNCTIONS::IsToContinue() const
{
  // Without a worker the loops end only on their own conditions; with one, any status but running
  // stops them.
  return !thread || thread->GetStatus() == XTHREADSTATUS_RUN;
}

void TESTBASEDIOFUNCTIONS::Pause(int milliseconds)
{
  // Without a sleep object Pause returns at once.
  if (xsleep) xsleep->MilliSeconds(milliseconds);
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
  // A stream that fails to be made, opened or connected within the wait skips straight to
  // clean-up.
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
        // Each byte is random in 0 to 255, or the index cut to a byte when there is no generator.
        for (int c = 0; c < TESTBASEDIOFUNCTIONS_BLOCKSIZE; c++) block[c] = (uint8_t)(rand ? rand->Between(0, 255) : c);
        buffer.Empty();
        buffer.Add(block, TESTBASEDIOFUNCTIONS_BLOCKSIZE);
        unsigned int written = stream->Write(buffer);
        bool flushed = false;
        // A block counts as sent only when fully written and flushed within the wait.
        if (written == TESTBASEDIOFUNCTIONS_BLOCKSIZE)
          flushed = stream->WaitToFlushOutXBuffer(TESTBASEDIOFUNCTIONS_WAIT);
        if (flushed)
          blockssent++;
        else
          XTRACE_PRINTCOLOR(129, u"Error to Write ...\n");
      }
      else
      {
        // The server waits for a whole block; continue goes back to the loop test, so an end
        // request is seen between waits.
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

bool TESTBASEDIOFUNCTIONS::TCPExchange(bool server)
{
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if (!factory) return true;

  DIOSTREAMTCPIPCONFIG* config = new (std::nothrow) DIOSTREAMTCPIPCONFIG();
  if (!config) return true;
  XTRACE_PRINTCOLOR(129, u"Modo Servidor: %s\n", server ? u"Si" : u"No");
  config->SetMode(server ? DIOSTREAMMODE_SERVER : DIOSTREAMMODE_CLIENT);
  config->SetPort(serverport);
  DIOSTREAM* made = factory->CreateStreamIO(config);
  // Only a stream that reports the TCP/IP type is used; any other kind skips the exercise but is
  // still deleted below.
  DIOSTREAMTCPIP* stream = made && made->GetType() == DIOSTREAMTYPE_TCPIP ? static_cast<DIOSTREAMTCPIP*>(made) : nullptr;

  DIOSTREAMUDPLOCALENUMSERVERS* discovery = new (std::nothrow) DIOSTREAMUDPLOCALENUMSERVERS();
  if (stream && discovery)
  {
    discovery->SetID(TESTBASEDIOFUNCTIONS_DISCOVERYID);
    discovery->SetPort(discoveryport);
    // Discovery broadcasts to the address chosen in the constructor.
    if (discovery->GetConfig()) discovery->GetConfig()->GetBroadcastAddress()->Set(broadcastaddress);
    if (server)
      TCPServer(stream, discovery);
    else
      TCPClient(stream, config, discovery);
    // The stream is closed: nothing announces through it any more.
    stream->SetEnumServers(nullptr);
  }

  delete discovery;
  if (made) factory->DeleteStreamIO(made);
  delete config;
  return true;
}

void TESTBASEDIOFUNCTIONS::TCPServer(DIOSTREAMTCPIP* stream, DIOSTREAMUDPLOCALENUMSERVERS* discovery)
{
  // The waits of both roles end by the connection, by the line or by the
  // worker's end: the console takes no keys, and it is not the worker's to
  // touch.
  // While it waits for a client, the stream announces the server.
  stream->SetEnumServers(discovery);
  // Announcing is switched on before Open, so it covers the whole wait for a client.
  if (!stream->Open()) return;

  // A server that cannot listen (a port in use) is disconnected at once.
  while (stream->GetConnectStatus() == DIOSTREAMSTATUS_GETTINGCONNECTION && IsToContinue()) Pause();
  XTRACE_PRINTCOLOR(129, u"Open Server...");

  // The first line that is not empty, taking what a client sent before it
  // went; a client gone with nothing more buffered ends the wait.
  XSTRING line;
  while (IsToContinue())
  {
    if (stream->ReadStr(line))
    {
      // Empty lines are skipped and the wait goes on.
      if (line.IsEmpty()) continue;
      XTRACE_PRINTCOLOR(129, u"< Line: %s ", line.Get());
      break;
    }
    // The connection is checked only after a failed read, so lines still buffered are read first.
    if (!stream->IsConnected()) break;
    Pause();
  }

  XTRACE_PRINTCOLOR(129, u"Close...");
  stream->Close();
}

void TESTBASEDIOFUNCTIONS::TCPClient(DIOSTREAMTCPIP* stream, DIOSTREAMTCPIPCONFIG* config,
                                     DIOSTREAMUDPLOCALENUMSERVERS* discovery)
{
  // The search stops at the first server that announces itself.
  discovery->Search();
  while (discovery->IsSearching() && IsToContinue()) Pause();
  // The search is stopped however the wait ended.
  discovery->StopSearch(true);

  // Only the first device found is used; none, or one that is not IP, ends the client.
  DIOSTREAMDEVICE* device = discovery->GetDevices()->GetSize() ? discovery->GetDevices()->Get(0) : nullptr;
  if (!device || device->GetType() != DIOSTREAMDEVICETYPE_IP) return;
  XSTRING address;
  if (!static_cast<DIOSTREAMDEVICEIP*>(device)->GetIP()->GetXString(address)) return;
  XTRACE_PRINTCOLOR(129, u"Found Server in: %s ", address.Get());
  if (!config->GetRemoteURL()) return;
  config->GetRemoteURL()->Set(address);
  if (!stream->Open()) return;

  // The connection gets its usual 5 s; a refused one ends the wait at once.
  if (timer)
  {
    timer->Reset();
    // The wait ends on a status change, an end request or TESTBASEDIOFUNCTIONS_WAIT seconds,
    // whichever comes first.
    while (stream->GetConnectStatus() == DIOSTREAMSTATUS_GETTINGCONNECTION && IsToContinue() &&
           timer->GetMeasureSeconds() < TESTBASEDIOFUNCTIONS_WAIT)
      Pause();
  }
  else
    stream->WaitToConnected(TESTBASEDIOFUNCTIONS_WAIT);

  if (stream->IsConnected())
  {
    XTRACE_PRINTCOLOR(129, u"Open Client...");
    stream->WriteStr(TESTBASEDIOFUNCTIONS_TCPLINE);
    XTRACE_PRINTCOLOR(129, u"> Line: %s ", TESTBASEDIOFUNCTIONS_TCPLINE);
  }
  XTRACE_PRINTCOLOR(129, u"Close...");
  // A second for the line to leave before the stream goes, cut short when
  // the worker is to end.
  for (int step = 0; step < 1000 / TESTBASEDIOFUNCTIONS_POLL && IsToContinue(); step++) Pause();
  stream->Close();
}

bool TESTBASEDIOFUNCTIONS::PingSeries()
{
  XTRACE_PRINTCOLOR(129, u"do...");
  DIOPING* ping = new (std::nothrow) DIOPING();
  if (!ping) return true;

  // An end request is seen only between series. Each series clears the previous replies and sets
  // the address again.
  for (int series = 0; series < TESTBASEDIOFUNCTIONS_PINGSERIES && IsToContinue(); series++)
  {
    ping->DeleteAllReplies();
    ping->Set(serveraddress);
    ping->Do(TESTBASEDIOFUNCTIONS_PINGREQUESTS, TESTBASEDIOFUNCTIONS_PINGWAIT, false);
    XVECTOR<DIOPINGREPLY*>* replies = ping->GetReplies();
    XTRACE_PRINTCOLOR(129, u"Respuestas %d ", (int)replies->GetSize());
    for (uint32_t index = 0; index < replies->GetSize(); index++)
    {
      DIOPINGREPLY* reply = replies->Get(index);
      if (!reply) continue;
      XTRACE_PRINTCOLOR(129, u"Respuesta desde %s: bytes=%d tiempo=%dms TTL=%d ", reply->GetIP()->Get(),
                        reply->GetSize(), reply->GetTimeElapsed(), (int)reply->GetTTL());
    }
  }

  delete ping;
  return true;
}

bool TESTBASEDIOFUNCTIONS::USBReader()
{
  XTRACE_PRINTCOLOR(129, u"Search USB device: Product ID %08X, Vendor ID %08X", TESTBASEDIOFUNCTIONS_USBPRODUCT,
                    TESTBASEDIOFUNCTIONS_USBVENDOR);
  XSTRING rule;
  // A rule of 53 dashes under the search line.
  for (int c = 0; c < 53; c++) rule.Add(u"-");
  XTRACE_PRINTCOLOR(129, u"%s", rule.Get());

  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  DIOSTREAMENUMDEVICES* enumerator = factory ? factory->CreateStreamEnumDevices(DIOSTREAMENUMTYPE_USB_LOCAL) : nullptr;
  if (!enumerator) return true;
  enumerator->Search();
  XTRACE_PRINTCOLOR(129, u"USB enum:");

  DIOSTREAMDEVICEUSB* found = nullptr;
  XVECTOR<DIOSTREAMDEVICE*>* devices = enumerator->GetDevices();
  for (uint32_t index = 0; index < devices->GetSize(); index++)
  {
    DIOSTREAMDEVICE* device = devices->Get(index);
    if (!device) continue;
    device->DebugPrintInfo(nullptr);
    // Every device is printed, but only the first one matching both IDs is kept.
    if (found || device->GetType() != DIOSTREAMDEVICETYPE_USB) continue;
    DIOSTREAMDEVICEUSB* usb = static_cast<DIOSTREAMDEVICEUSB*>(device);
    if (usb->GetProductID() == TESTBASEDIOFUNCTIONS_USBPRODUCT && usb->GetVendorID() == TESTBASEDIOFUNCTIONS_USBVENDOR)
      found = usb;
  }

  if (!found)
    XTRACE_PRINTCOLOR(129, u"\nDevice not found!");
  else
  {
    DIOSTREAMUSBCONFIG* config = new (std::nothrow) DIOSTREAMUSBCONFIG();
    if (config)
    {
      config->SetMode(DIOSTREAMMODE_CLIENT);
      // The stream opens the found device by its resource path.
      config->GetDevicePath()->Set(*found->GetResource());
      XTRACE_PRINTCOLOR(129, u"Create USB CFG");
      DIOSTREAM* stream = factory->CreateStreamIO(config);
      if (stream)
      {
        XTRACE_PRINTCOLOR(129, u"Create USB Stream");
        if (stream->Open())
        {
          XTRACE_PRINTCOLOR(129, u"Open USB Stream");
          // Whatever came is traced; a device that went away, with nothing
          // more buffered, or the worker's end stops the reader.
          while (IsToContinue())
          {
            unsigned char data[256];
            // Reads up to 256 bytes; 0 means nothing is there yet.
            unsigned int size = stream->Read(data, sizeof(data));
            if (!size)
            {
              if (stream->IsDisconnected()) break;
              Pause();
              continue;
            }
            // Each byte is traced as one character.
            for (unsigned int c = 0; c < size; c++) XTRACE_PRINTCOLOR(129, u"%c", (int)data[c]);
          }
          stream->Close();
        }
        factory->DeleteStreamIO(stream);
      }
      delete config;
    }
  }

  // The enumerator goes last, after the found device it lists has been used.
  factory->DeleteStreamEnumDevices(enumerator);
  return true;
}
