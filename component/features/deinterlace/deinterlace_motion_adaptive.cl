// Helpers of the motion-adaptive programs (compiled in front of each).
// Arguments: 0 out (the output plane), 1 tmp (the temporary motion map as a
// buffer), 2 tmp's pitch in bytes, 3 isOdd, 4 width (the output row in
// bytes), 5 height (output rows), 6 prev, 7 curr, 8 next (field planes),
// 9 map (the motion map, whose missing rows take the new motion as tmp's
// do, so that the pair stays equal without a copy), 10 out's pitch in bytes (out's own rows are
// addressed with it: read from out's header, which out's stores might change
// as far as the compiler knows). Work item (i, r) handles a span of bytes of
// field row r: the current field's row r goes to output row 2r + isOdd, the
// missing row is 2r + 1 - isOdd.

#define MA_BIAS 6.12745e-5f

// A work item's span of bytes: consecutive bytes of one field row (fewer at
// the row's end), made in a loop of the kernel's own that the compiler
// vectorises across the bytes. With one byte per work item PoCL vectorises the
// loop over work items only if every load and store is indexed from the
// group's first byte, which takes items past a narrow row's end into its
// padding; the span's loop stops at the row's end. MA2's spans are 128 bytes
// (eight 16-lane steps; a span's setup costs about one step), CAF7's
// CAF7_BYTES.
#define MA2_BYTES 128

// Byte column of row as a value, c / 255.0f without a division: c / 255 =
// 65793 c 2^-24 / (1 - 2^-24), and 65793 c 2^-24 (the product below, exact in
// float) lies between a half and one unit in the last place below it for every
// c from 1 to 255, so that c / 255.0f is the next float above the product.
// (PoCL packs pairs of divisions into short vectors; the loop stays scalar.)
__attribute__((always_inline)) float ma_float(int c) { return as_float(as_int((float)c * 0x1.0101p-8f) + min(c, 1)); }
__attribute__((always_inline)) float ma_value(__global const uchar* row, int column) { return ma_float(row[column]); }

// The larger and the smaller of two bytes. The value of a byte grows with it, so the value of
// the larger byte is the larger value: one conversion instead of two.
__attribute__((always_inline)) int ma_byte_max(int a, int b) { return a < b ? b : a; }
__attribute__((always_inline)) int ma_byte_min(int a, int b) { return b < a ? b : a; }

// The larger and the smaller of two values (PoCL does not vectorise fmax and fmin).
__attribute__((always_inline)) float ma_max(float a, float b) { return a < b ? b : a; }
__attribute__((always_inline)) float ma_min(float a, float b) { return b < a ? b : a; }

// Field row B next to the missing row; its output row 2B + isOdd indexes the map.
__attribute__((always_inline)) int ma_row_b(int r, int rows, int isOdd) {
    return isOdd ? max(r - 1, 0) : min(r + 1, rows - 1);
}

// The rows of a work item's span, bytes x0 .. end - 1 of field row r: a and b
// of the current field (rows r and B), prev and next (row r), the map's rows
// m2 (the missing row, written too), m1 (the current field's row) and m1Other
// (B's row), and the rows written: the output's missing row and the current
// field's row, and tmp's missing row. A map byte of the missing row is read and
// written by its own item only, in one iteration of the span's loop; the other
// rows written are not rows read. So no iteration reads or writes a byte that
// another writes, and the span loops are vectorised with
// vectorize(assume_safety), without the overlap checks the compiler would
// otherwise make before each span (it cannot tell rows of one plane apart).
typedef struct {
    __global const uchar* a;
    __global const uchar* b;
    __global const uchar* p;
    __global const uchar* n;
    __global const uchar* m1;
    __global const uchar* m1Other;
    __global uchar* m2;
    __global uchar* outMissing;
    __global uchar* outCurr;
    __global uchar* motion;
    int x0;
    int end;
} MaSpan;

