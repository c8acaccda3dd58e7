// What the deblocking programs share: reads of a luma plane's pixels and
// lines, and the block of a work item. Planes are word buffers, stride words
// per row; startX and startY move the block grid, in blocks.

#define DBK_KERNEL __kernel __attribute__((reqd_work_group_size(8, 8, 1)))
#define DBK_HELPER static inline __attribute__((always_inline))

DBK_HELPER float dbk_byte_of(uint w, int k) { return (float)((w >> (8 * k)) & 0xFFu); }

DBK_HELPER float dbk_pixel(__global const uint* p, int stride, int x, int y) {
    return dbk_byte_of(p[y * stride + (x >> 2)], x & 3);
}

// Pixels x0 .. x0 + 5 of row y, and pixels y0 .. y0 + 5 of column x.
DBK_HELPER DbkLine dbk_row_line(__global const uint* p, int stride, int x0, int y) {
    return dbk_line(dbk_pixel(p, stride, x0, y), dbk_pixel(p, stride, x0 + 1, y), dbk_pixel(p, stride, x0 + 2, y),
                    dbk_pixel(p, stride, x0 + 3, y), dbk_pixel(p, stride, x0 + 4, y), dbk_pixel(p, stride, x0 + 5, y));
}
DBK_HELPER DbkLine dbk_column_line(__global const uint* p, int stride, int x, int y0) {
    return dbk_line(dbk_pixel(p, stride, x, y0), dbk_pixel(p, stride, x, y0 + 1), dbk_pixel(p, stride, x, y0 + 2),
                    dbk_pixel(p, stride, x, y0 + 3), dbk_pixel(p, stride, x, y0 + 4), dbk_pixel(p, stride, x, y0 + 5));
}

DBK_HELPER uint dbk_put_byte(uint w, int k, float v) {
    return (w & ~(0xFFu << (8 * k))) | ((uint)dbk_byte(v) << (8 * k));
}

// The block of a work item, and the block map's size from the Y plane's.
typedef struct {
    int bx, by, mapWidth, mapHeight;
} DbkBlock;

DBK_HELPER DbkBlock dbk_block(int startX, int startY, int width, int height) {
    DbkBlock b;
    b.bx = startX + (int)get_global_id(0);
    b.by = startY + (int)get_global_id(1);
    b.mapWidth = width / 8;
    b.mapHeight = height / 8;
    return b;
}

DBK_HELPER bool dbk_outside(DbkBlock b) { return b.bx >= b.mapWidth || b.by >= b.mapHeight; }
