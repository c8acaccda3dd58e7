// One pyramid level from the next finer one: each output pixel (X, Y) is the
// separable half-band low-pass of the input around pixel (2X, 2Y).
//
// A work item makes one 32-bit output word; a 16 x 16 group makes 16 words of
// 16 output rows. Its items first filter the input rows 32 gy - 3 .. 32 gy + 34
// horizontally into a local tile of 38 rows (rows ly, ly + 16 and, for ly < 6,
// ly + 32, with no loop in the item), then filter the tile's columns. Rows
// above or below the image read as its nearest row, pixels left of a row as
// its first pixel, pixels at or beyond its width as its last pixel. Items past
// the level's last word or row write nothing; a group wholly inside stores
// unguarded.

#define PYR_SAMPLER (QOR_NEAREST | QOR_CLAMP_TO_EDGE)
#define PYR_TILE_ROWS 38
#define PYR_GROUP 16
// A tile row holds four values of each of the 16 items, value-major.
#define PYR_TILE_PITCH (4 * PYR_GROUP)

__attribute__((always_inline)) uint Word(qor_desc d, int texel, int y) {
    return qor_readi_r_u32_d(d, PYR_SAMPLER, (int2)(texel, y));
}

// Texels 2 xw - 2 .. 2 xw + 2 of row y (the nearest image row), read as three
// 64-bit words; words beyond the row's end read as its last pair of texels.
typedef struct {
    uint ll, l, c, r, f;
} Texels;

__attribute__((always_inline)) Texels TexelsAround(qor_desc d, int y, int xw) {
    __global const ulong* row = (__global const ulong*)(d.rows + (size_t)clamp(y, 0, d.height - 1) * d.pitch);
    const int lastPair = (qor_width_r_u32_d(d) - 1) >> 1;
    const ulong a = row[clamp(xw - 1, 0, lastPair)], b = row[min(xw, lastPair)], e = row[min(xw + 1, lastPair)];
    const Texels t = {(uint)a, (uint)(a >> 32), (uint)b, (uint)(b >> 32), (uint)e};
    return t;
}

__attribute__((always_inline)) float ByteAt(uint word, int k) { return (float)((word >> (8 * k)) & 0xFFu); }

__attribute__((always_inline)) void StoreFiltered(__local float* tile, int row, int lx, float v0, float v1, float v2,
                                                  float v3) {
    __local float* at = tile + row * PYR_TILE_PITCH + lx;
    at[0] = v0;
    at[PYR_GROUP] = v1;
    at[2 * PYR_GROUP] = v2;
    at[3 * PYR_GROUP] = v3;
}

// Texels 2 xw - 2 .. 2 xw + 2 of row y where they all lie in the row: the
// items' loads follow each other.
__attribute__((always_inline)) Texels TexelsInside(qor_desc d, int y, int xw) {
    __global const ulong* row = (__global const ulong*)(d.rows + (size_t)clamp(y, 0, d.height - 1) * d.pitch) + xw;
    const ulong a = row[-1], b = row[0], e = row[1];
    const Texels t = {(uint)a, (uint)(a >> 32), (uint)b, (uint)(b >> 32), (uint)e};
    return t;
}

// Luma row i of the tile in a group whose items' texels 2 xw - 2 .. 2 xw + 2
// and pixels up to 8 xw + 9 all lie in the row: what FilterRowY gives there.
__attribute__((always_inline)) void FilterRowYInside(qor_desc d, __local float* tile, int i, int y, int xw, int lx) {
    const Texels t = TexelsInside(d, y, xw);
    const uint l = t.l, c = t.c, r = t.r;
    const float m3 = tovek_unpack1(l), m1 = tovek_unpack3(l);
    const float p0 = tovek_unpack0(c), p1 = tovek_unpack1(c), p2 = tovek_unpack2(c), p3 = tovek_unpack3(c);
    const float p4 = tovek_unpack0(r), p5 = tovek_unpack1(r), p6 = tovek_unpack2(r), p7 = tovek_unpack3(r);
    const float p9 = tovek_unpack1(t.f);
    StoreFiltered(tile, i, lx, pyr_half_band(m3, m1, p0, p1, p3), pyr_half_band(m1, p1, p2, p3, p5),
                  pyr_half_band(p1, p3, p4, p5, p7), pyr_half_band(p3, p5, p6, p7, p9));
}

