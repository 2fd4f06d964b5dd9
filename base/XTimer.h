// A microsecond stopwatch over the platform's high-resolution tick. A timer
// is used by one thread at a time.
#pragma once

#include <cstdint>

class XDATETIME;
class XSTRING;

class XTIMER
{
 public:
  XTIMER() : starttick(0), addoffset(0) {}
  virtual ~XTIMER() {}

  // The platform tick in microseconds (0 in the base class).
  virtual uint64_t GetMicroSecondsTickCounter() { return 0; }

  void Reset()
  {
    addoffset = 0;
    starttick = GetMicroSecondsTickCounter();
  }

  uint64_t GetMeasureMicroSeconds() { return GetMicroSecondsTickCounter() - starttick + addoffset; }
  // Wraps after about 49.7 days, as a 32-bit count of milliseconds.
  uint64_t GetMeasureMilliSeconds() { return (uint64_t)(uint32_t)(GetMeasureMicroSeconds() / 1000); }
  uint32_t GetMeasureSeconds() { return (uint32_t)(GetMeasureMilliSeconds() / 1000); }
  uint32_t GetMeasureMinutes() { return GetMeasureSeconds() / 60; }
  uint32_t GetMeasureHours() { return GetMeasureMinutes() / 60; }

  void AddMicroSeconds(uint64_t n) { addoffset += n; }
  void AddMilliSeconds(uint64_t n) { addoffset += n * 1000; }
  void AddSeconds(uint64_t n) { addoffset += n * 1000000; }
  // The next measurement starts at n milliseconds.
  void SetMilliSeconds(uint64_t n)
  {
    Reset();
    AddMilliSeconds(n);
  }

  // The elapsed whole seconds as a date-time counted from the calendar
  // origin; false for null.
  bool GetMeasureToDate(XDATETIME* datetime);

  // The elapsed time in words ("2 dias, 02:03:04"; the long form
  // "2 dias, 2 horas, 3 minutos, 4 segundos"). False only when nothing had
  // elapsed in the long form ("0 segundos").
  bool GetMeasureString(XSTRING& out, bool longformat = false);

 protected:
  uint64_t starttick;
  uint64_t addoffset;
};
