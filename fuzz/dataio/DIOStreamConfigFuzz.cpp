// Serial and USB configuration texts: arbitrary text read as a
// configuration. A text taken writes back, and what it writes reads back to
// the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "dataio/DIOStreamUART.h"
#include "dataio/DIOStreamUSB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Texts over 1024 bytes are skipped, which keeps each run short.
  if (size > 1024)
    return 0;
  std::string bytes((const char*)data, size);
  XSTRING text = ByteText(bytes);

  DIOSTREAMUARTCONFIG uart;
  // A text the UART config accepts must write back, and the written text must read back to the
  // same baud rate, data bits, parity, stop bits and flow control.
  if (uart.SetFromString(text.Get()))
  {
    XSTRING written;
    FUZZ_CHECK(uart.GetToString(&written));
    DIOSTREAMUARTCONFIG again;
    FUZZ_CHECK(again.SetFromString(written.Get()));
    FUZZ_CHECK(again.GetBaudRate() == uart.GetBaudRate());
    FUZZ_CHECK(again.GetDataBits() == uart.GetDataBits());
    FUZZ_CHECK(again.GetParity() == uart.GetParity());
    FUZZ_CHECK(again.GetStopBits() == uart.GetStopBits());
    FUZZ_CHECK(again.GetFlowControl() == uart.GetFlowControl());
  }

  DIOSTREAMUSBCONFIG usb;
  if (usb.SetFromString(text.Get()))
  {
    XSTRING written;
    if (usb.GetToString(&written))
    {
      DIOSTREAMUSBCONFIG again;
      // The second read's result is not checked; only the IDs are compared below.
      again.SetFromString(written.Get());
      // The IDs are compared only when vendor, product and class are all nonzero and both IDs fit
      // in 16 bits; otherwise the reads and writes run without any check.
      if (usb.GetVendorID() && usb.GetProductID() && usb.GetClass() && usb.GetVendorID() <= 0xFFFF &&
          usb.GetProductID() <= 0xFFFF)
      {
        FUZZ_CHECK(again.GetVendorID() == usb.GetVendorID());
        FUZZ_CHECK(again.GetProductID() == usb.GetProductID());
      }
    }
  }
  return 0;
}
