// Peak memory of one load, measured in a process of its own: the program is
// started with --peak=<case> (cases: xml_ours, xml_reference, json_ours,
// json_reference, fbx_ours, fbx_reference), makes the document, clears the kernel's high-water mark,
// loads once, frees, and prints the memory the load added at its peak
// together with the load and free times.
#pragma once

// Runs the case and prints one line "peak <case> <bytes> input <bytes> load
// <ms> free <ms>"; 0 on success, 1 for an unknown case.
int RunPeakMemory(const char* name);
