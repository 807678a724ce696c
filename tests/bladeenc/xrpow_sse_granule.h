/* The granule call of xrpow_sse_test, in C and C++ alike. */
#ifndef XRPOW_SSE_GRANULE_H
#define XRPOW_SSE_GRANULE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Coefficients 0 to `upper` of xr (upper included) give xrpow, its largest
 * value and the sum of their magnitudes. */
void xrpowSseGranule(const float xr[576], int upper, float xrpow[576], float* xrpowMax,
                     float* sum);

#ifdef __cplusplus
}
#endif

#endif
