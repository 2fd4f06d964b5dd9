// TESTBASEDIOFUNCTIONS (test 11): a data-I/O exercise on a worker thread of
// its own. The worker runs one UDP exchange in the client role: it streams
// blocks of 200 random bytes to the test server for as long as the program
// runs. The server address and port are settings (environment variables)
// whose default is the local host, so nothing leaves the machine unless a
// server is named on purpose. The server role of the exchange reads the
// blocks back and dumps them to the trace.
//
// Three more exercises come with the class, which the program itself never
// starts: a TCP exchange whose client finds its server by UDP discovery
// and sends it one line, a series of pings of the test server, and a
// reader that traces what the first USB device of vendor and product 0
// sends. SetExercise picks what the worker runs instead of the UDP client.
// Every loop of them checks whether the worker is to end, so deleting the
// test stops any of them.
//
// The test shows an on-screen console of its own, in a second scene that
// covers the window, over its texture and in its own font.
#pragma once

#include <atomic>
#include <cstdint>

#include "TestBase.h"
#include "base/XPath.h"
#include "base/XString.h"

class DIOSTREAM;
class DIOSTREAMTCPIP;
class DIOSTREAMTCPIPCONFIG;
class DIOSTREAMUDPLOCALENUMSERVERS;
class GRPCONSOLE;
class GRPSCENE;
class XRAND;
class XTHREAD;
class XTIMER;

#define TESTBASEDIOFUNCTIONS_FOLDER u"diofunctions"
#define TESTBASEDIOFUNCTIONS_TEXTURE u"txt_qor.jpg"
#define TESTBASEDIOFUNCTIONS_FONT u"SourceCodePro-Regular.ttf"
#define TESTBASEDIOFUNCTIONS_THREADGROUP 25
#define TESTBASEDIOFUNCTIONS_DATAPORT 4000
#define TESTBASEDIOFUNCTIONS_BLOCKSIZE 200
// Seconds to wait for the connection and for a block to leave.
#define TESTBASEDIOFUNCTIONS_WAIT 5
// Settings of the test server; without them it is the local host.
#define TESTBASEDIOFUNCTIONS_SERVERSETTING "VANTREL_DIO_SERVER"
#define TESTBASEDIOFUNCTIONS_PORTSETTING "VANTREL_DIO_PORT"
#define TESTBASEDIOFUNCTIONS_DEFAULTSERVER u"127.0.0.1"
// The console's font, the name it is registered under and its text.
#define TESTBASEDIOFUNCTIONS_CONSOLEFONT u"Console"
#define TESTBASEDIOFUNCTIONS_CONSOLETEXT u"Esto es una prueba..."
// Server discovery of the TCP exchange: both roles use this identifier and
// port. The signal goes to the local broadcast address unless another one
// is set, so that it stays on the machine as the server default does.
#define TESTBASEDIOFUNCTIONS_DISCOVERYID 0x0D10F011u
#define TESTBASEDIOFUNCTIONS_DISCOVERYPORT 4001
#define TESTBASEDIOFUNCTIONS_DEFAULTBROADCAST u"127.255.255.255"
// Polling step of the exercises' waits, in milliseconds.
#define TESTBASEDIOFUNCTIONS_POLL 50
// The line the TCP client sends.
#define TESTBASEDIOFUNCTIONS_TCPLINE u"Hola radiola\n"
// Pings: series, requests per series and the wait after a good reply.
#define TESTBASEDIOFUNCTIONS_PINGSERIES 5
#define TESTBASEDIOFUNCTIONS_PINGREQUESTS 3
#define TESTBASEDIOFUNCTIONS_PINGWAIT 500
// The USB device the reader looks for.
#define TESTBASEDIOFUNCTIONS_USBPRODUCT 0
#define TESTBASEDIOFUNCTIONS_USBVENDOR 0

