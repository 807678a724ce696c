/* LAME's SSE routine init_xrpow_core_sse on one granule, called through
 * LAME's own headers (kept in C, as LAME is). */
#include "config.h"
#include "lame.h"
#include "machine.h"
#include "encoder.h"
#include "l3side.h"
#include "lame_intrin.h"

#include "xrpow_sse_granule.h"

#include <string.h>

void xrpowSseGranule(const float xr[576], int upper, float xrpow[576], float* xrpowMax,
                     float* sum) {
    static gr_info granule;
    memset(&granule, 0, sizeof granule);
    memcpy(granule.xr, xr, sizeof granule.xr);
    granule.xrpow_max = 0;
    init_xrpow_core_sse(&granule, xrpow, upper, sum);
    *xrpowMax = granule.xrpow_max;
}
