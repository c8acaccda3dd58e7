// The directional deinterlacer's spatial analysis over directional_math.cl.h:
// one pixel per work item. Its own program, so that the other kernels'
// programs do not build its unrolled angle search.

// Pixel x of field row i: the field's byte to output row 2i + t, the chosen
// and alternative angle codes to code rows 2i and 2i + 1. A group of 32 x 4
// first copies the rows and columns its search reads into local memory
// (rows clamped, columns outside the field 0); ids past the last row clamp
// onto it, past the store width they store nothing.
__kernel __attribute__((reqd_work_group_size(32, 4, 1)))
void SpatialProcessing(__global const uchar* outImg, __global const uchar* storeImg, __global const uchar* currImg,
                       int words, int top0bot1) {
    __local uchar tile[(4 + 3) * DIR_TILE_STRIDE];
    const DirPlane curr = dir_plane(currImg);
    const int t = top0bot1;
    const int firstX = (int)get_group_id(0) * 32 - 16;
    const int firstRow = (int)get_group_id(1) * 4;
    for (int k = (int)(get_local_id(1) * 32 + get_local_id(0)); k < (4 + 3) * DIR_TILE_STRIDE; k += 32 * 4)
        tile[k] = (uchar)dir_at(curr, firstX + k % DIR_TILE_STRIDE, 0, firstRow - t - 1 + k / DIR_TILE_STRIDE);
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = get_global_id(0);
    const int i = min((int)get_global_id(1), curr.height - 1);
    DirWindow window;
    window.at = tile + (i - firstRow) * DIR_TILE_STRIDE + get_local_id(0) + 16;
    window.x = x;
    const int edge = (i == 0 && t == 1) || (i == curr.height - 1 && t == 0);
    uint chosen[1], alt[1];
    dir_spatial_codes(&window, x, HD, edge, chosen, alt);
    if (x < curr.width && 2 * i + t < qor_plane_height(outImg))
        qor_row(outImg, 2 * i + t)[x] = window.at[(t + 1) * DIR_TILE_STRIDE];
    if (x < 4 * words) {
        qor_row(storeImg, 2 * i)[x] = (uchar)chosen[0];
        qor_row(storeImg, 2 * i + 1)[x] = (uchar)alt[0];
    }
}

