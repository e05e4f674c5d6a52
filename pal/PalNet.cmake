# pal_net: the BSD socket layer (descriptors, readiness waits, guarded sends
# and connects, host-name resolution behind a replaceable resolver).
halvex_layer(pal_net SOURCES PAL_Net.cpp)
