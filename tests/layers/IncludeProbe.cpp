// Built by the layer tests with RUCKMOOR_PROBE_HEADER naming one header: it compiles only when
// that header lies on the probing target's side of the wall.
#include RUCKMOOR_PROBE_HEADER
