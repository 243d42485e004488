// Built by the layer test through the Tovak target: the browser lies above the library, so
// its header must be out of reach and this file must not compile.
#include "morla1/Form1.h"

int layer_probe_up() { return 0; }