// Luma row i of the tile: the output pixels 4 xw .. 4 xw + 3, centred on input
// pixels 8 xw, + 2, + 4, + 6, from texels 2 xw - 1 .. 2 xw + 2.
__attribute__((always_inline)) void FilterRowY(qor_desc d, __local float* tile, int i, int y, int xw, int lx,
                                               int width) {
    const Texels t = TexelsAround(d, y, xw);
    const uint l = t.l, c = t.c, r = t.r, f = t.f;
    const float first = tovek_unpack0(Word(d, 0, y));
    const float last = ByteAt(Word(d, (width - 1) >> 2, y), (width - 1) & 3);
    const int x0 = 8 * xw;
    const bool left = xw == 0;
    const float m3 = left ? first : tovek_unpack1(l);
    const float m1 = left ? first : tovek_unpack3(l);
    const float p0 = tovek_unpack0(c);
    const float p1 = x0 + 1 < width ? tovek_unpack1(c) : last;
    const float p2 = x0 + 2 < width ? tovek_unpack2(c) : last;
    const float p3 = x0 + 3 < width ? tovek_unpack3(c) : last;
    const float p4 = x0 + 4 < width ? tovek_unpack0(r) : last;
    const float p5 = x0 + 5 < width ? tovek_unpack1(r) : last;
    const float p6 = x0 + 6 < width ? tovek_unpack2(r) : last;
    const float p7 = x0 + 7 < width ? tovek_unpack3(r) : last;
    const float p9 = x0 + 9 < width ? tovek_unpack1(f) : last;
    StoreFiltered(tile, i, lx, pyr_half_band(m3, m1, p0, p1, p3), pyr_half_band(m1, p1, p2, p3, p5),
                  pyr_half_band(p1, p3, p4, p5, p7), pyr_half_band(p3, p5, p6, p7, p9));
}

// Chroma row i of the tile: the output pairs 2 xw, 2 xw + 1, centred on input
// pairs 4 xw and 4 xw + 2, from texels 2 xw - 2 .. 2 xw + 2 (two pairs each).
__attribute__((always_inline)) void FilterRowUV(qor_desc d, __local float* tile, int i, int y, int xw, int lx,
                                                int pairs) {
    const Texels t = TexelsAround(d, y, xw);
    const uint ll = t.ll, l = t.l, c = t.c, r = t.r, f = t.f;
    const uint firstWord = Word(d, 0, y);
    const uint lastWord = Word(d, (pairs - 1) >> 1, y);
    const int lastLane = 2 * ((pairs - 1) & 1);
    const float firstU = tovek_unpack0(firstWord), firstV = tovek_unpack1(firstWord);
    const float lastU = ByteAt(lastWord, lastLane), lastV = ByteAt(lastWord, lastLane + 1);
    const int q0 = 4 * xw;
    const bool left = xw == 0;
    const float um3 = left ? firstU : tovek_unpack2(ll), vm3 = left ? firstV : tovek_unpack3(ll);
    const float um1 = left ? firstU : tovek_unpack2(l), vm1 = left ? firstV : tovek_unpack3(l);
    const float u0 = tovek_unpack0(c), v0 = tovek_unpack1(c);
    const float u1 = q0 + 1 < pairs ? tovek_unpack2(c) : lastU, v1 = q0 + 1 < pairs ? tovek_unpack3(c) : lastV;
    const float u2 = q0 + 2 < pairs ? tovek_unpack0(r) : lastU, v2 = q0 + 2 < pairs ? tovek_unpack1(r) : lastV;
    const float u3 = q0 + 3 < pairs ? tovek_unpack2(r) : lastU, v3 = q0 + 3 < pairs ? tovek_unpack3(r) : lastV;
    const float u5 = q0 + 5 < pairs ? tovek_unpack2(f) : lastU, v5 = q0 + 5 < pairs ? tovek_unpack3(f) : lastV;
    StoreFiltered(tile, i, lx, pyr_half_band(um3, um1, u0, u1, u3), pyr_half_band(vm3, vm1, v0, v1, v3),
                  pyr_half_band(um1, u1, u2, u3, u5), pyr_half_band(vm1, v1, v2, v3, v5));
}

