// DIOWINDOWSSTREAMUSBLOCALENUMDEVICES: the USB devices of this machine from
// the sysfs tree. Each device becomes a record (location, vendor, product,
// class, serial, the device node as resource); each interface of a
// composite device becomes one more record that takes its parent's
// location and has the interface's class (its resource is the interface's
// hidraw node when it has one). Records of one location and class collapse
// into one.
#pragma once

#include <string>

#include "dataio/DIOStreamEnumDevices.h"

#define DIOWINDOWSUSB_SYSFSROOT "/sys/bus/usb/devices"
#define DIOWINDOWSUSB_DEVROOT "/dev"

class DIOWINDOWSSTREAMUSBLOCALENUMDEVICES : public DIOSTREAMUSBLOCALENUMDEVICES
{
 public:
  DIOWINDOWSSTREAMUSBLOCALENUMDEVICES();
  ~DIOWINDOWSSTREAMUSBLOCALENUMDEVICES() override;

  bool Search() override;

  // The folders searched: the sysfs USB devices folder and the folder of
  // the device nodes.
  void SetRoots(const char* sysfs, const char* dev);

  // Removes records of the same location and class until none is left
  // (the earlier of a pair goes); indexes are not renumbered.
  void RemoveDuplicates();

 private:
  std::string sysfsroot;
  std::string devroot;
};
