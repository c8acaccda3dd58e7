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

namespace {

// Weights within this of 0 or 1 move no byte: with the device's rows within a thousandth of a row
// of the host's, no sample's blend moves by 0.4 of a level.
constexpr float kOnTexel = 1.0f / 4096.0f;

// The texel that each of count linear samples (texels i0 and i1, weight of i1 as float bits) sits
// on, as a run from *first on; false when a sample sits between texels or off the run.
bool OnTexels(const oxa::oxa_int32* i0, const oxa::oxa_int32* i1, const oxa::oxa_int32* weights, int count,
              int* first) {
    for (int k = 0; k < count; ++k) {
        float w;
        std::memcpy(&w, &weights[k], sizeof(w));
        const bool near0 = w <= kOnTexel, near1 = w >= 1.0f - kOnTexel;
        if (!near0 && !near1) return false;
        const int texel = near0 ? i0[k] : i1[k];
        if (k == 0) *first = texel;
        if (texel != *first + k) return false;
    }
    return true;
}

}  // namespace

bool BltPlainCopyOrigin(const BltPassTable& columns, int count, int shift, const BltAffineMap& m, int top, int rows,
                        int dstHeight, int srcHeight, int* srcLeft, int* srcTop) {
    constexpr int kMaxRows = 4096;
    if (count < 1 || rows < 1 || srcHeight > kMaxRows || columns.words.size() < 4 * static_cast<size_t>(count))
        return false;
    const oxa::oxa_int32* q = columns.words.data();
    std::vector<oxa::oxa_int32> i0(static_cast<size_t>(count)), i1(i0.size());
    for (int c = 0; c < count; ++c) {
        i0[c] = q[c] + q[count + c] / shift;
        i1[c] = q[c] + q[2 * count + c] / shift;
    }
    if (!OnTexels(i0.data(), i1.data(), q + 3 * count, count, srcLeft)) return false;
    std::vector<float> ps(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        ps[r] = m.m1 + m.rs11 * (static_cast<float>(top + r) / static_cast<float>(dstHeight));
    BltPassTable linear;
    AddLinearColumns(ps.data(), rows, srcHeight, &linear);
    const oxa::oxa_int32* j = linear.words.data();
    return OnTexels(j, j + rows, j + 2 * rows, rows, srcTop);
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

namespace {

// A plane's pair columns (q, then shifts s0 and s1 of the pair's texels) as the conversion's run
// reads them: column x's pair starts at byte left + x - k, k in [0, back], of a row of texels of
// scale bytes, each texel read clamped into the width texels, and its k.
struct RunColumns {
    const oxa::oxa_int32* q;
    int count, scale, shift, back, width;

    // The k that reads column x's two texels for left, or -1.
    int Back(int left, int x) const {
        const int i0 = q[x] + q[count + x] / shift, i1 = q[x] + q[2 * count + x] / shift;
        for (int k = 0; k <= back; ++k) {
            const int b = left + x - k;
            if (b % scale != 0) continue;
            const int t = b / scale;
            if (std::clamp(t, 0, width - 1) == i0 && std::clamp(t + 1, 0, width - 1) == i1) return k;
        }
        return -1;
    }

    // How many columns from first on Back reads for left.
    int Run(int left, int first) const {
        int x = first;
        while (x < count && Back(left, x) >= 0) ++x;
        return x - first;
    }

    // The left with the longest run from first on, and that run.
    int BestRun(int first, int* left) const {
        int best = 0;
        const int i0 = q[first] + q[count + first] / shift;
        for (int t = i0 - 1; t <= i0 + 1; ++t)
            for (int k = 0; k <= back; ++k) {
                const int l = scale * t - first + k, n = Run(l, first);
                if (n > best) {
                    best = n;
                    *left = l;
                }
            }
        return best;
    }
};

}  // namespace

void BltConversionRun(int count, int lumaWidth, int chromaWidth, BltPassTable* t) {
    t->run = 0;
    if (count < 1 || t->words.size() < 8 * static_cast<size_t>(count)) return;
    const RunColumns luma = {t->words.data(), count, 1, 8, 1, lumaWidth};
    const RunColumns chroma = {t->words.data() + 4 * count, count, 2, 16, 2, chromaWidth};
    // The first column's pair may not follow on from the second's: the run may start after it.
    for (int first = 0; first < std::min(count, 2); ++first) {
        int lumaLeft = 0, chromaLeft = 0;
        const int run = std::min(luma.BestRun(first, &lumaLeft), chroma.BestRun(first, &chromaLeft));
        if (run > t->run) {
            t->runFirst = first;
            t->run = run;
            t->lumaLeft = lumaLeft;
            t->chromaLeft = chromaLeft;
        }
    }
    if (t->run == 0) return;
    // Masks of each run column's k: luma's k == 1, chroma's k == 1 and k == 2.
    std::vector<oxa::oxa_int32> masks(3 * static_cast<size_t>(count), 0);
    for (int x = t->runFirst; x < t->runFirst + t->run; ++x) {
        const int k = luma.Back(t->lumaLeft, x), c = chroma.Back(t->chromaLeft, x);
        masks[x] = k == 1 ? -1 : 0;
        masks[count + x] = c == 1 ? -1 : 0;
        masks[2 * count + x] = c == 2 ? -1 : 0;
    }
    t->words.insert(t->words.begin() + 8 * static_cast<std::ptrdiff_t>(count), masks.begin(), masks.end());
}

void BltChromaQuadRun(int count, BltPassTable* t) {
    t->run = 0;
    if (count < 4 || t->words.size() < 4 * static_cast<size_t>(count)) return;
    const oxa::oxa_int32* q = t->words.data();
    const auto pair = [&](int x, int texel) { return q[x] == texel && q[count + x] == 0 && q[2 * count + x] == 16; };
    // The quad from column x on, its L that of column x + 1 less 1.
    const auto quad = [&](int x, int* left) {
        const int l = q[x + 1] - 1;
        *left = l;
        return l >= 1 && (pair(x, l) || pair(x, l - 1)) && pair(x + 1, l + 1) &&
               (pair(x + 2, l + 3) || pair(x + 2, l + 2)) && pair(x + 3, l + 4);
    };
    for (int phase = 0; phase < 4; ++phase) {
        int start = -1, startLeft = 0, last = 0;
        for (int x = phase; x + 3 < count; x += 4) {
            int left = 0;
            if (!quad(x, &left)) {
                start = -1;
                continue;
            }
            if (start < 0 || left != last + 6) start = x, startLeft = left;
            last = left;
            const int quads = (x - start) / 4 + 1;
            if (quads > t->run) {
                t->run = quads;
                t->runFirst = start;
                t->chromaLeft = startLeft;
            }
        }
    }
    // First texels (word 0) and weights (word 3) by quads.
    for (int word : {0, 3}) {
        oxa::oxa_int32* run = t->words.data() + static_cast<size_t>(word) * count + t->runFirst;
        const std::vector<oxa::oxa_int32> columns(run, run + 4 * t->run);
        for (int n = 0; n < t->run; ++n)
            for (int k = 0; k < 4; ++k) run[k * t->run + n] = columns[4 * n + k];
    }
}
