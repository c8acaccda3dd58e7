// False-contour detection: the luma map, its low-pass and the chroma map.
// In the detection kernels each work item walks the map entries (mx, my) with
// mx = its global id 0 plus multiples of the global width, my likewise, so
// whatever the launch size every entry inside the map is written once and
// nothing outside it.

#define FCR_HELPER static inline __attribute__((always_inline))

FCR_HELPER __global float* fcr_map_entry(__global float* map, int mapPitch, int mx, int my) {
    return (__global float*)((__global uchar*)map + (size_t)my * (size_t)mapPitch) + mx;
}

FCR_HELPER int fcr_sum(__global const uchar* img, int x0, int y0) {
    int s = 0;
    for (int r = 0; r < 4; ++r) {
        __global const uchar* row = qor_row(img, y0 + r) + x0;
        s += row[0] + row[1] + row[2] + row[3];
    }
    return s;
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void FCDetectYKernel(__global const uchar* plane, int width, int height, __global float* map, int mapPitch,
                     __global const int* pSliderValue) {
    const int mapWidth = (width + 3) / 4;
    const int mapHeight = (height + 3) / 4;
    const int strength = *pSliderValue;
    const float sizeClamp = fcr_size_clamp(width, height);
    for (int my = (int)get_global_id(1); my < mapHeight; my += (int)get_global_size(1)) {
        for (int mx = (int)get_global_id(0); mx < mapWidth; mx += (int)get_global_size(0)) {
            const int x0 = 4 * mx + 2, y0 = 4 * my + 2;
            float entry = 0.0f;
            if (x0 + 4 <= width && y0 + 4 <= height) {
                const FcrWindow w = fcr_window(qor_row(plane, y0) + x0, qor_pitch(plane), 1);
                entry = fcr_luma_entry(w, sizeClamp);
                if (fcr_staircase_applies(strength, x0, y0, width, height, entry)) {
                    int s[9];
                    s[0] = fcr_sum(plane, x0, y0);
                    s[1] = fcr_sum(plane, x0, y0 - 16);
                    s[2] = fcr_sum(plane, x0, y0 + 16);
                    s[3] = fcr_sum(plane, x0 - 16, y0);
                    s[4] = fcr_sum(plane, x0 + 16, y0);
                    s[5] = fcr_sum(plane, x0 - 16, y0 - 16);
                    s[6] = fcr_sum(plane, x0 + 16, y0 - 16);
                    s[7] = fcr_sum(plane, x0 - 16, y0 + 16);
                    s[8] = fcr_sum(plane, x0 + 16, y0 + 16);
                    if (!fcr_staircase(s)) entry = -1.0f / (float)(w.max - w.min);
                }
            }
            *fcr_map_entry(map, mapPitch, mx, my) = entry;
        }
    }
}

// One entry per work item, the launch covering the map. A group whose four
// source columns stay inside the map for all its entries reads each row from
// the group's first column by get_local_id(0), so PoCL loads whole vectors;
// other groups move and clamp each column.
__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void LPFFCMapYKernel(__global const float* src, int mapWidth, int mapHeight, int mapPitch, __global float* dst) {
    const int y = (int)get_global_id(1);
    const size_t x0 = get_group_id(0) * get_local_size(0), lx = get_local_id(0);
    const int x = (int)(x0 + lx);
    if (y >= mapHeight) return;
    float sum = 0.0f;
    if (x0 >= 2 && x0 + get_local_size(0) + 1 <= (size_t)mapWidth) {
        for (int j = -2; j < 2; ++j) {
            __global const float* row = fcr_map_entry((__global float*)src, mapPitch, 0,
                                                      fcr_clamp_int(y + j, 0, mapHeight - 1)) + x0 - 2;
            for (int i = 0; i < 4; ++i) sum += row[lx + i];
        }
        fcr_map_entry(dst, mapPitch, 0, y)[x0 + lx] = sum / 16.0f;
        return;
    }
    if (x >= mapWidth) return;
    for (int j = -2; j < 2; ++j) {
        const int sy = fcr_clamp_int(y + j, 0, mapHeight - 1);
        for (int i = -2; i < 2; ++i)
            sum += *fcr_map_entry((__global float*)src, mapPitch, fcr_lpf_column(x + i, mapWidth), sy);
    }
    *fcr_map_entry(dst, mapPitch, x, y) = sum / 16.0f;
}

// width = the UV row in bytes, height = UV rows; entry 2b + k: component k of
// pairs 4b + 2 .. 4b + 5 in UV rows 4my + 2 .. 4my + 5, for every block b the
// smoothing reads.
__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void FCDetectUVKernel(__global const uchar* plane, int width, int height, __global float* map, int mapPitch) {
    const int pairs = width / 2;
    const int entries = 2 * ((pairs + 3) / 4);
    const int mapRows = (height + 3) / 4;
    for (int my = (int)get_global_id(1); my < mapRows; my += (int)get_global_size(1)) {
        for (int e = (int)get_global_id(0); e < entries; e += (int)get_global_size(0)) {
            const int p0 = 4 * (e / 2) + 2, y0 = 4 * my + 2;
            float entry = 0.0f;
            if (p0 + 4 <= pairs && y0 + 4 <= height) {
                entry = fcr_chroma_entry(fcr_window(qor_row(plane, y0) + 2 * p0 + (e & 1), qor_pitch(plane), 2));
            }
            *fcr_map_entry(map, mapPitch, e, my) = entry;
        }
    }
}