// What the worker runs.
enum TESTBASEDIOFUNCTIONS_EXERCISE
{
  TESTBASEDIOFUNCTIONS_EXERCISE_UDPCLIENT = 0,
  TESTBASEDIOFUNCTIONS_EXERCISE_UDPSERVER,
  TESTBASEDIOFUNCTIONS_EXERCISE_TCPSERVER,
  TESTBASEDIOFUNCTIONS_EXERCISE_TCPCLIENT,
  TESTBASEDIOFUNCTIONS_EXERCISE_PING,
  TESTBASEDIOFUNCTIONS_EXERCISE_USBREADER
};

class TESTBASEDIOFUNCTIONS : public TESTBASE
{
 public:
  explicit TESTBASEDIOFUNCTIONS(GRPAPPLICATION* owner);
  // Ends the worker first (it leaves its exchange at its next check), then
  // gives back the thread, the timer and the random generator.
  ~TESTBASEDIOFUNCTIONS() override;

  bool IniResources() override;
  bool EndResources() override { return false; }
  // Updates the console twice; true.
  bool Update() override;

  // One UDP exchange: client streams random blocks to the server, server
  // reads them and dumps them to the trace. Runs until the worker is asked
  // to end (or, without a worker, until the stream goes); true.
  bool UDPExchange(bool server);
  // One TCP exchange. The server announces itself by discovery, waits for
  // a client and traces the first line it gets; the client searches for
  // the server, connects to the first one found and sends it one line.
  // Each wait ends when the worker is to end or the stream goes; true.
  bool TCPExchange(bool server);
  // Five series of three pings of the test server, each reply traced; true.
  bool PingSeries();
  // Lists the USB devices and traces, character by character, what the
  // first one of vendor and product 0 sends until the worker is to end or
  // the device goes; true.
  bool USBReader();

  // Before the worker starts; the UDP client unless set.
  void SetExercise(TESTBASEDIOFUNCTIONS_EXERCISE value) { exercise = value; }
  TESTBASEDIOFUNCTIONS_EXERCISE GetExercise() const { return exercise; }
  int GetDiscoveryPort() const { return discoveryport; }
  void SetDiscoveryPort(int value) { discoveryport = value; }
  const XSTRING& GetBroadcastAddress() const { return broadcastaddress; }
  void SetBroadcastAddress(const XCHAR* value) { broadcastaddress.Set(value); }

  // The server address and port of the settings: the local host and 4000
  // when unset; a port outside 1 to 65535 or with other characters than
  // digits keeps 4000.
  static void ReadServerSettings(XSTRING& address, int& port);

  XTHREAD* GetThread() const { return thread; }
  const XSTRING& GetServerAddress() const { return serveraddress; }
  int GetServerPort() const { return serverport; }
  GRPSCENE* GetConsoleScene() const { return consolescene; }
  // The test's own console in that scene (the renderer's).
  GRPCONSOLE* GetTestConsole() const { return testconsole; }
  // Blocks the exchange has handed to the stream whole.
  uint32_t GetBlocksSent() const { return blockssent.load(); }

 private:
  static void ThreadFunction(void* param);
  // True while the worker is to go on (always true without a worker).
  bool IsToContinue() const;
  // Sleeps one polling step.
  static void Pause(int milliseconds = TESTBASEDIOFUNCTIONS_POLL);
  bool LoadConsoleResources();
  bool CreateConsoleScene();
  bool CreateTestConsole();
  void TCPServer(DIOSTREAMTCPIP* stream, DIOSTREAMUDPLOCALENUMSERVERS* discovery);
  void TCPClient(DIOSTREAMTCPIP* stream, DIOSTREAMTCPIPCONFIG* config, DIOSTREAMUDPLOCALENUMSERVERS* discovery);

  XPATH path;
  XTIMER* timer;
  XTHREAD* thread;
  GRPCONSOLE* testconsole;
  GRPSCENE* consolescene;
  XRAND* rand;
  XSTRING serveraddress;
  int serverport;
  TESTBASEDIOFUNCTIONS_EXERCISE exercise;
  int discoveryport;
  XSTRING broadcastaddress;
  std::atomic<uint32_t> blockssent;
};
