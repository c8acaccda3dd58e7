// False-contour detection: the luma map and the chroma map. In each, work
// item k (FCR_DETECT_ROWS a work-group) makes span k % spans of map row
// k / spans, so that consecutive items read along the plane's rows, in loops
// of its own over the span's entries, which the compiler vectorises across
// entries; every entry inside the map is written once and nothing outside it.

#define FCR_HELPER static inline __attribute__((always_inline))
// A work item's span, called, not inlined: PoCL's launchers each inline a
// kernel's body, so its compile makes the body's code three times and a
// called function's once. With 512-bit vectors, as in a kernel.
#define FCR_SPAN_FN static __attribute__((noinline, min_vector_width(512)))
#define FCR_DETECT_ROWS 16
#define FCR_DETECT_SPAN 16

FCR_HELPER __global float* fcr_map_entry(__global float* map, int mapPitch, int mx, int my) {
    return (__global float*)((__global uchar*)map + (size_t)my * (size_t)mapPitch) + mx;
}

// Window sums of luma entries mx0 - 4 .. mx0 + FCR_DETECT_SPAN + 3 (at sums[0]
// on) whose windows at row y lie inside the picture; the others stay 0.
FCR_HELPER void fcr_sum_row(__global const uchar* restrict plane, int width, int mx0, int y,
                            int* restrict sums) {
    const int count = FCR_DETECT_SPAN + 8;
    const int last = width >= 6 ? (width - 6) / 4 : -1;
    const int lo = max(0, 4 - mx0), hi = max(lo, min(count, last - (mx0 - 4) + 1));
    for (int c = 0; c < count; ++c) sums[c] = 0;
    __global const uchar* restrict r0 = qor_row(plane, y) + 4 * (mx0 - 4) + 2;
    __global const uchar* restrict r1 = qor_row(plane, y + 1) + 4 * (mx0 - 4) + 2;
    __global const uchar* restrict r2 = qor_row(plane, y + 2) + 4 * (mx0 - 4) + 2;
    __global const uchar* restrict r3 = qor_row(plane, y + 3) + 4 * (mx0 - 4) + 2;
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int c = lo; c < hi; ++c) {
        const int x = 4 * c;
        sums[c] = r0[x] + r0[x + 1] + r0[x + 2] + r0[x + 3] + r1[x] + r1[x + 1] + r1[x + 2] + r1[x + 3] + r2[x] +
                  r2[x + 1] + r2[x + 2] + r2[x + 3] + r3[x] + r3[x + 1] + r3[x + 2] + r3[x + 3];
    }
}

// Luma entries mx0 .. of map row my.
FCR_SPAN_FN void fcr_detect_y(__global const uchar* restrict plane, int width, int height, __global float* restrict map,
                              int mapPitch, int strength, int mx0, int my) {
    const int mapWidth = (width + 3) / 4;
    const int mapHeight = (height + 3) / 4;
    if (my >= mapHeight || mx0 >= mapWidth) return;
    const float sizeClamp = fcr_size_clamp(width, height);
    const int n = min(FCR_DETECT_SPAN, mapWidth - mx0), y0 = 4 * my + 2;
    // The span's entries whose windows lie inside the picture.
    const int inside = y0 + 4 <= height && width >= 6 ? clamp((width - 6) / 4 + 1 - mx0, 0, n) : 0;
    __global const uchar* restrict r = qor_row(plane, y0) + 4 * mx0 + 2;
    const long pitch = qor_pitch(plane);
    float entries[FCR_DETECT_SPAN];
    int spreads[FCR_DETECT_SPAN];
    int applies = 0;
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int b = 0; b < inside; ++b) {
        const FcrWindow w = fcr_window(r + 4 * b, pitch, 1);
        const float entry = fcr_luma_entry(w, sizeClamp);
        entries[b] = entry;
        spreads[b] = w.max - w.min;
        applies |= fcr_staircase_applies(strength, 4 * (mx0 + b) + 2, y0, width, height, entry);
    }
    if (applies) {
        int t[FCR_DETECT_SPAN + 8], c[FCR_DETECT_SPAN + 8], d[FCR_DETECT_SPAN + 8];
        fcr_sum_row(plane, width, mx0, y0 - 16, t);
        fcr_sum_row(plane, width, mx0, y0, c);
        fcr_sum_row(plane, width, mx0, y0 + 16, d);
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int b = 0; b < inside; ++b) {
            const float entry = entries[b];
            const int k = b + 4;
            const int flat = fcr_staircase(c[k], t[k], d[k], c[k - 4], c[k + 4], t[k - 4], t[k + 4], d[k - 4], d[k + 4]);
            entries[b] = fcr_staircase_applies(strength, 4 * (mx0 + b) + 2, y0, width, height, entry) && !flat
                             ? -1.0f / (float)spreads[b]
                             : entry;
        }
    }
    __global float* restrict out = fcr_map_entry(map, mapPitch, mx0, my);
    for (int b = 0; b < inside; ++b) out[b] = entries[b];
    for (int b = inside; b < n; ++b) out[b] = 0.0f;
}