// The work item's span of bytes bytes of field row r; false for an item past the field's rows or its row's end.
__attribute__((always_inline)) bool ma_span(MaSpan* s, int bytes, int r, __global uchar* out, int outPitch,
                                            __global uchar* tmp, int tmpPitch, int isOdd, int width, int height,
                                            __global const uchar* prev, __global const uchar* curr,
                                            __global const uchar* next, __global uchar* map) {
    const int rows = height / 2;
    s->x0 = (int)get_global_id(0) * bytes;
    if (r >= rows || s->x0 >= width) return false;
    s->end = min(s->x0 + bytes, width);
    const int rowB = ma_row_b(r, rows, isOdd);
    const int missing = 2 * r + 1 - isOdd;
    const int currRow = 2 * r + isOdd;
    s->a = qor_row(curr, r);
    s->b = qor_row(curr, rowB);
    s->p = qor_row(prev, r);
    s->n = qor_row(next, r);
    s->m1 = qor_row(map, currRow);
    s->m1Other = qor_row(map, 2 * rowB + isOdd);
    s->m2 = qor_row(map, missing);
    s->outMissing = qor_row(out, 0) + (size_t)missing * outPitch;
    s->outCurr = qor_row(out, 0) + (size_t)currRow * outPitch;
    s->motion = tmp + (size_t)missing * tmpPitch;
    return true;
}

// A result as the byte written: v reduced to half precision by truncation (0
// below 2^-14, else the 13 low mantissa bits cleared), then round(255 v)
// limited to 0..255 (255 v is exact and adding 0.5 rounds nothing). Every
// negative v gives 0, so a signed compare of the bits stands for the test of
// |v| (one instruction instead of four).
__attribute__((always_inline)) uchar ma_code(float v) {
    const int bits = as_int(v);
    const float h = as_float(bits < 0x38800000 ? 0 : bits & (int)0xFFFFE000u);
    return (uchar)clamp((int)(255.0f * h + 0.5f), 0, 255);
}

// Byte x of the span's rows: out0 to the missing row, the current field's own
// byte to its row (the code of a byte's value is that byte), out2 to tmp and
// the map.
__attribute__((always_inline)) void ma_write(const MaSpan* s, int x, float out0, float out2) {
    const uchar motion = ma_code(out2);
    s->outMissing[x] = ma_code(out0);
    s->outCurr[x] = s->a[x];
    s->motion[x] = motion;
    s->m2[x] = motion;
}

// MA2's chroma: each missing byte is the vertical average of the current field
// limited to a band around the temporal average as wide as the largest motion
// around it; the motion decays through the motion map.
__attribute__((always_inline)) void ma2_chroma_span(const MaSpan* s) {
#pragma clang loop vectorize(assume_safety)
    for (int x = s->x0; x < s->end; ++x) {
        const float a = ma_value(s->a, x), b = ma_value(s->b, x), p = ma_value(s->p, x), n = ma_value(s->n, x);
        const float m2 = ma_value(s->m2, x);
        const float d = fabs(n - p);
        const float gain = d >= 0.0392157f ? 1.5f : 1.0f;
        const float motion = clamp(d * gain + ma_max(0.0f, m2 - 0.156863f), 0.0f, 1.0f);
        const float t = (n + p) * 0.5f;
        const float maxDiff = ma_max(ma_float(ma_byte_max(s->m1[x], s->m1Other[x])), motion);
        const float bob = (a + b) * 0.5f;
        ma_write(s, x, ma_min(ma_max(bob, t - maxDiff), t + maxDiff), motion + MA_BIAS);
    }
}

// The luma kernels take the chroma plane too (arguments 11 .. 20: out, tmp,
// tmp's pitch, width, height, prev, curr, next, map and out's pitch, as 0 .. 10
// without isOdd), so that a field's two planes take one launch: work-item rows
// past the luma field's rows make MA2 chroma's spans of the chroma field's
// rows. A luma plane alone comes with a chroma height of 0.
#define MA_CHROMA_PARAMS                                                                                             \
    __global uchar *restrict cOut, __global uchar *restrict cTmp, int cTmpPitch, int cWidth, int cHeight,           \
        __global const uchar *restrict cPrev, __global const uchar *restrict cCurr,                                 \
        __global const uchar *restrict cNext, __global uchar *restrict cMap, int cOutPitch

// The chroma span of work-item row r of a luma kernel past its rows luma field rows; false when none.
#define MA_CHROMA_SPAN(s, r, rows)                                                                                   \
    ma_span(&(s), MA2_BYTES, (r) - (rows), cOut, cOutPitch, cTmp, cTmpPitch, isOdd, cWidth, cHeight, cPrev, cCurr,  \
            cNext, cMap)
