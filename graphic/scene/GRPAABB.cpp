/*
 * Copies and resets axis-aligned boxes. The base reset zeroes every field; the derived reset only
 * puts min at the origin, max at (1, 1, 1) and the fixed flag at 0.
 */
#include "GRPAABB.h"

GRPAABB::GRPAABB(const GRPAABB& other)
{
  Clean();
  min.x = other.min.x;
  min.y = other.min.y;
  min.z = other.min.z;
  max.x = other.max.x;
  max.y = other.max.y;
  max.z = other.max.z;
  width = other.width;
  height = other.height;
  depth = other.depth;
  for (int c = 0; c < 12; c++) further[c] = other.further[c];
  furtherint = other.furtherint;
}

void GRPAABB::Clean()
{
  min = GRPPOINT();
  max = GRPPOINT();
  width = 0.0f;
  height = 0.0f;
  depth = 0.0f;
  for (float& word : further) word = 0.0f;
  furtherint = 0;
}

GRPBB::GRPBB(float minx, float miny, float maxx, float maxy, float f1, float f2, float f3, float f4, float f8,
             float f9, float f7, float f10)
    : extra(0)
{
  // The base constructor has already zeroed every field, so the further words not set below stay
  // 0.
  Clean();
  min.x = minx;
  min.y = miny;
  max.x = maxx;
  max.y = maxy;
  further[0] = f1;
  further[1] = f2;
  further[2] = f3;
  further[3] = f4;
  further[7] = f8;
  further[8] = f9;
  further[6] = f7;
  further[9] = f10;
}

void GRPBB::Clean()
{
  min.x = 0.0f;
  min.y = 0.0f;
  min.z = 0.0f;
  max.x = 1.0f;
  max.y = 1.0f;
  max.z = 1.0f;
  extra = 0;
}
