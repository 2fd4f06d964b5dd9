// Fans every polygon of FBX text into triangles: the polygon-vertex index
// list and every by-polygon-vertex layer (its direct values or its index
// list) follow the new corners. The tests and the benchmarks use it on files
// whose polygons are not triangles.
#pragma once

#include <string>

std::string TriangulateFBXText(const std::string& text);
