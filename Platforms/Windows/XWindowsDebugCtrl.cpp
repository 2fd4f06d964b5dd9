// XWINDOWSDEBUGCTRL: viewer fallback, file and UDP outputs of the trace.
#include "XWindowsDebugCtrl.h"

#include <string>

#include "Platforms/host/HostFile.h"
#include "Platforms/host/HostSocket.h"
#include "base/XBuffer.h"

namespace
{

// Holds the trace lock for one output.
class LOCKED
{
 public:
  // Locks on construction and unlocks on destruction, so every return path of an output releases
  // the recursive mutex.
  explicit LOCKED(host::RecursiveMutex& mutex) : mutex(mutex) { mutex.Lock(); }
  ~LOCKED() { mutex.Unlock(); }

 private:
  host::RecursiveMutex& mutex;
};

// 8-bit text of a line: the low byte of every character.
void AppendLowBytes(std::string& out, const XCHAR* text)
{
  if(!text) return;
  // Characters above 0xFF lose their high byte: 0x0141 is written as 0x41.
  for(; *text; text++) out += (char)(*text & 0xFF);
}

// UTF-8 of a file path.
std::string PathText(const XCHAR* aim)
{
  XSTRING path(aim);
  std::string out;
  int size = path.GetSizeConvertToUTF8();
  if(size <= 0) return out;
  // One byte beyond the converted size is reserved, then the string is cut back to the bytes
  // actually written; a failed conversion yields an empty path, which PrintFile skips.
  std::string bytes((size_t)size + 1, '\0');
  int written = 0;
  if(!path.ConvertToUTF8(reinterpret_cast<unsigned char*>(bytes.data()), written)) return out;
  bytes.resize((size_t)written);
  return bytes;
}

// Prefix of the level byte as 8-bit text.
std::string PrefixText(uint8_t level)
{
  XSTRING prefix;
  XDEBUGCTRL::GeneratePrefix(level, prefix);
  std::string out;
  AppendLowBytes(out, prefix.Get());
  return out;
}

}  // namespace

XWINDOWSDEBUGCTRL::XWINDOWSDEBUGCTRL() : specialoutput(stderr)
{
  // Makes this object the global trace instance; the destructor clears it before closing the
  // network targets.
  SetInstance();
}

XWINDOWSDEBUGCTRL::~XWINDOWSDEBUGCTRL()
{
  ClearInstance();
  for(int index = 0; index < XDEBUGCTRL_MAXNTARGETS; index++)
  {
    if(targets[index].IsNetOpen()) CloseNet(&targets[index]);
  }
}

void XWINDOWSDEBUGCTRL::SetSpecialOutput(FILE* output)
{
  LOCKED lock(mutex);
  // Null restores standard error rather than leaving no output.
  specialoutput = output ? output : stderr;
}

void XWINDOWSDEBUGCTRL::PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line)
{
  if(!target || !target->GetAim()[0]) return;

  // No viewer window exists here: the text output goes to standard error.
  std::string text = PrefixText(level);
  // A null line prints as the prefix and the line feed alone.
  XSTRING wide(line ? line : u"");
  int size = wide.GetSizeConvertToUTF8();
  if(size > 0)
  {
    std::string bytes((size_t)size + 1, '\0');
    int written = 0;
    if(wide.ConvertToUTF8(reinterpret_cast<unsigned char*>(bytes.data()), written)) text.append(bytes.data(), written);
  }
  text += '\n';

  // The text is built before the lock is taken, so only the write and the flush are serialized.
  LOCKED lock(mutex);
  std::fwrite(text.data(), 1, text.size(), specialoutput);
  std::fflush(specialoutput);
  target->AddNSendings();
}

void XWINDOWSDEBUGCTRL::PrintFile(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line)
{
  if(!target || !target->GetAim()[0]) return;

  std::string path = PathText(target->GetAim());
  if(path.empty()) return;

  std::string text = PrefixText(level);
  AppendLowBytes(text, line);
  text += "\r\n";

  LOCKED lock(mutex);

  FILE* file = std::fopen(path.c_str(), "ab");
  if(!file) return;

  // A file beyond the largest size starts afresh.
  long length = (std::fseek(file, 0, SEEK_END) == 0) ? std::ftell(file) : -1;
  if(length > (long)maxsizefile)
  {
    std::fclose(file);
    host::RemoveFile(path.c_str());
    file = std::fopen(path.c_str(), "ab");
    if(!file) return;
  }

  // A line counts as sent only when all its bytes were written and the close succeeded.
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if(std::fclose(file) != 0) written = false;
  if(written) target->AddNSendings();
}

void XWINDOWSDEBUGCTRL::PrintNet(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line)
{
  if(!target) return;

  LOCKED lock(mutex);
  // Checked under the lock so that CloseNet cannot drop the socket between the check and the send.
  if(!target->IsNetOpen()) return;

  // The shared date-time member is refreshed under the same lock to stamp the packet.
  datetime.Read();
  XBUFFER packet;
  if(!BuildPacket(publicip, localip, level, GetNLines(), &datetime, line, packet)) return;
  if(host::UDPSocketSend((int)target->GetNetHandle(), packet.Get(), packet.GetSize())) target->AddNSendings();
}

bool XWINDOWSDEBUGCTRL::OpenNet(XDEBUGCTRLTARGET* target)
{
  if(!target) return false;

  LOCKED lock(mutex);
  if(!target->GetIP()[0] || !IsNetTargetAllowed(target)) return false;

  int socket = host::UDPSocketOpen();
  if(socket == host::kNoSocket) return false;
  if(!host::UDPSocketConnect(socket, target->GetIP(), target->GetPort()))
  {
    host::SocketClose(socket);
    return false;
  }
  // The old socket is closed only after the new one connects, so a failed reopen leaves the
  // previous connection in use.
  if(target->IsNetOpen()) host::SocketClose((int)target->GetNetHandle());
  target->SetNetHandle(socket);
  return true;
}

bool XWINDOWSDEBUGCTRL::CloseNet(XDEBUGCTRLTARGET* target)
{
  if(!target) return false;

  LOCKED lock(mutex);
  if(!target->IsNetOpen()) return false;
  host::SocketClose((int)target->GetNetHandle());
  // With the handle marked closed, IsNetOpen is false and a second CloseNet returns false.
  target->SetNetHandle(XDEBUGCTRLTARGET::NOHANDLE);
  return true;
}
