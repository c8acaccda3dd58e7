#include "features/blt/linear_column_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A float's integral part as the device converts it: outside int's range, or NaN, the lowest int.
int DeviceInt(float integral) {
    constexpr float kLimit = 2147483648.0f;
    if (!(integral >= -kLimit && integral < kLimit)) return std::numeric_limits<int>::min();
    return static_cast<int>(integral);
}

oxa::oxa_int32 Bits(float f) {
    oxa::oxa_int32 word;
    std::memcpy(&word, &f, sizeof(word));
    return word;
}

}  // namespace

void AddLinearColumns(const float* ps, int count, int n, BltPassTable* t) {
    const float fn = static_cast<float>(n);
    std::vector<int> first(static_cast<size_t>(count));
    std::vector<float> fractions(first.size());
    for (int c = 0; c < count; ++c) {
        const float u = ps[c] * fn;
        const float s = u - 0.5f;
        const float f = std::floor(s);
        fractions[c] = s - f;
        first[c] = DeviceInt(f);
    }
    // i + 1 wraps as the device's does.
    const auto next = [](int i) { return static_cast<int>(static_cast<unsigned>(i) + 1u); };
    for (int i : first) t->words.push_back(std::clamp(i, 0, n - 1));
    for (int i : first) t->words.push_back(std::clamp(next(i), 0, n - 1));
    for (float a : fractions) t->words.push_back(Bits(a));
}

BltPassTable BuildCopyColumnTable(const BltAffineMap& m, int base, int first, int count, int samples, int width,
                                  int srcWidth) {
    BltPassTable t;
    std::vector<float> ps(static_cast<size_t>(count));
    const float step = 1.0f / static_cast<float>(width);
    for (int c = 0; c < count; ++c) {
        // A word's samples step from its first pixel's position, as the map form's do.
        const int x = first + c, word = base + (x - base) / samples * samples;
        float dx = static_cast<float>(word) / static_cast<float>(width);
        for (int k = word; k < x; ++k) dx += step;
        ps[c] = m.m0 + m.rs00 * dx;
    }
    if (!AddPairColumns(ps.data(), count, srcWidth, samples == 4 ? 8 : 16, &t)) return BltPassTable();
    return t;
}

bool AddPairColumns(const float* ps, int count, int n, int shift, BltPassTable* t) {
    BltPassTable linear;
    AddLinearColumns(ps, count, n, &linear);
    const oxa::oxa_int32* i0 = linear.words.data();
    const oxa::oxa_int32* i1 = i0 + count;
    std::vector<oxa::oxa_int32> q(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        q[c] = std::min(i0[c], std::max(n - 2, 0));
        if (i1[c] < q[c] || i1[c] > q[c] + 1) return false;
    }
    t->words.insert(t->words.end(), q.begin(), q.end());
    for (int c = 0; c < count; ++c) t->words.push_back((i0[c] - q[c]) * shift);
    for (int c = 0; c < count; ++c) t->words.push_back((i1[c] - q[c]) * shift);
    t->words.insert(t->words.end(), i1 + count, i1 + 2 * count);
    return true;
}

BltPassTable BuildConversionColumnTable(const BltAffineMap& m, int first, int count, int dstWidth, float muvx,
                                        int lumaWidth, int chromaWidth) {
    BltPassTable t;
    std::vector<float> luma(static_cast<size_t>(count)), chroma(luma.size());
    for (int c = 0; c < count; ++c) {
        const float fx = static_cast<float>(first + c);
        luma[c] = m.m0 + m.rs00 * (fx / static_cast<float>(dstWidth));
        chroma[c] = m.m0 + m.rs00 * ((fx + muvx) / static_cast<float>(dstWidth));
    }
    if (!AddPairColumns(luma.data(), count, lumaWidth, 8, &t) || !AddPairColumns(chroma.data(), count, chromaWidth, 16, &t))
        return BltPassTable();
    return t;
}
