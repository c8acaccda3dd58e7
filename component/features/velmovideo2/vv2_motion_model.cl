// The global motion model of stabilisation: one translation (dx, dy) in
// pixels, fitted to block motion vectors, and the block positions it predicts.
// Locations and vectors are (x, y) pairs of ints, the model a pair of floats.
//
// GenInitialMEPredictedLocations: one work item per block; the block's own
// top-left corner (no motion).
// FitToMotionVectorField: one work item; model = the mean of count vectors.
// GenMEPredictedLocationsSimplified: one work item per block; its corner moved
// by the model, rounded to whole pixels.

__kernel void GenInitialMEPredictedLocations(__global int* locations, int blocksX, int blocksY, int blockSize) {
    const int bx = get_global_id(0), by = get_global_id(1);
    if (bx >= blocksX || by >= blocksY) return;
    const int block = by * blocksX + bx;
    locations[2 * block] = bx * blockSize;
    locations[2 * block + 1] = by * blockSize;
}

__kernel void FitToMotionVectorField(__global const int* vectors, int count, __global float* model) {
    if (get_global_id(0) != 0) return;
    float sumX = 0.0f, sumY = 0.0f;
    for (int i = 0; i < count; ++i) {
        sumX += (float)vectors[2 * i];
        sumY += (float)vectors[2 * i + 1];
    }
    model[0] = count > 0 ? sumX / (float)count : 0.0f;
    model[1] = count > 0 ? sumY / (float)count : 0.0f;
}

__kernel void GenMEPredictedLocationsSimplified(__global const float* model, __global int* locations, int blocksX,
                                                int blocksY, int blockSize) {
    const int bx = get_global_id(0), by = get_global_id(1);
    if (bx >= blocksX || by >= blocksY) return;
    const int block = by * blocksX + bx;
    locations[2 * block] = bx * blockSize + convert_int_rte(model[0]);
    locations[2 * block + 1] = by * blockSize + convert_int_rte(model[1]);
}
