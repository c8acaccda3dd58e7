// The global motion vector of motion estimation: the coefficient record (two
// floats) brought to the coarsest level, the 2-D histogram of a field's
// vectors and the search of its heaviest 2 x 2 window of cells.

// Once per frame and direction: the record divided by 2^(level - 1) and
// rounded, or zero after a scene change (scene value 0.45 or more).
__kernel __attribute__((reqd_work_group_size(1, 1, 1))) void GlobalModelCoeffsLastLevel(
    __global float* pGlobalCoeffs, __global const float* pSceneChangeBuffer, uint level) {
    if (pSceneChangeBuffer[0] < 0.45f) {
        const float scale = ldexp(1.0f, (int)level - 1);
        pGlobalCoeffs[0] = floor(pGlobalCoeffs[0] / scale + 0.5f);
        pGlobalCoeffs[1] = floor(pGlobalCoeffs[1] / scale + 0.5f);
    } else {
        pGlobalCoeffs[0] = 0.0f;
        pGlobalCoeffs[1] = 0.0f;
    }
}

// Cell (v.x + maxHorz, v.y + maxVert) counts the field's vectors v within
// +-maxHorz, +-maxVert; word 0 of the sum buffer receives the vector count.
__kernel __attribute__((reqd_work_group_size(16, 8, 1))) void Build2DHistogram(
    __global const short2* pInMotionVectors, __global uint* pHistogram, __global uint* pSumWeightsGlobalBuf,
    int maxHorzVector, int maxVertVector, int histogramPitch, int vectorsFieldWidth, int vectorsFieldHeight,
    int vectorsFieldPitch) {
    const int x = (int)get_global_id(0), y = (int)get_global_id(1);
    if (x == 0 && y == 0) pSumWeightsGlobalBuf[0] = (uint)(vectorsFieldWidth * vectorsFieldHeight);
    if (x >= vectorsFieldWidth || y >= vectorsFieldHeight) return;
    me_count_vector(pHistogram, pInMotionVectors[y * vectorsFieldPitch + x], maxHorzVector, maxVertVector,
                    histogramPitch);
}

static inline __attribute__((always_inline)) uint me_cell(__global const uint* histogram, int x, int y, int width,
                                                          int height, int pitch) {
    return x >= 0 && y >= 0 && x < width && y < height ? histogram[y * pitch + x] : 0u;
}

// Item (lx, ly) of group (gx, gy) stands for cell (15 gx + lx, 15 gy + ly)
// and, when lx and ly are above 0, for the window of cells ending there. Each
// group keeps its heaviest window (ties: the lower item index) in its slot of
// pConstTempBuffer (count, then x << 16 | y); the last group to finish takes
// the heaviest slot (ties: the lower slot), sets the completion count back to
// zero and writes the record in half units of the histogram's vectors. An
// empty histogram leaves the record. Its items then zero the histogram's
// cells, which no other group reads any more, for the next search to count into.
__kernel __attribute__((reqd_work_group_size(16, 16, 1))) void SearchGlobalMotionModelSimple(
    __global uint* pHistogram, __global uint* pCompleteBuffer, __global uint* pConstTempBuffer,
    __global float* pTrCoeffs, __global const uint* pSumWeight, int histogramWidth, int histogramHeight,
    int histogramPitch, int maxHorzVector, int maxVertVector) {
    __local uint cells[256];
    __local uint counts[256];
    __local uint places[256];
    __local int last;
    const int lx = get_local_id(0), ly = get_local_id(1), lid = 16 * ly + lx;
    const int gx = get_group_id(0), gy = get_group_id(1);
    const int groups = (int)(get_num_groups(0) * get_num_groups(1));
    const int hx = 15 * gx + lx, hy = 15 * gy + ly;
    cells[lid] = me_cell(pHistogram, hx, hy, histogramWidth, histogramHeight, histogramPitch);
    barrier(CLK_LOCAL_MEM_FENCE);
    const bool window = lx > 0 && ly > 0;
    counts[lid] = window ? cells[lid - 17] + cells[lid - 16] + cells[lid - 1] + cells[lid] : 0u;
    places[lid] = window ? ((uint)hx << 16) | (uint)hy : 0u;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lid == 0) {
        int best = 0;
        for (int i = 1; i < 256; ++i)
            if (counts[i] > counts[best]) best = i;
        const int slot = gy * (int)get_num_groups(0) + gx;
        atomic_xchg(&pConstTempBuffer[2 * slot], counts[best]);
        atomic_xchg(&pConstTempBuffer[2 * slot + 1], places[best]);
        mem_fence(CLK_GLOBAL_MEM_FENCE);
        last = atomic_inc(pCompleteBuffer) == (uint)(groups - 1);
    }
    barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);
    if (last && lid == 0) {
        // Every group has counted: the count starts again from zero for the next search.
        atomic_xchg(pCompleteBuffer, 0u);
        mem_fence(CLK_GLOBAL_MEM_FENCE);
        uint count = 0, place = 0;
        for (int s = 0; s < groups; ++s) {
            const uint c = atomic_or(&pConstTempBuffer[2 * s], 0u);
            if (c > count) {
                count = c;
                place = atomic_or(&pConstTempBuffer[2 * s + 1], 0u);
            }
        }
        if (count != 0) {
            const int bx = (int)(place >> 16), by = (int)(place & 0xFFFFu);
            const int w = histogramWidth, h = histogramHeight, p = histogramPitch;
            const uint a = me_cell(pHistogram, bx - 1, by - 1, w, h, p), b = me_cell(pHistogram, bx, by - 1, w, h, p);
            const uint c = me_cell(pHistogram, bx - 1, by, w, h, p), d = me_cell(pHistogram, bx, by, w, h, p);
            pTrCoeffs[0] = (float)(a + c > b + d ? 2 * (bx - maxHorzVector) - 1 : 2 * (bx - maxHorzVector));
            pTrCoeffs[1] = (float)(a + b > c + d ? 2 * (by - maxVertVector) - 1 : 2 * (by - maxVertVector));
        }
    }
    barrier(CLK_GLOBAL_MEM_FENCE);
    if (!last) return;
    for (int y = 0; y < histogramHeight; ++y)
        for (int x = lid; x < histogramWidth; x += 256) pHistogram[y * histogramPitch + x] = 0u;
}
