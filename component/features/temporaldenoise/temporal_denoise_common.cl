// What both denoise programs share. Planes are read as 32-bit words (four
// bytes in memory order) through qor_row; byte k of a word is (w >> 8k) & 0xFF.

// True when the work item's group lies wholly inside width x height texels.
__attribute__((always_inline)) bool TdGroupInside(int width, int height) {
    return (get_group_id(0) + 1) * get_local_size(0) <= width && (get_group_id(1) + 1) * get_local_size(1) <= height;
}

// The work item's id along dim; in an edge group clamped onto last.
__attribute__((always_inline)) int TdId(uint dim, bool inside, int last) {
    return min((int)get_global_id(dim), inside ? INT_MAX : last);
}

// Byte k of word w.
__attribute__((always_inline)) int TdByte(uint w, int k) { return (int)((w >> (8 * k)) & 0xFFu); }

// Word x of row y of img.
__attribute__((always_inline)) uint TdWord(__global const uchar* img, int x, int y) {
    return ((__global const uint*)qor_row(img, y))[x];
}

// prev moved towards cur by alpha = clamp(|d| coeff + offset, 0.1, 1), d = cur - prev,
// offset = 0.1 - 1.5 coeff; rounded to nearest, halves to even.
__attribute__((always_inline)) int TdBlend(int cur, int prev, float coeff, float offset) {
    const float d = (float)(cur - prev);
    const float alpha = fmin(fmax(fabs(d) * coeff + offset, 0.1f), 1.0f);
    return (int)rint((float)prev + alpha * d);
}

__attribute__((always_inline)) int TdMin5(int a, int b, int c, int d, int e) { return min(min(min(a, b), min(c, d)), e); }
__attribute__((always_inline)) int TdMax5(int a, int b, int c, int d, int e) { return max(max(max(a, b), max(c, d)), e); }
