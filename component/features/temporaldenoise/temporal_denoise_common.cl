// What both denoise programs share. A work item makes a span of TD_BYTES
// consecutive bytes of one row (fewer at the row's end) in a loop of the
// kernel's own, which the compiler vectorises across the bytes; fabs, fmin,
// fmax and rint are written out or builtins because the library's are calls
// that keep that loop scalar.

#define TD_BYTES 32

__attribute__((always_inline)) int TdMin5(int a, int b, int c, int d, int e) {
    return qor_imin(qor_imin(qor_imin(a, b), qor_imin(c, d)), e);
}
__attribute__((always_inline)) int TdMax5(int a, int b, int c, int d, int e) {
    return qor_imax(qor_imax(qor_imax(a, b), qor_imax(c, d)), e);
}

// prev moved towards cur by alpha = clamp(|d| coeff + offset, 0.1, 1), d = cur - prev,
// offset = 0.1 - 1.5 coeff; rounded to nearest, halves to even.
__attribute__((always_inline)) int TdBlend(int cur, int prev, float coeff, float offset) {
    const float d = (float)(cur - prev);
    const float a = __builtin_fabsf(d) * coeff + offset;
    const float alpha = a < 0.1f ? 0.1f : (a > 1.0f ? 1.0f : a);
    return (int)__builtin_rintf((float)prev + alpha * d);
}

// The work item's span of dst's rows: bytes x0 .. end - 1 of row y; false for
// an item past the plane's rows or its row's end.
typedef struct {
    int x0;
    int end;
    int y;
    int rowBytes;
    int last;
} TdSpan;

__attribute__((always_inline)) bool TdSpanOf(TdSpan* s, __global const uchar* dst) {
    s->rowBytes = qor_plane_row_bytes(dst);
    s->last = qor_height(dst) - 1;
    s->x0 = (int)get_global_id(0) * TD_BYTES;
    s->y = (int)get_global_id(1);
    if (s->y > s->last || s->x0 >= s->rowBytes) return false;
    s->end = qor_imin(s->x0 + TD_BYTES, s->rowBytes);
    return true;
}

// Row y + dy of img, edge rows repeated.
__attribute__((always_inline)) __global const uchar* TdRow(__global const uchar* img, const TdSpan* s, int dy) {
    return qor_row(img, qor_iclamp(s->y + dy, 0, s->last));
}