// The vertical tap down the tile column from at (tile row 2 ly) to tile row 2 ly + 6.
__attribute__((always_inline)) float FilterColumn(__local const float* at) {
    return pyr_half_band(at[0], at[2 * PYR_TILE_PITCH], at[3 * PYR_TILE_PITCH], at[4 * PYR_TILE_PITCH],
                         at[6 * PYR_TILE_PITCH]);
}

// Output row ly of the group from tile rows 2 ly .. 2 ly + 6 (row 2 ly + 3 is
// input row 2Y), packed and stored when it lies in the level of an input of
// texels words and height rows.
__attribute__((always_inline)) void FilterColumnsAndStore(__local const float* tile, __global uint* out, int pitch,
                                                          int texels, int height) {
    const int xw = get_global_id(0), yo = get_global_id(1);
    __local const float* at = tile + 2 * (int)get_local_id(1) * PYR_TILE_PITCH + (int)get_local_id(0);
    const float4 o = (float4)(FilterColumn(at), FilterColumn(at + PYR_GROUP), FilterColumn(at + 2 * PYR_GROUP),
                              FilterColumn(at + 3 * PYR_GROUP));
    const int words = (texels + 1) >> 1, rows = (height + 1) >> 1;
    const bool inside = ((int)get_group_id(0) + 1) * PYR_GROUP <= words &&
                        ((int)get_group_id(1) + 1) * PYR_GROUP <= rows;
    if (inside || (xw < words && yo < rows)) out[(size_t)yo * pitch + xw] = tovek_pack(o);
}

// Tile row i, the picture's row top + i; inside: as FilterRowYInside asks.
__attribute__((always_inline)) void FilterRow(qor_desc d, __local float* tile, int i, int top, int xw, int lx,
                                              bool chroma, bool inside) {
    if (chroma)
        FilterRowUV(d, tile, i, top + i, xw, lx, d.row_bytes / 2);
    else if (inside)
        FilterRowYInside(d, tile, i, top + i, xw, lx);
    else
        FilterRowY(d, tile, i, top + i, xw, lx, d.row_bytes);
}

// The level below pInImage (seen as R/UnsignedInt32) into pOutBuffer (its
// pixels, pitch 32-bit words apart) through the group's tile; chroma: an
// interleaved UV plane.
__attribute__((always_inline)) void ScaleLevel(__global const uchar* pInImage, __global uint* pOutBuffer, int pitch,
                                               __local float* tile, bool chroma) {
    const qor_desc d = qor_load_desc(pInImage);
    const int xw = get_global_id(0), lx = get_local_id(0), ly = get_local_id(1);
    const int top = 32 * (int)get_group_id(1) - 3;
    // The group's last item reads texel pair xw + 1 and pixel 8 xw + 9; its first, pair xw - 1.
    const int first = PYR_GROUP * (int)get_group_id(0), last = first + PYR_GROUP - 1;
    const bool inside = first > 0 && last + 1 <= (qor_width_r_u32_d(d) - 1) >> 1 && 8 * last + 9 < d.row_bytes;
    FilterRow(d, tile, ly, top, xw, lx, chroma, inside);
    FilterRow(d, tile, ly + PYR_GROUP, top, xw, lx, chroma, inside);
    if (ly + 2 * PYR_GROUP < PYR_TILE_ROWS) FilterRow(d, tile, ly + 2 * PYR_GROUP, top, xw, lx, chroma, inside);
    barrier(CLK_LOCAL_MEM_FENCE);
    FilterColumnsAndStore(tile, pOutBuffer, pitch, qor_width_r_u32_d(d), d.height);
}

__kernel __attribute__((reqd_work_group_size(PYR_GROUP, PYR_GROUP, 1)))
void PyramidScaleY(__global const uchar* pInImage, __global uint* pOutBuffer, int pitch) {
    __local float tile[PYR_TILE_ROWS * PYR_TILE_PITCH];
    ScaleLevel(pInImage, pOutBuffer, pitch, tile, false);
}

__kernel __attribute__((reqd_work_group_size(PYR_GROUP, PYR_GROUP, 1)))
void PyramidScaleUV(__global const uchar* pInImage, __global uint* pOutBuffer, int pitch) {
    __local float tile[PYR_TILE_ROWS * PYR_TILE_PITCH];
    ScaleLevel(pInImage, pOutBuffer, pitch, tile, true);
}
