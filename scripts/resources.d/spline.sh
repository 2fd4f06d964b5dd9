# Sourced by scripts/resources: the resources of the "spline" folder.

# Test 3: the spline test only needs its folder.
folders spline
