// Triangulation of a wavy polygon with four holes (1,000 and 10,000
// vertices): the object builder's seams and ear clipping against
// mapbox-earcut. Debian packages earcut for Python only, so the reference
// side runs bench/earcut_reference.py, which builds the same polygon, times
// the library itself and reports its time as the manual iteration time. Both
// sides time the processor time of the thread that triangulates.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/images/GRPObjectBuilderAlgorithm.h"
#include "graphic/images/GRPShape.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"

namespace
{
double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The polygon of earcut_reference.py: a clockwise outer ring of 9/10 of the
// vertices and four counter-clockwise round holes; every ring closed.
GRPSHAPE* WavyShape(int vertices)
{
  GRPSHAPE* shape = new GRPSHAPE();
  const int outer = vertices * 9 / 10;
  const int hole = (vertices - outer) / 4;
  GRPSPLINE* ring = new GRPSPLINE();
  for (int i = 0; i <= outer; i++)
  {
    const double angle = -2.0 * M_PI * (i % outer) / outer;
    const double radius = 1.0 + 0.3 * std::sin(7.0 * angle) * std::cos(3.0 * angle);
    ring->Add(0, GRPPOINT(static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)), 0));
  }
  shape->AddSpline(ring);
  for (int h = 0; h < 4; h++)
  {
    const double cx = 0.4 * std::cos(h * M_PI / 2.0), cy = 0.4 * std::sin(h * M_PI / 2.0);
    GRPSPLINE* circle = new GRPSPLINE();
    for (int i = 0; i <= hole; i++)
    {
      const double angle = 2.0 * M_PI * (i % hole) / hole;
      circle->Add(0, GRPPOINT(static_cast<float>(cx + 0.1 * std::cos(angle)),
                              static_cast<float>(cy + 0.1 * std::sin(angle)), 0));
    }
    shape->AddSpline(circle);
  }
  return shape;
}

void Triangulation_ours(benchmark::State& state)
{
  const int vertices = static_cast<int>(state.range(0));
  std::unique_ptr<GRPSHAPE> shape(WavyShape(vertices));
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  ear.zoffset = 0.0f;
  uint32_t triangles = 0;
  for (auto _ : state)
  {
    const double start = ThreadSeconds();
    std::unique_ptr<GRPSHAPE> joined(builder->ApplySeams(shape.get()));
    std::unique_ptr<GRPELEMENT> element(builder->CreateElementFromShape(joined.get(), &ear));
    triangles = element ? element->GetMesh()->GetNVertexData() / 3 : 0;
    benchmark::DoNotOptimize(triangles);
    state.SetIterationTime(ThreadSeconds() - start);
  }
  state.counters["triangles"] = triangles;
  GRPOBJECTBUILDER::DelInstance();
}

void Triangulation_reference(benchmark::State& state)
{
  const std::string command = std::string("/usr/bin/python3 ") + VANTREL_BENCH_DIR + "/earcut_reference.py " +
                              std::to_string(state.range(0)) + " 2>/dev/null";
  for (auto _ : state)
  {
    double seconds = -1.0;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
      if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
      pclose(pipe);
    }
    if (seconds < 0.0)
    {
      state.SkipWithError("python3-mapbox-earcut is not available");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
}  // namespace

// Both sides use manual time and three iterations, so that their run names
// pair up; the two sizes show how the time grows with the vertices.
BENCHMARK(Triangulation_ours)
    ->Name("Triangulation/ours")
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Triangulation_reference)
    ->Name("Triangulation/reference")
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
