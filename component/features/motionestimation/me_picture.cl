// Reads of 8-bit pictures seen as R/UnsignedInt32 views, shared by the
// motion-estimation programs.

// Four pixels from x (any byte) of row y, both clamped to the picture.
static inline __attribute__((always_inline)) uint me_load4(qor_desc d, int x, int y) {
    __global const uchar* row = d.rows + (size_t)clamp(y, 0, d.height - 1) * d.pitch;
    if (x >= 0 && x + 3 < d.row_bytes) {
        __global const uint* words = (__global const uint*)row;
        const int i = x >> 2;
        const uint lo = words[i];
        const uint hi = words[min(i + 1, (d.row_bytes - 1) >> 2)];
        return tovek_bytealign(hi, lo, (uint)(x & 3));
    }
    const int last = d.row_bytes - 1;
    return (uint)row[clamp(x, 0, last)] | ((uint)row[clamp(x + 1, 0, last)] << 8) |
           ((uint)row[clamp(x + 2, 0, last)] << 16) | ((uint)row[clamp(x + 3, 0, last)] << 24);
}
