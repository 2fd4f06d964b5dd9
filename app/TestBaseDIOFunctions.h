// TESTBASEDIOFUNCTIONS (test 11): a data-I/O exercise on a worker thread of
// its own. The worker runs one UDP exchange in the client role: it streams
// blocks of 200 random bytes to the test server for as long as the program
// runs. The server address and port are settings (environment variables)
// whose default is the local host, so nothing leaves the machine unless a
// server is named on purpose. The server role of the exchange reads the
// blocks back and dumps them to the trace.
//
// The test also loads its console's texture and checks its console font;
// the on-screen console itself is drawn by a second scene that covers the
// window.
#pragma once

#include <atomic>
#include <cstdint>

#include "TestBase.h"
#include "base/XPath.h"
#include "base/XString.h"

class DIOSTREAM;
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

class TESTBASEDIOFUNCTIONS : public TESTBASE
{
 public:
  explicit TESTBASEDIOFUNCTIONS(GRPAPPLICATION* owner);
  // Ends the worker first (it leaves its exchange at its next check), then
  // gives back the thread, the timer and the random generator.
  ~TESTBASEDIOFUNCTIONS() override;

  bool IniResources() override;
  bool EndResources() override { return false; }
  bool Update() override { return true; }

  // One UDP exchange: client streams random blocks to the server, server
  // reads them and dumps them to the trace. Runs until the worker is asked
  // to end (or, without a worker, until the stream goes); true.
  bool UDPExchange(bool server);

  // The server address and port of the settings: the local host and 4000
  // when unset; a port outside 1 to 65535 or with other characters than
  // digits keeps 4000.
  static void ReadServerSettings(XSTRING& address, int& port);

  XTHREAD* GetThread() const { return thread; }
  const XSTRING& GetServerAddress() const { return serveraddress; }
  int GetServerPort() const { return serverport; }
  GRPSCENE* GetConsoleScene() const { return consolescene; }
  // Blocks the exchange has handed to the stream whole.
  uint32_t GetBlocksSent() const { return blockssent.load(); }

 private:
  static void ThreadFunction(void* param);
  // True while the worker is to go on (always true without a worker).
  bool IsToContinue() const;
  bool LoadConsoleResources();
  bool CreateConsoleScene();

  XPATH path;
  XTIMER* timer;
  XTHREAD* thread;
  GRPSCENE* consolescene;
  XRAND* rand;
  XSTRING serveraddress;
  int serverport;
  std::atomic<uint32_t> blockssent;
};
