// Bluetooth configuration, stream base, device and service records, the
// channel look-up, the Wi-Fi record and the enumerator bases.
#include "DIOStreamBluetooth.h"

DIOSTREAMBLUETOOTHCONFIG::DIOSTREAMBLUETOOTHCONFIG() : deviceselect(0), channel(0), properties{0, 0, 0}
{
  // Marks the configuration as Bluetooth in the type field it inherits, so code holding only a
  // DIOSTREAMCONFIG can tell which kind it has.
  type = DIOSTREAMTYPE_BLUETOOTH;
}

DIOSTREAMBLUETOOTHCONFIG::~DIOSTREAMBLUETOOTHCONFIG() {}

DIOSTREAMBLUETOOTH::DIOSTREAMBLUETOOTH() : config(nullptr), flag(false) {}

DIOSTREAMBLUETOOTH::~DIOSTREAMBLUETOOTH()
{
  // The stream never deletes the configuration; SetConfig stored the caller's object, so only the
  // pointer is dropped here.
  config = nullptr;
}

bool DIOSTREAMBLUETOOTH::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  // The caller must pass a DIOSTREAMBLUETOOTHCONFIG: the cast does not check the type field.
  config = static_cast<DIOSTREAMBLUETOOTHCONFIG*>(newconfig);
  return true;
}

DIOSTREAMDEVICEBLUETOOTHSDPSERVICE::DIOSTREAMDEVICEBLUETOOTHSDPSERVICE() : id(0), nprotocols(0), protocols{}, channels{}
{
}

DIOSTREAMDEVICEBLUETOOTHSDPSERVICE::~DIOSTREAMDEVICEBLUETOOTHSDPSERVICE() {}

void DIOSTREAMDEVICEBLUETOOTHSDPSERVICE::SetNProtocols(int value)
{
  // Clamps into 0 to 16: SetNProtocols(20) stores 16 and SetNProtocols(-3) stores 0.
  if(value < 0) value = 0;
  if(value > DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS) value = DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS;
  nprotocols = value;
}

bool DIOSTREAMDEVICEBLUETOOTHSDPSERVICE::SetProtocol(int index, uint32_t protocol, uint16_t channel)
{
  if(index < 0 || index >= DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS) return false;
  protocols[index] = protocol;
  channels[index] = channel;
  // The count only grows: with two entries, SetProtocol(5, ...) raises it to 6, and slots 2 to 4
  // keep their earlier values (zero from construction). Setting a lower index never shrinks it.
  if(nprotocols <= index) nprotocols = index + 1;
  return true;
}

uint32_t DIOSTREAMDEVICEBLUETOOTHSDPSERVICE::GetProtocol(int index) const
{
  // An index outside the sixteen slots reads as 0, the same as an unset slot.
  if(index < 0 || index >= DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS) return 0;
  return protocols[index];
}

uint16_t DIOSTREAMDEVICEBLUETOOTHSDPSERVICE::GetChannel(int index) const
{
  if(index < 0 || index >= DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS) return 0;
  return channels[index];
}

DIOSTREAMDEVICEBLUETOOTH::DIOSTREAMDEVICEBLUETOOTH() : flag(false)
{
  SetType(DIOSTREAMDEVICETYPE_BLUETOOTH);
}

DIOSTREAMDEVICEBLUETOOTH::~DIOSTREAMDEVICEBLUETOOTH()
{
  // The record owns its services, so each one is deleted with it.
  DeleteAllServices();
}

bool DIOSTREAMDEVICEBLUETOOTH::AddService(DIOSTREAMDEVICEBLUETOOTHSDPSERVICE* service)
{
  if(!service) return false;
  return services.Add(service);
}

bool DIOSTREAMDEVICEBLUETOOTH::DeleteAllServices()
{
  if(services.IsEmpty()) return false;
  // Each service object is deleted here first, and then DeleteAll empties the list.
  for(uint32_t index = 0; index < services.GetSize(); index++) delete services.Get(index);
  services.DeleteAll();
  return true;
}

