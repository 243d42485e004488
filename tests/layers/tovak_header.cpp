// Built by the layer test through the Tovak target: the library's own header is in reach.
#include "Tovak/Tovak.h"

int layer_probe_down() { return Tovak::spaces(1).size() == 1 ? 0 : 1; }
