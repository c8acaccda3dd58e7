// The global motion model of stabilisation: one translation (dx, dy) in
// pixels, fitted to block motion vectors, and the block positions it predicts.
//
// GenInitialMEPredictedLocations: one work item per block; the block's own
// top-left corner (no motion).
// FitToMotionVectorField: one work item; model = the mean of count vectors.
// GenMEPredictedLocationsSimplified: one work item per block; its corner moved
// by the model, rounded to whole pixels.

__kernel void GenInitialMEPredictedLocations(__global int2* locations, int blocksX, int blocksY, int blockSize) {
    const int bx = get_global_id(0), by = get_global_id(1);
    if (bx >= blocksX || by >= blocksY) return;
    locations[by * blocksX + bx] = (int2)(bx, by) * blockSize;
}

__kernel void FitToMotionVectorField(__global const int2* vectors, int count, __global float2* model) {
    if (get_global_id(0) != 0) return;
    float2 sum = (float2)(0.0f, 0.0f);
    for (int i = 0; i < count; ++i) sum += convert_float2(vectors[i]);
    *model = count > 0 ? sum / (float)count : (float2)(0.0f, 0.0f);
}

__kernel void GenMEPredictedLocationsSimplified(__global const float2* model, __global int2* locations, int blocksX,
                                                int blocksY, int blockSize) {
    const int bx = get_global_id(0), by = get_global_id(1);
    if (bx >= blocksX || by >= blocksY) return;
    locations[by * blocksX + bx] = (int2)(bx, by) * blockSize + convert_int2_rte(*model);
}
