/*
 * Turns the timer's measured seconds into a date or a Spanish text. GetMeasureToDate adds them to
 * a date set from zero seconds; GetMeasureString splits them into years down to seconds and joins
 * the non-empty pieces.
 */
#include "XTimer.h"

#include "XDateTime.h"
#include "XString.h"

bool XTIMER::GetMeasureToDate(XDATETIME* datetime)
{
  if (!datetime)
    return false;
  datetime->SetDateFromSeconds(0, true);
  datetime->AddSeconds((int64_t)GetMeasureSeconds());
  return true;
}

bool XTIMER::GetMeasureString(XSTRING& out, bool longformat)
{
  // Fixed second counts, so years and months are averages, not calendar ones.
  const uint32_t YEAR = 31556926;
  const uint32_t MONTH = 2629743;

  uint32_t s = GetMeasureSeconds();
  uint32_t years = s / YEAR;
  uint32_t r1 = s % YEAR;
  uint32_t months = r1 / MONTH;
  uint32_t r2 = r1 % MONTH;
  uint32_t days = r2 / 86400;
  uint32_t r3 = r2 % 86400;
  uint32_t hours = r3 / 3600;
  uint32_t minutes = (r3 % 3600) / 60;
  uint32_t seconds = r3 % 60;

  out.Empty();

  struct UNIT
  {
    uint32_t value;
    const XCHAR* one;
    const XCHAR* many;
    bool clock;  // hours, minutes, seconds
    bool colon;  // short form joins it with ':'
  };
  const UNIT units[] = {
      {years, u"un año", u"%d años", false, false},
      {months, u"un mes", u"%d meses", false, false},
      {days, u"un dia", u"%d dias", false, false},
      {hours, u"una hora", u"%d horas", true, false},
      {minutes, u"un minuto", u"%d minutos", true, true},
      {seconds, u"un segundo", u"%d segundos", true, true},
  };

  for (const UNIT& unit : units)
  {
    XSTRING piece;
    // Short form always prints clock units two-digit, even zero: 3661 s gives 01:01:01, long form
    // una hora, un minuto, un segundo.
    if (unit.clock && !longformat)
      piece.Format(u"%02d", (int)unit.value);
    else if (unit.value == 1)
      piece.Set(unit.one);
    else if (unit.value > 1)
      piece.Format(unit.many, (int)unit.value);

    if (piece.IsEmpty())
      continue;
    if (!out.IsEmpty())
      out.Add((unit.colon && !longformat) ? u":" : u", ");
    out.Add(piece);
  }

  // Reached only in long form with zero seconds, which returns false.
  if (out.IsEmpty())
  {
    out.Set(u"0 segundos");
    return false;
  }
  return true;
}
