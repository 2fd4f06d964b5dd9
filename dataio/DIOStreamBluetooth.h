// Bluetooth links and Wi-Fi networks: the Bluetooth configuration and
// stream base, the Bluetooth device record with the services it announces
// (and the look-up of a service's channel), the Wi-Fi record and the
// enumerator bases. No platform stream or enumerator implements them here.
#pragma once

#include <cstdint>

#include "DIOMAC.h"
#include "DIOStream.h"
#include "DIOStreamEnumDevices.h"
#include "base/XString.h"
#include "base/XUUID.h"
#include "base/XVector.h"

// Protocol entries a service record has room for.
#define DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS 16

// Standard Bluetooth service class numbers.
#define DIOSTREAMBLUETOOTH_SERVICE_SERIALPORT 0x1101
#define DIOSTREAMBLUETOOTH_SERVICE_DIALUPNETWORKING 0x1103
#define DIOSTREAMBLUETOOTH_SERVICE_OBEXPUSH 0x1105
#define DIOSTREAMBLUETOOTH_SERVICE_HUMANINTERFACEDEVICE 0x1124

class DIOSTREAMBLUETOOTHCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMBLUETOOTHCONFIG();
  ~DIOSTREAMBLUETOOTHCONFIG() override;

  int GetDeviceSelect() const { return deviceselect; }
  bool SetDeviceSelect(int value)
  {
    deviceselect = value;
    return true;
  }
  DIOMAC* GetLocalMAC() { return &localmac; }
  DIOMAC* GetRemoteMAC() { return &remotemac; }
  int GetChannel() const { return channel; }
  bool SetChannel(int value)
  {
    channel = value;
    return true;
  }
  XSTRING* GetText() { return &text; }
  // Indexes 0 to 2; any other index gives 0 (and sets nothing).
  int GetProperty(int index) const { return (index >= 0 && index < 3) ? properties[index] : 0; }
  bool SetProperty(int index, int value)
  {
    if(index < 0 || index >= 3) return false;
    properties[index] = value;
    return true;
  }

 private:
  int deviceselect;
  DIOMAC localmac;
  DIOMAC remotemac;
  int channel;
  XSTRING text;
  int properties[3];
};

class DIOSTREAMBLUETOOTH : public DIOSTREAM
{
 public:
  DIOSTREAMBLUETOOTH();
  ~DIOSTREAMBLUETOOTH() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;
  bool Open() override = 0;
  bool Disconnect() override { return false; }
  bool Close() override = 0;

  bool IsFlag() const { return flag; }
  void SetFlag(bool value) { flag = value; }

 protected:
  DIOSTREAMBLUETOOTHCONFIG* config;
  bool flag;
};

// One service a Bluetooth device announces, with up to sixteen protocol
// entries (protocol identifier and channel).
class DIOSTREAMDEVICEBLUETOOTHSDPSERVICE
{
 public:
  DIOSTREAMDEVICEBLUETOOTHSDPSERVICE();
  virtual ~DIOSTREAMDEVICEBLUETOOTHSDPSERVICE();

  uint32_t GetID() const { return id; }
  void SetID(uint32_t value) { id = value; }
  XSTRING* GetName() { return &name; }
  XSTRING* GetDescription() { return &description; }
  XSTRING* GetProvider() { return &provider; }

  // Never more than the sixteen slots.
  int GetNProtocols() const { return nprotocols; }
  void SetNProtocols(int value);
  // Sets one slot; false outside the sixteen. The count grows to cover it.
  bool SetProtocol(int index, uint32_t protocol, uint16_t channel);
  uint32_t GetProtocol(int index) const;
  uint16_t GetChannel(int index) const;

 private:
  uint32_t id;
  XSTRING name;
  XSTRING description;
  XSTRING provider;
  int nprotocols;
  uint32_t protocols[DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS];
  uint16_t channels[DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS];
};

class DIOSTREAMDEVICEBLUETOOTH : public DIOSTREAMDEVICE
{
 public:
  DIOSTREAMDEVICEBLUETOOTH();
  ~DIOSTREAMDEVICEBLUETOOTH() override;

  bool DebugPrintInfo(XCONSOLE* console) override;

  DIOMAC* GetMAC() { return &mac; }
  bool IsFlag() const { return flag; }
  void SetFlag(bool value) { flag = value; }
  XUUID* GetServiceClass() { return &serviceclass; }
  XVECTOR<DIOSTREAMDEVICEBLUETOOTHSDPSERVICE*>* GetServices() { return &services; }

  // The record then owns the service; false for null.
  bool AddService(DIOSTREAMDEVICEBLUETOOTHSDPSERVICE* service);
  // False when there was none.
  bool DeleteAllServices();

  // The first non-zero channel of the services of that class, in list
  // order; -1 when none.
  int GetChannel(uint16_t serviceclass);
  int GetChannelSerialPort() { return GetChannel(DIOSTREAMBLUETOOTH_SERVICE_SERIALPORT); }
  int GetChannelObexPush() { return GetChannel(DIOSTREAMBLUETOOTH_SERVICE_OBEXPUSH); }
  int GetChannelDialUpNetworking() { return GetChannel(DIOSTREAMBLUETOOTH_SERVICE_DIALUPNETWORKING); }
  int GetChannelHumanInterfaceDevice() { return GetChannel(DIOSTREAMBLUETOOTH_SERVICE_HUMANINTERFACEDEVICE); }

 private:
  DIOMAC mac;
  bool flag;
  XUUID serviceclass;
  XVECTOR<DIOSTREAMDEVICEBLUETOOTHSDPSERVICE*> services;
};

class DIOSTREAMDEVICEWIFI : public DIOSTREAMDEVICEIP
{
 public:
  DIOSTREAMDEVICEWIFI();
  ~DIOSTREAMDEVICEWIFI() override;

  int GetValue() const { return value; }
  void SetValue(int newvalue) { value = newvalue; }

 private:
  int value;
};

class DIOSTREAMBLUETOOTHLOCALENUMDEVICES : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMBLUETOOTHLOCALENUMDEVICES();
  ~DIOSTREAMBLUETOOTHLOCALENUMDEVICES() override;

  bool IsSearching() override { return searching; }

 protected:
  bool searching;
};

class DIOSTREAMBLUETOOTHREMOTEENUMDEVICES : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMBLUETOOTHREMOTEENUMDEVICES();
  ~DIOSTREAMBLUETOOTHREMOTEENUMDEVICES() override;
};

class DIOSTREAMWIFIREMOTEENUMDEVICES : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMWIFIREMOTEENUMDEVICES();
  ~DIOSTREAMWIFIREMOTEENUMDEVICES() override;
};
