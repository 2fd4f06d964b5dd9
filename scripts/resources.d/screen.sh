# Sourced by scripts/resources: the resources of the "screen" folder.

# Test 26: the screen test only needs its folder.
folders screen