// width = the UV row in bytes, height = UV rows; entry 2b + k: component k of
// pairs 4b + 2 .. 4b + 5 in UV rows 4my + 2 .. 4my + 5, for every block b the
// smoothing reads. A span is FCR_DETECT_SPAN blocks from b0, both components of each.
FCR_SPAN_FN void fcr_detect_uv(__global const uchar* restrict plane, int width, int height,
                               __global float* restrict map, int mapPitch, int b0, int my) {
    const int pairs = width / 2;
    const int blocks = (pairs + 3) / 4;
    const int mapRows = (height + 3) / 4;
    if (my >= mapRows || b0 >= blocks) return;
    const int n = min(FCR_DETECT_SPAN, blocks - b0), y0 = 4 * my + 2;
    // The span's blocks whose windows lie inside the picture.
    const int inside = y0 + 4 <= height && pairs >= 6 ? clamp((pairs - 6) / 4 + 1 - b0, 0, n) : 0;
    __global const uchar* restrict r = qor_row(plane, y0) + 8 * b0 + 4;
    const long pitch = qor_pitch(plane);
    float entries[2 * FCR_DETECT_SPAN];
#pragma clang loop vectorize_width(8) interleave_count(1)
    for (int b = 0; b < inside; ++b) {
        entries[2 * b] = fcr_chroma_entry(fcr_window(r + 8 * b, pitch, 2));
        entries[2 * b + 1] = fcr_chroma_entry(fcr_window(r + 8 * b + 1, pitch, 2));
    }
    __global float* restrict out = fcr_map_entry(map, mapPitch, 2 * b0, my);
    for (int e = 0; e < 2 * inside; ++e) out[e] = entries[e];
    for (int e = 2 * inside; e < 2 * n; ++e) out[e] = 0.0f;
}

// Rows 4 my .. 4 my + 3 (below height) of plane into copy: 32-bit words w0 ..
// w0 + count - 1 of each, within the words of rowBytes (the pitch holds the last).
FCR_HELPER void fcr_copy_rows(__global const uchar* restrict plane, __global uchar* restrict copy, int rowBytes,
                              int height, int my, int w0, int count) {
    const int w1 = min(w0 + count, (rowBytes + 3) / 4);
    for (int y = 4 * my; y < min(4 * my + 4, height); ++y) {
        __global const uint* restrict from = (__global const uint*)qor_row(plane, y);
        __global uint* restrict to = (__global uint*)qor_row(copy, y);
        for (int w = w0; w < w1; ++w) to[w] = from[w];
    }
}

// Both maps in one launch: groups 0 .. lumaGroups - 1 make the luma map's
// spans, row by row, the others the chroma map's. Without luma
// (lumaGroups 0) the luma arguments repeat the chroma ones, without chroma
// the chroma ones the luma ones; no group reads them. Bit 0 of copies: each
// luma group also copies the plane's rows of its map rows and columns into
// copyY; bit 1: each chroma group into copyUV.
__kernel __attribute__((reqd_work_group_size(1, FCR_DETECT_ROWS, 1)))
void FCDetectKernel(__global const uchar* restrict planeY, int width, int height, __global float* restrict mapY,
                    __global const int* restrict pSliderValue, __global const uchar* restrict planeUV, int uvWidth,
                    int uvHeight, __global float* restrict mapUV, int mapPitch, __global uchar* restrict copyY,
                    __global uchar* restrict copyUV, int copies, int lumaGroups) {
    const int g = (int)get_group_id(0), ly = (int)get_local_id(1);
    if (g < lumaGroups) {
        const int spans = ((width + 3) / 4 + FCR_DETECT_SPAN - 1) / FCR_DETECT_SPAN;
        const int k = g * FCR_DETECT_ROWS + ly, mx0 = k % spans * FCR_DETECT_SPAN, my = k / spans;
        fcr_detect_y(planeY, width, height, mapY, mapPitch, *pSliderValue, mx0, my);
        if (copies & 1) fcr_copy_rows(planeY, copyY, width, height, my, mx0, FCR_DETECT_SPAN);
        return;
    }
    const int spans = ((uvWidth / 2 + 3) / 4 + FCR_DETECT_SPAN - 1) / FCR_DETECT_SPAN, c = g - lumaGroups;
    const int k = c * FCR_DETECT_ROWS + ly, b0 = k % spans * FCR_DETECT_SPAN, my = k / spans;
    fcr_detect_uv(planeUV, uvWidth, uvHeight, mapUV, mapPitch, b0, my);
    // A block is 4 pairs: 2 words a row.
    if (copies & 2) fcr_copy_rows(planeUV, copyUV, uvWidth, uvHeight, my, 2 * b0, 2 * FCR_DETECT_SPAN);
}
