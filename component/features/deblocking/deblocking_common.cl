// What the deblocking programs share: reads of a plane's bytes and the
// blocks of a work item. Planes are word buffers, stride words
// per row; startX and startY move the block grid, in blocks.

#define DBK_KERNEL __kernel __attribute__((reqd_work_group_size(8, 8, 1)))
#define DBK_HELPER static inline __attribute__((always_inline))

// Eight bytes as one 64-bit word at a 4-byte boundary: one load per row of a
// block, contiguous across a span's blocks (32-bit words two apart are gathered).
typedef ulong __attribute__((aligned(4))) dbk_pair;

DBK_HELPER float dbk_byte_of64(ulong v, int k) { return (float)(uint)((v >> (8 * k)) & 0xFFu); }

// The eight bytes of row y from word word on.
DBK_HELPER ulong dbk_load_pair(__global const uint* p, int stride, int word, int y) {
    return *(__global const dbk_pair*)(p + y * stride + word);
}

// Blocks of a work item: a span of a block row, one block an iteration of a
// loop of the kernel's own, which the compiler vectorises (with one block per
// work item PoCL packs like measures into pairs and leaves the work-item loop
// scalar, or gathers and scatters each block's rows).
#define DBK_SPAN 8

// Work item (i, j) takes blocks bx0 = startX + DBK_SPAN i .. of block row
// by = startY + j; the block map's size from the Y plane's.
typedef struct {
    int bx0, by, mapWidth, mapHeight;
} DbkSpan;

DBK_HELPER DbkSpan dbk_span(int startX, int startY, int width, int height) {
    DbkSpan s;
    s.bx0 = startX + DBK_SPAN * (int)get_global_id(0);
    s.by = startY + (int)get_global_id(1);
    s.mapWidth = width / 8;
    s.mapHeight = height / 8;
    return s;
}

// The end of the span's blocks below column limit.
DBK_HELPER int dbk_span_end(DbkSpan s, int limit) { return min(s.bx0 + DBK_SPAN, limit); }
