// 128-bit identifier record with its hexadecimal text form, and the numeric
// helpers of the base library: byte-order swaps, integer and fraction parts,
// rounding and packed-BCD conversion.
#pragma once

#include <cstdint>

#include "XBase.h"

class XSTRING;

class XUUID
{
 public:
  XUUID();
  virtual ~XUUID();

  XUUID(const XUUID& other);
  XUUID& operator=(const XUUID& other);

  void Empty();

  uint32_t GetData1() const { return data1; }
  uint16_t GetData2() const { return data2; }
  uint16_t GetData3() const { return data3; }
  uint8_t* GetData4() { return data4; }
  const uint8_t* GetData4() const { return data4; }

  bool SetData1(uint32_t value);
  bool SetData2(uint16_t value);
  bool SetData3(uint16_t value);
  // Copies 8 bytes; false for a null pointer.
  bool SetData4(const uint8_t* bytes);
  bool Set(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t* d4);

  bool CopyFrom(const XUUID& other);
  bool CopyTo(XUUID& other) const;

  // "XXXXXXXX-XXXX-XXXX-XXXXXXXXXXXXXXXX": data 4's sixteen digits together.
  bool GetToString(XSTRING& out) const;

 private:
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// Integer and fraction parts of a value, both with the value's sign.
double GetIntegerPart(double value);
double GetFractionPart(double value);

uint16_t SwapWORD(uint16_t value);
uint32_t SwapDWORD(uint32_t value);
uint64_t SwapQWORD(uint64_t value);

// Rounds halves away from zero.
float RoundFloat(float value);

// Packed BCD: the units in the lowest four bits, the tens above, and so on.
uint64_t DWORDToBCD(uint32_t value);
uint32_t BCDToDWORD(uint64_t bcd);