int DIOSTREAMDEVICEBLUETOOTH::GetChannel(uint16_t serviceclass)
{
  for(uint32_t index = 0; index < services.GetSize(); index++)
  {
    DIOSTREAMDEVICEBLUETOOTHSDPSERVICE* service = services.Get(index);
    // The 16-bit class is widened before comparing, so class 0x1101 matches only an ID of
    // 0x00001101.
    if(!service || service->GetID() != (uint32_t)serviceclass) continue;
    // A zero channel counts as unset and is skipped. With channels {0, 3}, this returns 3; a later
    // service of the same class is looked at only when every channel is zero.
    for(int protocol = 0; protocol < service->GetNProtocols(); protocol++)
      if(service->GetChannel(protocol)) return service->GetChannel(protocol);
  }
  // Channels are 16-bit and a match must be non-zero, so -1 cannot be confused with a real
  // channel.
  return -1;
}

bool DIOSTREAMDEVICEBLUETOOTH::DebugPrintInfo(XCONSOLE* console)
{
  DIOSTREAMDEVICE::DebugPrintInfo(console);
  XSTRING text, line;
  mac.GetXString(text);
  line.Format(u"MAC           : %s", text.Get());
  PrintLine(console, line);
  // Only the first data field of the service class UUID is printed.
  line.Format(u"Service Class : %08X", serviceclass.GetData1());
  PrintLine(console, line);
  for(uint32_t index = 0; index < services.GetSize(); index++)
  {
    DIOSTREAMDEVICEBLUETOOTHSDPSERVICE* service = services.Get(index);
    if(!service) continue;
    // Prints one line per service: ID, name, description and provider, followed by one "protocol
    // [channel]" pair for each counted entry.
    line.Format(u"%08X -  \"%s\"  \"%s\"  \"%s\" ", service->GetID(), service->GetName()->Get(),
                service->GetDescription()->Get(), service->GetProvider()->Get());
    for(int protocol = 0; protocol < service->GetNProtocols(); protocol++)
      line.AddFormat(u"%08X [%d] ", service->GetProtocol(protocol), (int)service->GetChannel(protocol));
    PrintLine(console, line);
  }
  return true;
}

DIOSTREAMDEVICEWIFI::DIOSTREAMDEVICEWIFI() : value(0)
{
  // The Wi-Fi record derives from the IP device record and is typed as an IP device.
  SetType(DIOSTREAMDEVICETYPE_IP);
}

DIOSTREAMDEVICEWIFI::~DIOSTREAMDEVICEWIFI() {}

DIOSTREAMBLUETOOTHLOCALENUMDEVICES::DIOSTREAMBLUETOOTHLOCALENUMDEVICES() : searching(false)
{
  SetType(DIOSTREAMENUMTYPE_BLUETOOTH_LOCAL);
}

DIOSTREAMBLUETOOTHLOCALENUMDEVICES::~DIOSTREAMBLUETOOTHLOCALENUMDEVICES() {}

DIOSTREAMBLUETOOTHREMOTEENUMDEVICES::DIOSTREAMBLUETOOTHREMOTEENUMDEVICES()
{
  // The Bluetooth and Wi-Fi remote enumerators share the same remote enumerator type.
  SetType(DIOSTREAMENUMTYPE_REMOTE);
}

DIOSTREAMBLUETOOTHREMOTEENUMDEVICES::~DIOSTREAMBLUETOOTHREMOTEENUMDEVICES() {}

DIOSTREAMWIFIREMOTEENUMDEVICES::DIOSTREAMWIFIREMOTEENUMDEVICES()
{
  SetType(DIOSTREAMENUMTYPE_REMOTE);
}

DIOSTREAMWIFIREMOTEENUMDEVICES::~DIOSTREAMWIFIREMOTEENUMDEVICES() {}
