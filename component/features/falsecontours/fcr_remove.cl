// False-contour smoothing: one work item per luma block, or per U and V block
// of four pairs, over the grid of 64 x 16 tiles. Only samples inside the
// picture are written; dstLeft, dstRight compare with the block's column in
// words, dstTop, dstBottom with its first row.

FCR_SFN FcrPlane fcr_plane(__global const uchar* img, int width, int height, int step, int component) {
    FcrPlane p;
    p.rows = qor_row(img, 0);
    p.pitch = qor_pitch(img);
    p.width = width;
    p.height = height;
    p.step = step;
    p.component = component;
    return p;
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void FCRemoveYKernel(__global const uchar* pInputPlane, __global const float* pFCMap, int mapPitch,
                     __global const float* pDitheringMatrix, int width, int height, __global const int* pSliderValue,
                     __global uchar* pOutput, int dstPitch, int dstLeft, int dstRight, int dstTop, int dstBottom,
                     int dstOffset, int tweakParam) {
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1);
    const FcrPlane p = fcr_plane(pInputPlane, width, height, 1, 0);
    if (bx >= fcr_blocks_across(p) || by >= fcr_blocks_down(p)) return;
    if (bx < dstLeft || bx >= dstRight || 4 * by < dstTop || 4 * by >= dstBottom) return;
    int out[16];
    fcr_luma_block(p, pFCMap, mapPitch, pDitheringMatrix, bx, by, *pSliderValue, out);
    __global uchar* dst = pOutput + 4 * (size_t)dstOffset;
    for (int i = 0; i < 16; ++i) {
        const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
        if (x < width && y < height) dst[(size_t)y * dstPitch + x] = (uchar)out[i];
    }
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void FCRemoveUVKernel(__global const uchar* pInputPlane, __global const float* pFCMap, int mapPitch,
                      __global const float* pDitheringMatrix, int width, int height, int sliderValue,
                      __global uchar* pOutput, int dstPitch, int dstLeft, int dstRight, int dstTop, int dstBottom,
                      int dstOffset, int tweakParam) {
    const int bx = (int)get_global_id(0), by = (int)get_global_id(1);
    const int pairs = width / 2;
    if (4 * bx >= pairs || 4 * by >= height) return;
    if (2 * bx < dstLeft || 2 * bx >= dstRight || 4 * by < dstTop || 4 * by >= dstBottom) return;
    __global uchar* dst = pOutput + 4 * (size_t)dstOffset;
    for (int component = 0; component < 2; ++component) {
        const FcrPlane p = fcr_plane(pInputPlane, pairs, height, 2, component);
        int out[16];
        fcr_chroma_block(p, pFCMap, mapPitch, pDitheringMatrix, bx, by, sliderValue, tweakParam, out);
        for (int i = 0; i < 16; ++i) {
            const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
            if (x < pairs && y < height) dst[(size_t)y * dstPitch + 2 * x + component] = (uchar)out[i];
        }
    }
}
